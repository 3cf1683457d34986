// Indexed PNG files (colour type 3, 8 bits per pixel) encoded a row at a time into a sink: the
// chunks written here, the pixels deflated by Intel's ISA-L (igzip), on Windows by the system.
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

class PngEncoder {
public:
    // Starts a file of width x height pixels; level is igzip's compression level, 0 (fastest) to 3
    // (the smallest files but for long runs of one byte), a higher one taken as 3.
    PngEncoder(std::uint32_t width, std::uint32_t height, const PngPalette& palette, int level,
               ByteSink& sink);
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
