// The BMP file as cBitMap writes and reads it: a 14-byte file header, the 40-byte info header,
// then the pixel rows, bottom row first; every value little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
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

// What a bitmap file's headers say.
struct BmpHeaders {
    platform::BITMAPINFOHEADER info;  // the 40 bytes at offset 14, as stored
    std::uint32_t rowsOffset = 0;     // bfOffBits
};

// Reads the headers at the start of a file of fileSize bytes (at least the 54 bytes of the two
// headers must be given). An error for a file that is no bitmap: shorter than its headers, or
// not starting with "BM". Nothing is allocated.
Result<BmpHeaders> DecodeBmpHeaders(std::span<const std::uint8_t> start, std::uint64_t fileSize,
                                    const std::string& file = {});

// Nothing when cBitMap takes the headers of a file of fileSize bytes. Otherwise an error of no
// file whose text is the message for the first thing it does not take (a depth other than 16,
// 24 or 32, then the header size, compression, top-down rows, size, rows missing from the
// file), which cBitMap shows in a box of its own.
Result<void> CheckTaken(const BmpHeaders& headers, std::uint64_t fileSize);

// A bitmap file read: its headers, and its rows as cBitMap lays them out (stride x height bytes,
// bottom row first, row padding zeroed) or, for headers it does not take, why (CheckTaken).
struct BmpPicture {
    BmpHeaders headers;
    Result<PixelBuffer> rows;
};

// Reads a bitmap file: the file opened once, its headers checked before anything is allocated,
// its rows read straight into the picture's store. Errors for a file that cannot be read or is
// no bitmap, and when the memory for the rows cannot be had.
Result<BmpPicture> ReadBmpFile(const std::string& path);

// The same from the bytes of a whole file already in memory.
Result<BmpPicture> DecodeBmp(std::span<const std::uint8_t> file, const std::string& name = {});

// Writes a bitmap file: the file header, the 40-byte info header and the rows, through a safe
// writer (see platform::SafeFileWriter). Rows too many for the headers' 32-bit size fields are
// refused before the file is opened.
Result<void> WriteBmpFile(const std::string& path, const platform::BITMAPINFOHEADER& info,
                          std::span<const std::uint8_t> rows);

}  // namespace ripper::raster
