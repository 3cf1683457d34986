// Indexed PNG files read back for the tests: by libspng, which checks every chunk and the deflated
// stream, or on Windows by the system's codecs for the pixels and our own reading of the chunks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ripper::testing {

struct PngImage {
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colorType = 0;
    int bitDepth = 0;
    std::vector<std::uint8_t> indices;                 // width x height, top row first
    std::vector<std::array<std::uint8_t, 3>> palette;  // the PLTE chunk
    std::vector<std::uint8_t> alpha;                   // the tRNS chunk; empty when none

    std::uint8_t At(std::uint32_t x, std::uint32_t y) const { return indices[y * width + x]; }
};

PngImage ReadPng(std::span<const std::uint8_t> file);

#if !defined(_WIN32)
// Any PNG file's pixels as red, green, blue and alpha bytes, top row first, as another program
// (Tiled's renderer) writes them.
struct RgbaImage {
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};
RgbaImage ReadPngRgba(std::span<const std::uint8_t> file);
#endif

// The filter byte each row of an 8-bit indexed PNG file is stored with (0 None, 1 Sub, 2 Up, ...),
// top row first, from its rows inflated by zlib; empty when they do not inflate to the picture.
std::vector<int> PngRowFilters(std::span<const std::uint8_t> file);

// The 24-bit pixels (blue, green, red) of a BMP file written bottom-up without row padding,
// top row first.
std::vector<std::uint8_t> BmpPixelsTopDown(std::span<const std::uint8_t> file);

}  // namespace ripper::testing
