// Fuzz target of the BMP reader: any bytes as a bitmap file, read from memory as cBitMap's Load
// reads a file. A crash, a sanitizer report, an error that names nothing, or a picture whose rows
// do not match its header stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "raster/bmp_file.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ripper;
    const std::span<const std::uint8_t> file(data, size);
    const Result<raster::BmpPicture> picture = raster::DecodeBmp(file, "fuzz.bmp");
    if (!picture) {
        Require(picture.error().file == "fuzz.bmp" && !picture.error().what.empty());
        return 0;
    }
    const platform::BITMAPINFOHEADER& info = picture->headers.info;
    if (!picture->rows) {
        Require(picture->rows.error().file.empty() && !picture->rows.error().what.empty());
        return 0;
    }
    // A taken header describes rows that were all in the file, with their padding zeroed.
    const raster::PixelBuffer& rows = *picture->rows;
    const auto stride =
        static_cast<std::size_t>(platform::DibStride(info.biWidth, info.biBitCount));
    const auto height = static_cast<std::size_t>(info.biHeight);
    Require(rows.size() == stride * height);
    Require(picture->headers.rowsOffset + rows.size() <= size);
    const std::size_t used = (static_cast<std::size_t>(info.biWidth) * info.biBitCount + 7) / 8;
    for (std::size_t row = 0; row < height; ++row)
        for (std::size_t at = used; at < stride; ++at) Require(rows.data()[row * stride + at] == 0);
    return 0;
}
