/*
 * Draws level art into a bitmap by walking down the tile hierarchy. A 128x128 or 256x256 block
 * places its 16x16 tiles on a 16-pixel grid, each 16x16 tile places its four 8x8 patterns, and
 * each pattern sets its pixels from one palette line's colours. Flips pass downward: a 16x16
 * tile's flip moves its quadrants and is also added to each pattern's own flip. A tile index or
 * palette line outside its table is skipped, and nothing is drawn for it.
 */
#include "tiles/compositor.h"

namespace ripper::tiles {

namespace {

using levelart::ChunkEntry;

bool FlipsHorizontally(std::uint8_t direction) { return direction == 1 || direction == 3; }
bool FlipsVertically(std::uint8_t direction) { return direction == 2 || direction == 3; }

}  // namespace

void ReferenceCompositor::WriteTile8x8(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                       std::int16_t x, std::int16_t y, std::uint8_t tilpallete,
                                       std::uint8_t Direction, std::uint8_t addhflip,
                                       std::uint8_t addvflip) const {
    if (Tile < 0 || Tile >= levelart::kTiles8x8 || tilpallete >= levelart::kPalleteLines) return;
    // Flips combine by parity, so a pattern flipped by its own Direction and again by its 16x16
    // tile is drawn unflipped. For example, Direction 1 with addhflip 1 gives (1 + 1) % 2 = 0.
    const int h = (FlipsHorizontally(Direction) + addhflip) % 2;
    const int v = (FlipsVertically(Direction) + addvflip) % 2;
    const levelart::Tile8x8& pattern = art_.Tiles8x8[Tile];
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Pattern pixels are stored row by row: j is the row and i the column.
            const std::uint8_t k = pattern.Pixels[j * 8 + i];
            // A colour number past the line's colours draws nothing, so the bitmap keeps the pixel
            // it had.
            if (k >= levelart::kColorsPerLine) continue;
            const levelart::PalColor& c = art_.Pallete[tilpallete][k];
            const int px = h == 0 ? x + i : x + 7 - i;
            const int py = v == 0 ? y + j : y + 7 - j;
            std::uint8_t blend = 255;
            bmptodraw.SetPixel(px, py, c.R, c.G, c.B, 0, blend);
        }
    }
}

void ReferenceCompositor::WriteTile16x16(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                         std::int16_t x, std::int16_t y,
                                         std::uint8_t Direction) const {
    if (Tile < 0 || Tile >= levelart::kTiles16x16) return;
    const int h = FlipsHorizontally(Direction), v = FlipsVertically(Direction);
    const levelart::Tile16x16& tile = art_.Tiles16x16[Tile];
    for (int q = 0; q < 4; ++q) {
        const levelart::TileMapping& m = tile.Mappings[q];
        const int column = q % 2, row = q / 2;
        // A flipped tile swaps its quadrants: with h = 1, column 0 lands at x + 8 and column 1 at
        // x.
        const int X = x + (column == 0 ? 8 * h : 8 - 8 * h);
        const int Y = y + (row == 0 ? 8 * v : 8 - 8 * v);
        // Passing h and v lets each pattern combine its own flips with the tile's.
        WriteTile8x8(bmptodraw, m.Tile, static_cast<std::int16_t>(X), static_cast<std::int16_t>(Y),
                     m.Pallete, m.Direction, static_cast<std::uint8_t>(h),
                     static_cast<std::uint8_t>(v));
    }
}

void ReferenceCompositor::WriteTile128x128(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                           std::int16_t x, std::int16_t y) const {
    if (Tile < 0 || Tile >= levelart::kLargeTiles) return;
    const levelart::Tile128x128& large = art_.Tiles128x128[Tile];
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r) {
            // Cell (c, r) sits 16c pixels right and 16r pixels down, so 8 cells span 128 pixels.
            const ChunkEntry& e = large.at(c, r);
            WriteTile16x16(bmptodraw, e.Tile, static_cast<std::int16_t>(x + 16 * c),
                           static_cast<std::int16_t>(y + 16 * r), e.Direction);
        }
}

void ReferenceCompositor::WriteTile256x256(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                           std::int16_t x, std::int16_t y) const {
    if (Tile < 0 || Tile >= levelart::kLargeTiles) return;
    const levelart::Tile256x256& large = art_.Tiles256x256[Tile];
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 16; ++r) {
            // This uses the same grid as WriteTile128x128 with 16 cells a side, spanning 256
            // pixels.
            const ChunkEntry& e = large.at(c, r);
            WriteTile16x16(bmptodraw, e.Tile, static_cast<std::int16_t>(x + 16 * c),
                           static_cast<std::int16_t>(y + 16 * r), e.Direction);
        }
}

}  // namespace ripper::tiles
