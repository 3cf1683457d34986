#include "tiles/picture_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "raster/bmp_file.h"
#include "raster/deflater.h"
#include "raster/png_encoder.h"

namespace ripper::tiles {

namespace {

// The bytes made before they are handed to the sink: enough that writing costs few calls, few
// enough to stay in the processor's cache while they are filled, and to cost few pages of new
// memory per file (a first touch of a page is dear on a virtual machine).
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

std::optional<std::string> BmpSizeProblem(std::int64_t width, std::int64_t height) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    constexpr std::int64_t kLongestSide = std::numeric_limits<std::int32_t>::max();
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width < 1 || height < 1 || width > kLongestSide || height > kLongestSide)
        return "A BMP file cannot hold a picture of " + size + ".";
    // Each factor is checked before the product, which then stays far below 2^63.
    const std::int64_t stride = platform::DibStride(width, 24);
    if (stride > kLargest - raster::kHeadersSize ||
        height > (kLargest - raster::kHeadersSize) / stride)
        return "A BMP file cannot hold this picture (" + size + "): it would be " +
               std::to_string(raster::kHeadersSize + stride * height) +
               " bytes long, and the size fields of its headers hold at most " +
               std::to_string(kLargest) + ".";
    return std::nullopt;
}

std::optional<std::string> PngSizeProblem(std::int64_t width, std::int64_t height) {
    constexpr std::int64_t kLongestSide = std::numeric_limits<std::int32_t>::max();
    if (width < 1 || height < 1 || width > kLongestSide || height > kLongestSide)
        return "A PNG file cannot hold a picture of " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels: its sides are 1 to " +
               std::to_string(kLongestSide) + " pixels long.";
    return std::nullopt;
}

Result<void> WriteBmp(const Picture& picture, ByteSink& sink) {
    if (const auto problem = BmpSizeProblem(picture.Width(), picture.Height()))
        return Error{{}, *problem};
    const int width = picture.Width(), height = picture.Height(), bandHeight = picture.BandHeight();
    const std::size_t stride = static_cast<std::size_t>(platform::DibStride(width, 24));
    const std::size_t bandBytes = stride * static_cast<std::size_t>(bandHeight);
    const int bands = height / bandHeight;

    platform::BITMAPINFOHEADER info;
    info.biSize = platform::kInfoHeaderSize;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = platform::BI_RGB;
    info.biSizeImage = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height));
    raster::BITMAPFILEHEADER file;
    file.bfType = raster::kBmpType;
    file.bfSize = raster::kHeadersSize + info.biSizeImage;
    file.bfOffBits = raster::kHeadersSize;
    RIPPER_TRY(sink.Write(raster::EncodeFileHeader(file)));
    RIPPER_TRY(sink.Write(raster::EncodeInfoHeader(info)));

    // Not cleared: the bands draw every pixel of it, and only the rows' padding, which no band
    // writes, is cleared, once.
    const std::size_t chunkBytes = std::max<std::size_t>(1, kChunkBytes / bandBytes) * bandBytes;
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(chunkBytes);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (std::size_t row = 0; row < chunkBytes && stride > rowBytes; row += stride)
        std::memset(chunk.get() + row + rowBytes, 0, stride - rowBytes);
    std::size_t filled = 0;
    // The file stores the bottom row first: bands from the bottom up, each laid out upside down.
    for (int band = bands - 1; band >= 0; --band) {
        std::uint8_t* bandStart = chunk.get() + filled;
        picture.Band(band, bandStart + bandBytes - stride, -static_cast<std::ptrdiff_t>(stride));
        filled += bandBytes;
        if (filled == chunkBytes || band == 0) {
            RIPPER_TRY(sink.Write(std::span(chunk.get(), filled)));
            filled = 0;
        }
    }
    return {};
}

Result<void> WritePng(const Picture& picture, const levelart::PalleteTable& pallete,
                      const PngOptions& options, ByteSink& sink) {
    raster::PngPalette palette;
    constexpr int kColors = levelart::kPalleteLines * levelart::kColorsPerLine;
    // A second block of 64 colours (the underwater ones) where the picture's indices use it.
    const levelart::PalleteTable* second = picture.SecondPalette();
    palette.count = second ? 2 * kColors : kColors;
    for (int i = 0; i < palette.count; ++i) {
        const levelart::PalColor& c = (i < kColors ? pallete : *second)[i % kColors / 16][i % 16];
        palette.rgb[i] = {c.R, c.G, c.B};
        palette.alpha[i] = i % 16 == 0 ? 0 : 255;
    }
    // Up to colour 0 of the last line; the entries after it are opaque without saying so.
    if (options.transparent) palette.alphaCount = palette.count - 15;

    if (const auto problem = PngSizeProblem(picture.Width(), picture.Height()))
        return Error{{}, *problem};
    const int width = picture.Width(), bandHeight = picture.BandHeight();
    // A level's rows are filtered once the deflater's window holds fewer than 8 of them: measured
    // on the largest Sonic 2 layout cut to narrower pictures, a window of 8 rows or more finds the
    // art's repeats as they are (4%, 1% smaller than filtered at widths of 2048 and 3072 pixels),
    // fewer do not (filtered, 1% smaller at 4096, 5% at 8192, 11% at 16384).
    const bool wide = static_cast<std::size_t>(width) + 1 > raster::kDeflateWindow / 8;
    const raster::RowFilter filter = picture.RepeatsSteps()         ? raster::RowFilter::Sub
                                     : picture.ShowsLevel() && wide ? raster::RowFilter::Adaptive
                                                                    : raster::RowFilter::None;
    raster::PngEncoder encoder(static_cast<std::uint32_t>(width),
                               static_cast<std::uint32_t>(picture.Height()), palette, filter, sink);
    std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * bandHeight);
    for (int b = 0; b * bandHeight < picture.Height(); ++b) {
        picture.Band(b, band.data(), width);
        for (int y = 0; y < bandHeight; ++y)
            RIPPER_TRY(
                encoder.Row(std::span(band).subspan(static_cast<std::size_t>(y) * width, width)));
    }
    return {};
}

ArtWriter::ArtWriter(const levelart::LevelArt& art, ImageOptions options)
    : options_(options),
      cache_(art, options.format == ImageFormat::Png ? PixelFormat::Index8 : PixelFormat::Bgr24,
             options.priority) {}

Result<void> ArtWriter::Write(const Picture& picture, ByteSink& sink) {
    if (options_.format == ImageFormat::Bmp) return WriteBmp(picture, sink);
    return WritePng(picture, cache_.art().Pallete, {options_.transparent}, sink);
}

Result<void> ArtWriter::Save(const Picture& picture, const std::string& path) {
    const auto problem = options_.format == ImageFormat::Bmp
                             ? BmpSizeProblem(picture.Width(), picture.Height())
                             : PngSizeProblem(picture.Width(), picture.Height());
    if (problem) return Error{path, *problem};
    platform::SafeFileWriter writer(path);
    if (Result<void> written = Write(picture, writer); !written) {
        // The file's own errors name it already; the encoder's are about this file too.
        Error error = std::move(written).error();
        if (error.file.empty()) error.file = path;
        return error;
    }
    return writer.Commit();
}

}  // namespace ripper::tiles
