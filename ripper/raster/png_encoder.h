// Indexed PNG files (colour type 3, 8 bits per pixel) encoded a row at a time into a sink, the
// same on every system: the chunks written here, the rows deflated by our deflater in pieces of
// 512 KB, on threads of their own while processors are spare (see DeflatePiece).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/byte_sink.h"
#include "core/result.h"

namespace ripper::raster {

struct PngPalette {
    std::array<std::array<std::uint8_t, 3>, 256> rgb{};  // red, green, blue
    int count = 0;                                       // entries in use, 1 to 256
    // Opacity of the first alphaCount entries (0 transparent, 255 opaque); none when 0.
    std::array<std::uint8_t, 256> alpha{};
    int alphaCount = 0;
};

// How each row is stored: as it is, or each byte as its difference from the one on its left
// (PNG's "Sub"), which deflates smaller for pictures whose rows step between colour numbers in
// the same way again and again (one drawing in every palette line, squares of each colour); or,
// row by row, whichever of those two and "Up" (each byte as its difference from the one above)
// leaves the least sum of the differences' sizes, as the best encoders choose for pictures whose
// rows are too long for the deflater to reach back to the art's earlier repeats.
enum class RowFilter { None, Sub, Adaptive };

class PngEncoder {
public:
    // Starts a file of width x height pixels, every row stored with the filter.
    PngEncoder(std::uint32_t width, std::uint32_t height, const PngPalette& palette,
               RowFilter filter, ByteSink& sink);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // The next row, top row first: width colour indices. The file is complete after the last
    // row. An error once anything has failed, here or before (the sink's own when it refused
    // bytes), and for every row after: the sink is handed nothing more.
    Result<void> Row(std::span<const std::uint8_t> indices);

private:
    Result<void> Fail(Error error);

    struct State;
    std::unique_ptr<State> state_;
    std::optional<Error> failed_;
};

}  // namespace ripper::raster
