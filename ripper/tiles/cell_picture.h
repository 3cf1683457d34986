// Pictures made of 16x16 cells, each showing one 16x16 tile with its flips, and their BMP file
// written band by band: one row of cells at a time, composed from drawn tiles straight into the
// bytes that go to the file. No picture is ever held whole.
#pragma once

#include <cstdint>
#include <span>

#include "core/byte_sink.h"
#include "tiles/tile_cache.h"

namespace ripper::tiles {

struct Cell {
    std::int16_t tile = -1;  // index into Tiles16x16; outside the table: the cell stays black
    std::uint8_t flips = 0;  // FlipBits of the cell's Direction
};

class CellPicture {
public:
    virtual ~CellPicture() = default;
    virtual int Columns() const = 0;
    virtual int Rows() const = 0;
    // The cells of row `row`, Columns() of them, left to right.
    virtual void CellRow(int row, std::span<Cell> cells) const = 0;
};

// Writes the picture as a 24-bit BMP file (the bottom row first, as the format stores it)
// through sink, with tiles from cache (which must draw Bgr24). Each pixel is the pixel its cell's
// tile draws there, or black (zero bytes) where the tile draws nothing. False when the sink
// refused bytes; nothing more is written then.
bool WriteBmp(const CellPicture& picture, TileCache& cache, ByteSink& sink);

}  // namespace ripper::tiles
