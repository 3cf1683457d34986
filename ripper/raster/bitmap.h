// cBitMap: the program's raster image. A device-independent bitmap of 16, 24 or 32 bits held as
// a byte buffer in the BMP row layout, drawn pixel by pixel, presented on a drawing surface and
// read from and written to BMP files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/result.h"
#include "platform/surface.h"
#include "raster/pixel_buffer.h"

namespace ripper::raster {

// States:
//  - Empty: a new object; no image, width and height 0.
//  - Ready: MakeNew or Load succeeded; hDC, the section and Bits agree with bmi.
//  - Refused: MakeNew or Load met a header it does not take: hDC and the section released,
//    bmi holding the refused header, Bits the previous image's buffer, FileName empty,
//    OrderState unchanged. MakeNew refuses depths other than 16, 24 and 32, a width or height
//    below 1, a picture of 2^31 bits or more, and one whose memory cannot be had; Load refuses
//    those and files it cannot take (see Load). In this state, as in Empty, SetPixel and GetPixel
//    touch no pixel (SetPixel still clips against the refused size and rewrites Blend), DrawTo
//    draws nothing, and Save and ZOrder refuse.
// Releasing the platform handles (when remade or destroyed) always deletes the context before
// the section selected into it.
class cBitMap {
public:
    cBitMap() = default;
    ~cBitMap();
    cBitMap(const cBitMap&) = delete;
    cBitMap& operator=(const cBitMap&) = delete;

    void FileName(const std::string& Name) { FileName_ = Name; }
    std::string FileName() const { return FileName_; }

    // Reads a BMP file (uncompressed, 40-byte header, bottom-up, 16, 24 or 32 bits) into the
    // bitmap; an empty FromFile reads FileName again. What it does with a file it cannot take
    // (shows nothing: the window says it, forms/bitmap_commands.h):
    //  - missing (or FromFile and FileName both empty): the error kFileDoesNotExist naming the
    //    file; FileName emptied, everything else kept.
    //  - not a regular file, cannot be read, shorter than its two headers, not starting with
    //    "BM", or too large for the memory available: an error naming the file; FileName
    //    emptied, everything else kept.
    //  - a header it does not take (depth, header size, compression, top-down rows, size, or
    //    pixel rows that the file does not hold in full): an error of no file in the manner of
    //    the depth message, and the Refused state with the file's header.
    // The rows are taken as the file stores them from bfOffBits on (alpha bytes and bit 15 of
    // 16-bit words included), with the row padding zeroed, straight into Bits: the file is
    // opened once and the picture held once (the surface reads the file again only if
    // something draws into it). OrderState is never touched.
    Result<void> Load(std::string FromFile);

    // Makes a black picture, height first. See the states above for what it refuses: an error
    // of no file whose text is the refusal's message.
    Result<void> MakeNew(std::int32_t nHeight, std::int32_t nWidth, std::int32_t nBPP);

    // Reads pixel (x, y), y from the top. 24/32 bits: returns R + 256 x G + 65536 x B and
    // writes r, g, b (and a at 32 bits). 16 bits: returns the stored word, unsigned, and writes
    // r, g, b as 5-bit fields times 8. Outside the picture or without an image: 0, nothing
    // written.
    std::int32_t GetPixel(std::int32_t x, std::int32_t y, std::uint8_t& r, std::uint8_t& g,
                          std::uint8_t& b, std::uint8_t& a) const;

    // Writes pixel (x, y), y from the top. Blend 0 or a position outside the picture: nothing
    // happens. Otherwise Blend becomes its level Blend / 16; level 15 stores the colour, a lower
    // level L mixes L/15 of it into the stored colour. Alpha (32 bits) is stored as given.
    // Callers drawing many pixels set Blend to 255 before each call.
    void SetPixel(std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  std::uint8_t a, std::uint8_t& Blend);

    platform::HDC hDC() const { return hDC_; }
    std::int32_t Height() const { return bmi_.bmiHeader.biHeight; }
    std::int32_t Width() const { return bmi_.bmiHeader.biWidth; }

    // Writes the bitmap as a BMP file through a temporary file; an empty ToFile writes FileName
    // (the window asks first whether to overwrite it). Errors name the file: no name at all, a
    // bitmap without a picture, a target that cannot be written; any earlier file of that name
    // is left as it was.
    Result<void> Save(std::string ToFile);

    // Presents the dWidth x dHeight rectangle at (From_X, From_Y) at (To_X, To_Y) of the target:
    // copied when both scales are exactly 1 (DrawOP unused), otherwise stretched from a source
    // of dWidth x XScale by dHeight x YScale pixels with the raster operation DrawOP.
    void DrawTo(platform::HDC TargetHDC, std::int32_t From_X, std::int32_t From_Y,
                std::int32_t To_X, std::int32_t To_Y, std::int32_t dWidth, std::int32_t dHeight,
                double XScale, double YScale, std::uint32_t DrawOP) const;

