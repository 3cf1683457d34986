// A zlib stream (deflate with its two-byte header and Adler-32 check) made a piece at a time, for
// the pixels of our PNG files. Its match finder looks for repeats of six bytes and more, with a
// second hash on 32 bytes for the long repeats of pictures built of 8x8 patterns, and so comes
// within a few percent of zlib's best level at a ninth of its instructions; its memory stays the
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
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ripper::raster
