// The drawing surfaces the program presents pictures on: memory device contexts, device-
// independent bitmap sections selected into them, the copies between them, and target surfaces
// that a picture box paints. Handles are plain numbers, 0 meaning none; every call checks its
// handles and fails harmlessly on a stale or wrong one. Single-threaded, like the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace ripper::platform {

using HDC = std::uint32_t;
using HBITMAP = std::uint32_t;

// The 40-byte description of a device-independent bitmap, field for field as in a BMP file.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows stored bottom-up
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t DIB_RGB_COLORS = 0;

// Raster operations: bits 16 to 23 hold the truth table of the result over the pattern (0xF0),
// the source (0xCC) and the destination (0xAA). Only operations that do not use the pattern
// are carried out; the others fail.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;
inline constexpr std::uint32_t SRCAND = 0x008800C6;
inline constexpr std::uint32_t SRCINVERT = 0x00660046;
inline constexpr std::uint32_t SRCERASE = 0x00440328;
inline constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
inline constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
inline constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
inline constexpr std::uint32_t DSTINVERT = 0x00550009;
inline constexpr std::uint32_t BLACKNESS = 0x00000042;
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Returned by SelectObject when the selection failed (0 means "nothing was selected before").
inline constexpr HBITMAP kSelectError = 0xFFFFFFFF;

// Bytes per stored row of a bitmap of that width and depth: whole 32-bit words.
constexpr std::int64_t DibStride(std::int64_t width, std::int64_t bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

// A memory device context; `compatible` 0 means the screen. Nothing is drawn into it until a
// section is selected.
HDC CreateCompatibleDC(HDC compatible);

// A section in the format of the header (40-byte header, uncompressed, 16, 24 or 32 bits,
// bottom-up, at most 2^31 - 1 bytes of pixels), all pixels zero. 0 when the header is none of
// these.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO& bmi, std::uint32_t usage);

// Gives a section the pixels it starts with: fill writes them (rows as the section's header lays
// them out) the first time anything draws into the section or copies from it, and never if
// nothing does, so a picture that is only ever drawn from its own buffer costs no second copy.
bool SetSectionSource(HBITMAP section, std::function<void(std::span<std::uint8_t>)> fill);

// Makes the section the drawing surface of the context. Returns the section selected before
// (0 when none), or kSelectError when a handle is wrong or the section is selected elsewhere.
HBITMAP SelectObject(HDC hdc, HBITMAP section);

// Copies rows startScan.. of the section (counted from the bottom) into `out`, laid out as the
// header describes (same width and height as the section; 16, 24 or 32 bits, converted when the
// depth differs). Returns the number of rows copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP section, std::uint32_t startScan, std::uint32_t lines,
              std::span<std::uint8_t> out, const BITMAPINFO& bmi, std::uint32_t usage);

// Drawing is finished when each call returns; kept so that callers can say where the buffer
// must be up to date.
bool GdiFlush();

// Copies a w x h rectangle of a bottom-up bitmap 1:1 onto the context, its top-left pixel at
// (xDest, yDest). ySrc is the lower edge of the source rectangle counted from the bottom row;
// `bits` holds `lines` rows starting with row `startScan`. Returns the rows drawn.
int SetDIBitsToDevice(HDC hdc, std::int32_t xDest, std::int32_t yDest, std::int32_t w,
                      std::int32_t h, std::int32_t xSrc, std::int32_t ySrc, std::uint32_t startScan,
                      std::uint32_t lines, std::span<const std::uint8_t> bits,
                      const BITMAPINFO& bmi, std::uint32_t usage);

// Stretches a source rectangle (lower edge ySrc rows above the bottom) over a destination
// rectangle, nearest neighbour, combining with the destination by the raster operation.
// Returns the rows drawn; 0 when a size is not positive or the operation uses a pattern.
int StretchDIBits(HDC hdc, std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth,
                  std::int32_t destHeight, std::int32_t xSrc, std::int32_t ySrc,
                  std::int32_t srcWidth, std::int32_t srcHeight, std::span<const std::uint8_t> bits,
                  const BITMAPINFO& bmi, std::uint32_t usage, std::uint32_t rop);

// Copies a rectangle from one context to another (top-down coordinates on both), combining by
// the raster operation and converting to the destination's format.
bool BitBlt(HDC dest, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            HDC source, std::int32_t xSrc, std::int32_t ySrc, std::uint32_t rop);

// Sets one pixel of a context to a packed colour (R + 256 x G + 65536 x B); positions outside
// its surface are clipped and give false.
bool SetPixelV(HDC hdc, std::int32_t x, std::int32_t y, std::uint32_t color);

// Releases a memory context; its section stays alive, no longer selected.
bool DeleteDC(HDC hdc);

// Releases a section. Refused (false, and counted) while it is selected into a live context.
bool DeleteObject(HBITMAP section);

// A surface of its own, black, that a picture box paints.
HDC CreateTargetSurface(std::int32_t width, std::int32_t height);

// A target's pixels: each the colour in its low 24 bits (color::FromRgb32 reads it), rows
// top-down, as the toolkit's own 32-bit images hold them, so that a picture box shows them as
// they are. The top byte is the toolkit's: 0xFF, opaque, as Qt's images want it, in the software
// surfaces; on Windows what GDI leaves in the DIB section, which it ignores.
struct TargetView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint32_t> pixels;  // width x height, top row first
};
// Valid until the next call that draws on or releases the target; empty for any other handle.
TargetView ViewTarget(HDC target);

bool ReleaseTargetSurface(HDC target);

// Live handles and refused releases, so that tests can prove nothing leaks and every context is
// released before the section selected into it.
std::size_t LiveContexts();
std::size_t LiveSections();
std::size_t LiveTargets();
std::size_t RefusedDeletes();

}  // namespace ripper::platform
