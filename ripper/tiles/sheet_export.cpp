/*
 * Gives each sheet file its size and tile range, and gives a sheet picture its cells row by row. A
 * row of the 16x16 sheet is one whole tile; a row of a large-tile sheet is one 16-pixel band of
 * one tile, read from that tile's chunk entries with their own flips.
 */
#include "tiles/sheet_export.h"

namespace ripper::tiles {

Sheet SheetOf(SheetFile file) {
    switch (file) {
        case SheetFile::Tiles16x16:
            return {16, 16368, 0, 1023, 16};
        case SheetFile::Tiles128x128First:
            return {128, 16256, 0, 127, 128};
        case SheetFile::Tiles128x128Second:
            return {128, 16256, 127, 255, 128};
        case SheetFile::Tiles256x256First:
            return {256, 16384, 0, 63, 256};
        case SheetFile::Tiles256x256Second:
            return {256, 16384, 63, 127, 256};
    }
    // A value outside the enumeration gets an all-zero sheet, which has no columns and no rows.
    return {};
}

void SheetPicture::CellRow(int row, std::span<Cell> cells) const {
    const int cellsPerTile = sheet_.tileHeight / 16;
    const int tile = sheet_.first + row / cellsPerTile;
    // cellsPerTile is 1, 8 or 16. For example, row 10 of a 128x128 sheet gives 8 cells per tile,
    // so the tile is first + 1 and the band is r = 2.
    const int r = row % cellsPerTile;
    if (cellsPerTile == 1) {
        cells[0] = {static_cast<std::int16_t>(tile), 0};
        return;
    }
    const levelart::LevelArt& art = cache().art();
    for (int c = 0; c < cellsPerTile; ++c) {
        const levelart::ChunkEntry& e =
            cellsPerTile == 8 ? art.Tiles128x128[tile].at(c, r) : art.Tiles256x256[tile].at(c, r);
        cells[c] = {e.Tile, static_cast<std::uint8_t>(FlipBits(e.Direction))};
    }
}

}  // namespace ripper::tiles
