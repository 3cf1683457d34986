// The tile compositor: draws 8x8 patterns, 16x16 tiles and 128x128 and 256x256 tiles from the
// level-art tables into a bitmap, or onto a device context, with their flips and palette lines.
//
// Every pixel of a tile's square is written (colour index 0 is an ordinary colour); squares
// reaching past an edge of the bitmap are cut there. A reference outside the tables - a tile
// index outside its table, a palette line above 3, or a pattern colour index above 15 - draws
// nothing for what it covers: nothing is read outside the tables.
#pragma once

#include <cstdint>
#include <memory>

#include "levelart/tables.h"
#include "platform/surface.h"
#include "raster/bitmap.h"
#include "tiles/tile_cache.h"

namespace ripper::tiles {

class Compositor {
public:
    // Reads the tables as they stand at each call; the 16x16 tiles it draws are kept for later
    // calls while the tables keep their version.
    explicit Compositor(const levelart::LevelArt& art);

    // One 8x8 pattern at (x, y), its own flip combined with the extra flips (0 or 1) by
    // exclusive-or.
    void WriteTile8x8(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x, std::int16_t y,
                      std::uint8_t tilpallete, std::uint8_t Direction, std::uint8_t addhflip,
                      std::uint8_t addvflip) const;
    // One 16x16 tile from its four mappings, the whole tile mirrored by Direction.
    void WriteTile16x16(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                        std::int16_t y, std::uint8_t Direction) const;
    // A grid of 16x16 cells, each mirrored in its own square by its entry's Direction.
    void WriteTile128x128(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                          std::int16_t y) const;
    void WriteTile256x256(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                          std::int16_t y) const;

    // The same drawings pixel by pixel onto a device context (a picture box's surface), which
    // clips to itself.
    void DrawTile8x8(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x, std::int16_t y,
                     std::uint8_t tilpallete, std::uint8_t Direction, std::uint8_t addhflip,
                     std::uint8_t addvflip) const;
    void DrawTile16x16(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x, std::int16_t y,
                       std::uint8_t Direction) const;
    void DrawTile128x128(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x,
                         std::int16_t y) const;
    void DrawTile256x256(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x,
                         std::int16_t y) const;

    ~Compositor();

private:
    // The kept tiles in the format of a bitmap of that many bytes per pixel (2, 3 or 4).
    TileCache& CacheFor(int bytesPerPixel) const;

    const levelart::LevelArt& art_;
    mutable std::unique_ptr<TileCache> caches_[3];
};

}  // namespace ripper::tiles
