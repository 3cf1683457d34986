#include "tiles/picture.h"

#include <cstring>

namespace ripper::tiles {

void CellPicture::Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const {
    cells_.resize(static_cast<std::size_t>(Columns()));
    CellRow(band, cells_);
    const int P = BytesPerPixel(cache_.format());
    const std::size_t cellRow = static_cast<std::size_t>(16 * P);
    for (std::size_t c = 0; c < cells_.size(); ++c) {
        const Cell& cell = cells_[c];
        std::uint8_t* target = first + c * cellRow;
        if (cell.blank) {
            const std::uint8_t* colour = cache_.Color(0, 0);
            for (int y = 0; y < 16; ++y, target += stride)
                for (int x = 0; x < 16; ++x) std::memcpy(target + x * P, colour, P);
            continue;
        }
        const TileCache::Tile tile = cache_.Find(cell.tile, cell.flips);
        for (int y = 0; y < 16; ++y, target += stride) {
            if (tile.pixels)
                std::memcpy(target, tile.pixels + y * cellRow, cellRow);
            else
                std::memset(target, 0, cellRow);
        }
    }
}

}  // namespace ripper::tiles
