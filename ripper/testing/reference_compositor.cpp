/*
 * Draws tiles of four sizes pixel by pixel for comparison with the fast compositor. Each Write
 * method builds a fresh LiteralDrawing over the level art and the bitmap, then forwards its own
 * arguments unchanged. LiteralDrawing walks the tile and calls back once per pixel with its
 * position and palette colour, and the callback writes that colour through cBitMap::SetPixel. The
 * drawer keeps no state between calls.
 */
#include "testing/reference_compositor.h"

#include "tiles/literal_drawing.h"

namespace ripper::tiles {

namespace {

// Every pixel through SetPixel, with a new Blend of 255 each time (SetPixel lowers it).
auto ThroughSetPixel(const levelart::LevelArt& art, raster::cBitMap& bitmap) {
    // Only position and colour are used; the callback's last two arguments are ignored.
    return LiteralDrawing(art, [&bitmap](int px, int py, const levelart::PalColor& c, int, int) {
        std::uint8_t blend = 255;
        bitmap.SetPixel(px, py, c.R, c.G, c.B, 0, blend);
    });
}

}  // namespace

void ReferenceCompositor::WriteTile8x8(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                       std::int16_t x, std::int16_t y, std::uint8_t tilpallete,
                                       std::uint8_t Direction, std::uint8_t addhflip,
                                       std::uint8_t addvflip) const {
    // The 8x8 tile's palette line and both sets of flips pass straight through, so the drawer
    // alone decides how they combine.
    ThroughSetPixel(art_, bmptodraw).Tile8x8(Tile, x, y, tilpallete, Direction, addhflip, addvflip);
}

void ReferenceCompositor::WriteTile16x16(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                         std::int16_t x, std::int16_t y,
                                         std::uint8_t Direction) const {
    ThroughSetPixel(art_, bmptodraw).Tile16x16(Tile, x, y, Direction);
}

void ReferenceCompositor::WriteTile128x128(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                           std::int16_t x, std::int16_t y) const {
    ThroughSetPixel(art_, bmptodraw).Tile128x128(Tile, x, y);
}

void ReferenceCompositor::WriteTile256x256(raster::cBitMap& bmptodraw, std::int16_t Tile,
                                           std::int16_t x, std::int16_t y) const {
    ThroughSetPixel(art_, bmptodraw).Tile256x256(Tile, x, y);
}

}  // namespace ripper::tiles
