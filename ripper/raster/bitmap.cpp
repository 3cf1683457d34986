/*
 * Implements the cBitMap methods that build a picture with its platform surface, read single
 * pixels, and present the picture on another surface. MakeNew fills the header through
 * SetGeometry, checks depth and size, and allocates the pixel buffer. It then creates a context
 * with a section selected into it and copies the section's pixels into the buffer. DrawTo hands
 * that buffer and header to the platform, either as a straight copy or as a stretch.
 */
#include "raster/bitmap.h"

#include <cmath>
#include <limits>
#include <new>

namespace ripper::raster {

namespace {

bool SupportedDepth(std::int64_t bitCount) {
    return bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// Rounds to the nearest 32-bit integer, halfway to even; nothing for values that do not fit.
bool RoundToInt32(double value, std::int32_t& out) {
    const double rounded = std::nearbyint(value);
    // Written as a negated in-range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max()))
        return false;
    out = static_cast<std::int32_t>(rounded);
    return true;
}

}  // namespace

cBitMap::~cBitMap() { ReleaseHandles(); }

// The context is deleted before the section because platform::DeleteObject refuses a section that
// is still selected into a context. Zeroing both handles makes a second call do nothing.
void cBitMap::ReleaseHandles() {
    if (hDC_ != 0) platform::DeleteDC(hDC_);
    if (hDIB_ != 0) platform::DeleteObject(hDIB_);
    hDC_ = 0;
    hDIB_ = 0;
}

void cBitMap::SetGeometry(const platform::BITMAPINFOHEADER& header) {
    bmi_.bmiHeader = header;
    const std::int64_t width = header.biWidth;
    const std::int64_t bitCount = header.biBitCount;
    const std::int64_t stride = platform::DibStride(width, bitCount);
    // A refused header may give values these fields cannot hold; they only describe it then.
    Padding_ = static_cast<std::int16_t>(stride - (width * bitCount + 7) / 8);
    bmi_.bmiHeader.biSizeImage = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(header.biHeight));
}

// Only the name, depth and stride are reset. bmi keeps the refused header, and Bits_ keeps the old
// buffer, which imageDepth_ 0 keeps the pixel calls away from.
Error cBitMap::Refuse(std::string message) {
    FileName_.clear();
    imageDepth_ = 0;
    stride_ = 0;
    return {{}, std::move(message)};
}

void cBitMap::CreateSurface() {
    hDC_ = platform::CreateCompatibleDC(0);
    hDIB_ = platform::CreateDIBSection(hDC_, bmi_, platform::DIB_RGB_COLORS);
    platform::SelectObject(hDC_, hDIB_);
}

Result<void> cBitMap::MakeNew(std::int32_t nHeight, std::int32_t nWidth, std::int32_t nBPP) {
    // The handles are released first, so a refused request leaves no surface behind, as the
    // Refused state has it.
    ReleaseHandles();
    // The resolution and colour-count fields keep what they held.
    platform::BITMAPINFOHEADER header = bmi_.bmiHeader;
    header.biBitCount = static_cast<std::uint16_t>(nBPP);
    header.biCompression = platform::BI_RGB;
    header.biPlanes = 1;
    header.biSize = platform::kInfoHeaderSize;
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    // SetGeometry runs before the checks so that a refusal still leaves bmi describing the header
    // that was asked for.
    SetGeometry(header);
    if (!SupportedDepth(nBPP)) return Refuse(kDepthNotSupported);
    if (!PictureSizeTaken(nWidth, nHeight, nBPP)) return Refuse(kSizeNotSupported);

    const auto stride = static_cast<std::size_t>(platform::DibStride(nWidth, nBPP));
    // A failed allocation becomes a refusal instead of an exception. stride_ and imageDepth_ are
    // set only after the allocation succeeds.
    try {
        Bits_ = PixelBuffer(stride * static_cast<std::size_t>(nHeight));
    } catch (const std::bad_alloc&) {
        return Refuse(kMemoryNotAvailable);
    }
    stride_ = stride;
    imageDepth_ = static_cast<std::uint16_t>(nBPP);
    CreateSurface();
    // The new section's pixels are read into Bits_ so that the buffer starts with the same
    // contents as the surface.
    platform::GetDIBits(hDC_, hDIB_, 0, static_cast<std::uint32_t>(nHeight), Bits_, bmi_,
                        platform::DIB_RGB_COLORS);
    platform::GdiFlush();
    OrderState_ = 0;
    return {};
}

std::int32_t cBitMap::GetPixel(std::int32_t x, std::int32_t y, std::uint8_t& r, std::uint8_t& g,
                               std::uint8_t& b, std::uint8_t& a) const {
    // A depth of 0 (Empty or Refused) returns before Offset is used, because Bits_ need not match
    // bmi then.
    if (x < 0 || y < 0 || y >= Height() || x >= Width() || imageDepth_ == 0) return 0;
    const std::uint8_t* p = Bits_.data() + Offset(x, y);
    if (imageDepth_ == 16) {
        // A 16-bit pixel is a little-endian word. The word itself is returned and alpha is not
        // written.
        const auto word = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        const color::Rgb c = color::FromRgb555(word);
        r = c.R;
        g = c.G;
        b = c.B;
        return word;
    }
    const color::Rgb c = color::LoadBgr(p);
    r = c.R;
    g = c.G;
    b = c.B;
    if (imageDepth_ == 32) a = p[3];
    return static_cast<std::int32_t>(color::ToColorRef(c));
}

void cBitMap::DrawTo(platform::HDC TargetHDC, std::int32_t From_X, std::int32_t From_Y,
                     std::int32_t To_X, std::int32_t To_Y, std::int32_t dWidth,
                     std::int32_t dHeight, double XScale, double YScale,
                     std::uint32_t DrawOP) const {
    if (hDC_ == 0 || imageDepth_ == 0) return;
    // The platform counts source rows from the bottom of the stored picture.
    const std::int64_t fromBottom = std::int64_t{Height()} - From_Y - dHeight;
    if (fromBottom < std::numeric_limits<std::int32_t>::min() ||
        fromBottom > std::numeric_limits<std::int32_t>::max())
        return;
    const auto ySrc = static_cast<std::int32_t>(fromBottom);
    const auto lines = static_cast<std::uint32_t>(Height());
    // The scales must be exactly 1 for the copy. Any other value, however close, takes the stretch
    // with DrawOP.
    if (XScale == 1 && YScale == 1) {
        platform::SetDIBitsToDevice(TargetHDC, To_X, To_Y, dWidth, dHeight, From_X, ySrc, 0, lines,
                                    Bits_, bmi_, platform::DIB_RGB_COLORS);
        return;
    }
    std::int32_t srcWidth = 0, srcHeight = 0;
    // The source size is the destination size times the scale, rounded; dWidth 100 at XScale 0.5
    // gives a 50-pixel-wide source. A product outside 32 bits draws nothing.
    if (!RoundToInt32(dWidth * XScale, srcWidth) || !RoundToInt32(dHeight * YScale, srcHeight))
        return;
    platform::StretchDIBits(TargetHDC, To_X, To_Y, dWidth, dHeight, From_X, ySrc, srcWidth,
                            srcHeight, Bits_, bmi_, platform::DIB_RGB_COLORS, DrawOP);
}

}  // namespace ripper::raster
