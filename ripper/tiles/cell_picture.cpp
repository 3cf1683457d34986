#include "tiles/cell_picture.h"

#include <array>
#include <cstring>
#include <vector>

#include "raster/bmp_file.h"

namespace ripper::tiles {

namespace {

// The bytes handed to the sink at a time: large enough that writing costs few calls, small
// enough to stay in the cache while it is filled.
constexpr std::size_t kChunkBytes = 256 * 1024;

}  // namespace

bool WriteBmp(const CellPicture& picture, TileCache& cache, ByteSink& sink) {
    const int columns = picture.Columns(), rows = picture.Rows();
    const std::size_t rowBytes = static_cast<std::size_t>(columns) * 16 * 3;
    // Widths that are a multiple of 16 pixels need no row padding at 24 bits: 48 bytes a cell.
    const std::size_t bandBytes = rowBytes * 16;

    platform::BITMAPINFOHEADER info;
    info.biSize = platform::kInfoHeaderSize;
    info.biWidth = columns * 16;
    info.biHeight = rows * 16;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = platform::BI_RGB;
    info.biSizeImage = static_cast<std::uint32_t>(bandBytes * rows);
    raster::BITMAPFILEHEADER file;
    file.bfType = raster::kBmpType;
    file.bfSize = raster::kHeadersSize + info.biSizeImage;
    file.bfOffBits = raster::kHeadersSize;
    const auto fileHeader = raster::EncodeFileHeader(file);
    const auto infoHeader = raster::EncodeInfoHeader(info);
    if (!sink.Write(fileHeader) || !sink.Write(infoHeader)) return false;

    const std::size_t bandsPerChunk = std::max<std::size_t>(1, kChunkBytes / bandBytes);
    std::vector<std::uint8_t> chunk(bandsPerChunk * bandBytes);
    std::vector<Cell> cells(static_cast<std::size_t>(columns));
    std::size_t filled = 0;
    // Bands from the bottom of the picture up; within a band, its bottom row first.
    for (int row = rows - 1; row >= 0; --row) {
        picture.CellRow(row, cells);
        std::uint8_t* band = chunk.data() + filled;
        for (int c = 0; c < columns; ++c) {
            std::uint8_t* target = band + static_cast<std::size_t>(c) * 48;
            const TileCache::Tile tile = cache.Find(cells[c].tile, cells[c].flips);
            for (int y = 15; y >= 0; --y, target += rowBytes) {
                if (tile.pixels)
                    std::memcpy(target, tile.pixels + y * 48, 48);
                else
                    std::memset(target, 0, 48);
            }
        }
        filled += bandBytes;
        if (filled == chunk.size() || row == 0) {
            if (!sink.Write(std::span(chunk.data(), filled))) return false;
            filled = 0;
        }
    }
    return true;
}

}  // namespace ripper::tiles
