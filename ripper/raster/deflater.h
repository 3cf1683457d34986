// A zlib stream (deflate with its two-byte header and Adler-32 check) made a piece at a time, or
// pieces of one deflated on their own and joined, as the PNG encoder deflates its rows on several
// threads (DeflatePiece). The match finder looks for repeats of six bytes and more, with a
// second hash on 32 bytes for the long repeats of pictures built of 8x8 patterns, and so comes
// within a few percent of zlib's best level at an eighth of its instructions; its memory stays the
// same whatever the length of the stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace ripper::raster {

// How far back a repeat may reach: the bytes the deflater looks back over.
constexpr std::size_t kDeflateWindow = 32768;

class Deflater {
public:
    // Deflated bytes are handed to out as they are made, in order, some at a time.
    using Output = std::function<bool(std::span<const std::uint8_t>)>;
    explicit Deflater(Output out);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The next bytes of the stream; the stream is complete after the last ones. False once out has
    // refused bytes (nothing more is handed to it then).
    bool Write(std::span<const std::uint8_t> bytes, bool last);

private:
    friend std::vector<std::uint8_t> DeflatePiece(std::span<const std::uint8_t> before,
                                                  std::span<const std::uint8_t> piece, bool last);
    struct State;
    std::unique_ptr<State> state_;
};

// One piece of a deflated stream made on its own, so that the pieces of a stream may be made on
// several threads and their bytes joined in order: deflate blocks (no zlib header or check) whose
// repeats may reach back into `before`, the bytes of the stream just before the piece (its last
// 32 KB). A piece that is not the last ends on a whole byte with an empty stored block, as zlib's
// sync flush does; the last one ends with the final block.
std::vector<std::uint8_t> DeflatePiece(std::span<const std::uint8_t> before,
                                       std::span<const std::uint8_t> piece, bool last);

// The Adler-32 check of the bytes, continued from adler (1 for none yet), as a zlib stream ends.
std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace ripper::raster