    // Direction 0 gathers the rows into quadrant order, any other value scatters that order
    // back onto rows; either way the rows come back reversed. A call asking for the current
    // OrderState does nothing. Only square 24 or 32-bit pictures whose width is a power of two
    // and whose rows carry no padding are reordered; others are left as they are, OrderState
    // included.
    void ZOrder(std::int16_t Direction);

    // Read access for the compositor and the tests.
    const platform::BITMAPINFO& bmi() const { return bmi_; }
    platform::HBITMAP hDIB() const { return hDIB_; }
    bool HasImage() const { return imageDepth_ != 0; }
    std::span<const std::uint8_t> Bits() const { return Bits_; }
    std::span<std::uint8_t> Bits() { return Bits_; }
    std::span<const std::uint8_t> Bits2() const { return Bits2_; }
    std::int16_t Padding() const { return Padding_; }
    // Bytes per stored row; 0 without an image.
    std::size_t Stride() const { return stride_; }
    std::int16_t OrderState() const { return OrderState_; }
    std::int32_t Count() const { return Count_; }

private:
    void ReleaseHandles();
    // Sets the header from width, height and depth, with the stride, Padding and biSizeImage
    // they give.
    void SetGeometry(const platform::BITMAPINFOHEADER& header);
    // The Refused state, and the error of no file that says why.
    Error Refuse(std::string message);
    void CreateSurface();
    void ZOrderBlock(std::int32_t x, std::int32_t y, std::int32_t Size, std::int16_t Direction);

    std::size_t Offset(std::int32_t x, std::int32_t y) const {
        const auto s = static_cast<std::size_t>(bmi_.bmiHeader.biHeight - 1 - y);
        return s * stride_ + static_cast<std::size_t>(x) * (imageDepth_ / 8);
    }

    platform::BITMAPINFO bmi_{};
    platform::HDC hDC_ = 0;
    platform::HBITMAP hDIB_ = 0;
    PixelBuffer Bits_;
    PixelBuffer Bits2_;
    std::string FileName_;
    std::int16_t Padding_ = 0;
    std::int16_t OrderState_ = 0;
    std::int32_t Count_ = 0;

    // The depth Bits is laid out in while bmi describes it (Ready), 0 otherwise; the pixel
    // calls go by it so that a refused header never addresses the old buffer.
    std::uint16_t imageDepth_ = 0;
    std::size_t stride_ = 0;
};

// The reports of a header that is not taken, given by MakeNew and Load as an error of no file
// (the window shows each in a box of the application's title, no icon, OK).
inline constexpr const char* kDepthNotSupported =
    "Bitmap pixel depth not supported! Must be 16, 24 or 32 bit.";
inline constexpr const char* kSizeNotSupported =
    "Bitmap size not supported! Width and height must be at least 1, and width x height x depth "
    "less than 2147483648 bits.";

inline constexpr const char* kMemoryNotAvailable =
    "Bitmap too large for the memory available! Nothing was made.";

// What Load gives for a file that is not there (the window's "Whoops" box).
inline constexpr const char* kFileDoesNotExist = "This file does not exist.";

// True for the pictures a cBitMap holds: width and height at least 1, fewer than 2^31 bits.
constexpr bool PictureSizeTaken(std::int64_t width, std::int64_t height, std::int64_t bitCount) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    if (width < 1 || height < 1 || bitCount < 1 || width >= kLimit || height >= kLimit)
        return false;
    // W x H x D < 2^31 without forming the product, which could overflow.
    return width * height < (kLimit + bitCount - 1) / bitCount;
}

inline void cBitMap::SetPixel(std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b, std::uint8_t a, std::uint8_t& Blend) {
    if (Blend == 0) return;
    if (x < 0 || y < 0 || y >= bmi_.bmiHeader.biHeight || x >= bmi_.bmiHeader.biWidth) return;
    const unsigned level = Blend >> 4;
    Blend = static_cast<std::uint8_t>(level);
    if (imageDepth_ == 0) return;
    std::uint8_t* p = Bits_.data() + Offset(x, y);

    // The mix is round(((15 - L) x old + L x new) / 15); the quotient is never exactly halfway.
    const auto mix = [level](unsigned stored, unsigned source) {
        return ((15 - level) * stored + level * source + 7) / 15;
    };
    const auto mixed = [&mix, r, g, b](color::Rgb stored) {
        return color::Rgb{static_cast<std::uint8_t>(mix(stored.R, r)),
                          static_cast<std::uint8_t>(mix(stored.G, g)),
                          static_cast<std::uint8_t>(mix(stored.B, b))};
    };
    if (imageDepth_ == 16) {
        const color::Rgb c =
            level == 15 ? color::Rgb{r, g, b} : mixed(color::FromRgb555(p[0] | p[1] << 8));
        const std::uint16_t word = color::ToRgb555(c);
        p[0] = static_cast<std::uint8_t>(word);
        p[1] = static_cast<std::uint8_t>(word >> 8);
        return;
    }
    color::StoreBgr(p, level == 15 ? color::Rgb{r, g, b} : mixed(color::LoadBgr(p)));
    if (imageDepth_ == 32) p[3] = a;
}

}  // namespace ripper::raster
