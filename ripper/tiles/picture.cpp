#include "tiles/picture.h"

#include <cstring>

namespace ripper::tiles {

namespace {

// One band of cells, with the size of a pixel known to the compiler: the rows of a drawn tile are
// copied with fixed-size moves.
template <int P>
void ComposeBand(TileCache& cache, std::span<const Cell> cells, std::uint8_t* first,
                 std::ptrdiff_t stride) {
    constexpr std::size_t kCellRow = 16 * P;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const Cell& cell = cells[c];
        std::uint8_t* target = first + c * kCellRow;
        if (cell.blank) {
            const std::uint8_t* colour = cache.Color(0, 0);
            for (int y = 0; y < 16; ++y, target += stride)
                for (int x = 0; x < 16; ++x) std::memcpy(target + x * P, colour, P);
            continue;
        }
        const TileCache::Tile tile = cache.Find(cell.tile, cell.flips);
        if (tile.pixels == nullptr) {
            for (int y = 0; y < 16; ++y, target += stride) std::memset(target, 0, kCellRow);
            continue;
        }
        const std::uint8_t* source = tile.pixels;
        for (int y = 0; y < 16; ++y, target += stride, source += kCellRow)
            std::memcpy(target, source, kCellRow);
    }
}

}  // namespace

void CellPicture::Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const {
    cells_.resize(static_cast<std::size_t>(Columns()));
    CellRow(band, cells_);
    switch (cache_.format()) {
        case PixelFormat::Index8: return ComposeBand<1>(cache_, cells_, first, stride);
        case PixelFormat::Rgb555: return ComposeBand<2>(cache_, cells_, first, stride);
        case PixelFormat::Bgr24: return ComposeBand<3>(cache_, cells_, first, stride);
        case PixelFormat::Bgra32: return ComposeBand<4>(cache_, cells_, first, stride);
    }
}

}  // namespace ripper::tiles
