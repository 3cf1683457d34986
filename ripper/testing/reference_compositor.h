// The tile compositor as its rules state it, kept as the reference the fast compositor must
// equal pixel for pixel; the tests and the benchmarks measure against it.
#pragma once

#include <cstdint>

#include "levelart/tables.h"
#include "raster/bitmap.h"

namespace ripper::tiles {

// Every pixel through cBitMap's SetPixel with Blend 255, one palette look-up each.
class ReferenceCompositor {
public:
    explicit ReferenceCompositor(const levelart::LevelArt& art) : art_(art) {}

    void WriteTile8x8(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x, std::int16_t y,
                      std::uint8_t tilpallete, std::uint8_t Direction, std::uint8_t addhflip,
                      std::uint8_t addvflip) const;
    void WriteTile16x16(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                        std::int16_t y, std::uint8_t Direction) const;
    void WriteTile128x128(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                          std::int16_t y) const;
    void WriteTile256x256(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                          std::int16_t y) const;

private:
    const levelart::LevelArt& art_;
};

}  // namespace ripper::tiles
