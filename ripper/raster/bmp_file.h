// The BMP file as cBitMap writes and reads it: a 14-byte file header, the 40-byte info header,
// then the pixel rows, bottom row first; every value little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "raster/pixel_buffer.h"

namespace ripper::raster {

inline constexpr std::uint16_t kBmpType = 0x4D42;  // the letters B and M
inline constexpr std::uint32_t kFileHeaderSize = 14;
inline constexpr std::uint32_t kHeadersSize = kFileHeaderSize + platform::kInfoHeaderSize;

struct BITMAPFILEHEADER {
    std::uint16_t bfType = 0;
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
};

std::array<std::uint8_t, kFileHeaderSize> EncodeFileHeader(const BITMAPFILEHEADER& header);
BITMAPFILEHEADER DecodeFileHeader(std::span<const std::uint8_t, kFileHeaderSize> bytes);
std::array<std::uint8_t, platform::kInfoHeaderSize> EncodeInfoHeader(
    const platform::BITMAPINFOHEADER& header);
platform::BITMAPINFOHEADER DecodeInfoHeader(
    std::span<const std::uint8_t, platform::kInfoHeaderSize> bytes);

// What reading a bitmap file gave. Nothing is allocated for the pixels before the header has
// been found to fit in the file.
struct BmpRead {
    enum class Outcome {
        Read,        // header and rows
        Unreadable,  // no header to take: the file cannot be read, is short or is no BMP
        NotTaken,    // a header cBitMap does not take
    };
    Outcome outcome = Outcome::Unreadable;
    platform::BITMAPINFOHEADER header;  // Read, NotTaken: the file's 40 bytes at offset 14
    PixelBuffer rows;                   // Read: stride x height bytes, row padding zeroed
    std::string problem;                // Unreadable: the reason; NotTaken: the message to show
};

// Reads an uncompressed, bottom-up 16, 24 or 32-bit file with the 40-byte header; its rows start
// at bfOffBits.
BmpRead ReadBmpFile(const std::string& path);

}  // namespace ripper::raster
