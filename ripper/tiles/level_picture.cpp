#include "tiles/level_picture.h"

namespace ripper::tiles {

LevelPicture::LevelPicture(TileCache& tiles, const levelart::LayoutPlane& plane,
                           levelart::LoadAs kind)
    : CellPicture(tiles),
      plane_(plane),
      kind_(kind),
      cellsPerTile_(levelart::LargeTileSide(kind) / 16) {}

void LevelPicture::CellRow(int row, std::span<Cell> cells) const {
    const levelart::LevelArt& art = cache().art();
    const int r = row % cellsPerTile_;
    for (int column = 0; column < plane_.columns; ++column) {
        const int large = levelart::LargeTileOf(kind_, plane_.at(column, row / cellsPerTile_));
        for (int c = 0; c < cellsPerTile_; ++c) {
            Cell& cell = cells[column * cellsPerTile_ + c];
            if (large < 0 || large >= levelart::kLargeTiles) {
                cell = {-1, 0, true};
                continue;
            }
            const levelart::ChunkEntry& e = cellsPerTile_ == 16 ? art.Tiles256x256[large].at(c, r)
                                                                : art.Tiles128x128[large].at(c, r);
            cell = {e.Tile, static_cast<std::uint8_t>(FlipBits(e.Direction)), false};
        }
    }
}

}  // namespace ripper::tiles
