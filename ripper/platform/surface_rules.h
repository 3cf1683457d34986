// The rules that both implementations of the drawing surfaces (the software one and the one on
// Windows' GDI) keep alike: the bitmap formats and raster operations they take, how pixels change
// depth, the rows of a caller's bitmap that are at hand, how a copy is clipped and which source
// pixel a stretch shows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "core/color.h"
#include "platform/surface.h"

namespace ripper::platform::rules {

// The formats read and made: the 40-byte header, uncompressed, bottom-up, and a pixel store
// that a signed 32-bit size can hold.
inline bool SupportedFormat(const BITMAPINFOHEADER& h) {
    if (h.biSize != kInfoHeaderSize || h.biCompression != BI_RGB) return false;
    if (h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32) return false;
    if (h.biWidth < 1 || h.biHeight < 1) return false;
    return DibStride(h.biWidth, h.biBitCount) * h.biHeight <=
           std::numeric_limits<std::int32_t>::max();
}

// The largest target surface: 32-bit pixels that a signed 32-bit size can hold.
inline bool TargetSizeTaken(std::int32_t width, std::int32_t height) {
    return width >= 1 && height >= 1 &&
           std::int64_t{width} * height * 4 <= std::numeric_limits<std::int32_t>::max();
}

// One pixel of a bitmap row as a colour, and back: 5-5-5 words at 16 bits, blue, green and red
// bytes at 24 and 32 (whose fourth byte is written 0).
inline color::Rgb ReadDibPixel(const std::uint8_t* p, int bitCount) {
    if (bitCount == 16) return color::FromRgb555(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    return color::LoadBgr(p);
}

inline void WriteDibPixel(std::uint8_t* p, int bitCount, color::Rgb c) {
    if (bitCount == 16) {
        const std::uint16_t word = color::ToRgb555(c);
        p[0] = static_cast<std::uint8_t>(word);
        p[1] = static_cast<std::uint8_t>(word >> 8);
        return;
    }
    color::StoreBgr(p, c);
    if (bitCount == 32) p[3] = 0;
}

inline std::uint32_t RopIndex(std::uint32_t rop) { return (rop >> 16) & 0xFF; }

inline bool UsesPattern(std::uint32_t rop) {
    const std::uint32_t index = RopIndex(rop);
    return (index >> 4) != (index & 0x0F);
}

struct Range {
    std::int64_t begin;
    std::int64_t end;
    bool empty() const { return begin >= end; }
};

// The offsets i of [0, size) for which from + i stays inside [0, limit) for every pair given.
inline Range Clip(std::int64_t size,
                  std::initializer_list<std::pair<std::int64_t, std::int64_t>> within) {
    Range r{0, size};
    for (const auto& [from, limit] : within) {
        r.begin = std::max(r.begin, -from);
        r.end = std::min(r.end, limit - from);
    }
    return r;
}

// The rows of a caller's bitmap that are at hand: rows [first, end) counted from the bottom,
// each stride bytes. Nothing when the header or usage is refused or the buffer is too short.
struct DibRows {
    std::size_t stride;
    std::int64_t first;
    std::int64_t end;
};
inline std::optional<DibRows> RowsAtHand(const BITMAPINFO& bmi, std::span<const std::uint8_t> bits,
                                         std::uint32_t startScan, std::uint32_t lines,
                                         std::uint32_t usage) {
    const BITMAPINFOHEADER& h = bmi.bmiHeader;
    if (usage != DIB_RGB_COLORS || !SupportedFormat(h)) return std::nullopt;
    const auto stride = static_cast<std::size_t>(DibStride(h.biWidth, h.biBitCount));
    const std::int64_t first = std::min<std::int64_t>(startScan, h.biHeight);
    const std::int64_t end = std::min<std::int64_t>(first + lines, h.biHeight);
    if (bits.size() < static_cast<std::size_t>(end - first) * stride) return std::nullopt;
    return DibRows{stride, first, end};
}

// A 1:1 copy of rows [rows.first, rows.end) of a bitmap sourceWidth wide onto a canvas: the
// destination columns and rows drawn, as offsets into the w x h rectangle at (xDest, yDest).
// Destination row yDest + j shows source row ySrc + h - 1 - j (rows counted from the bottom).
struct CopyArea {
    Range cols;
    Range rows;
    bool empty() const { return cols.empty() || rows.empty(); }
};
inline CopyArea CopiedArea(std::int32_t canvasWidth, std::int32_t canvasHeight,
                           std::int32_t sourceWidth, const DibRows& rows, std::int32_t xDest,
                           std::int32_t yDest, std::int32_t w, std::int32_t h, std::int32_t xSrc,
                           std::int32_t ySrc) {
    const std::int64_t top = std::int64_t{ySrc} + h - 1;
    CopyArea area{Clip(w, {{xDest, canvasWidth}, {xSrc, sourceWidth}}),
                  Clip(h, {{yDest, canvasHeight}})};
    area.rows.begin = std::max(area.rows.begin, top - rows.end + 1);
    area.rows.end = std::min(area.rows.end, top - rows.first + 1);
    return area;
}

// The offset into the source rectangle that a nearest-neighbour stretch shows at offset i of the
// destination rectangle: the source pixel under the destination pixel's leading edge.
inline std::int64_t Sampled(std::int64_t i, std::int32_t srcSize, std::int32_t destSize) {
    return i * srcSize / destSize;
}

}  // namespace ripper::platform::rules
