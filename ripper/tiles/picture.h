// Pictures made band by band: a few rows at a time, in one pixel format, for writers that stream
// them into files. No picture is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tiles/tile_cache.h"

namespace ripper::tiles {

class Picture {
public:
    virtual ~Picture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;  // a whole number of bands
    virtual int BandHeight() const = 0;
    virtual PixelFormat Format() const = 0;
    // Writes band `band` (picture rows band x BandHeight() on, top row first) with its first
    // row at `first` and each next row `stride` bytes on (negative for a file stored bottom-up).
    virtual void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const = 0;
    // An Index8 picture whose indices run past the tables' 64 colours: the colours of indices
    // 64 to 127. None for the others.
    virtual const levelart::PalleteTable* SecondPalette() const { return nullptr; }
    // Whether its rows repeat the same steps between colour numbers (one drawing in every palette
    // line, squares of each colour), so that a PNG file stores them smaller as steps.
    virtual bool RepeatsSteps() const { return false; }
    // Whether it shows a level, whose art repeats down its rows as much as along them: once its
    // rows are too long for the deflater to reach back over a few of them, a PNG file stores
    // them smaller as differences from the row above or the byte on the left, chosen row by row.
    virtual bool ShowsLevel() const { return false; }
};

struct Cell {
    std::int16_t tile = -1;  // index into Tiles16x16; outside the table: the cell stays black
    std::uint8_t flips = 0;  // FlipBits of the cell's Direction
    bool blank = false;      // a place with no tile: colour 0 of palette line 0
};

// A picture of 16x16 cells, each one 16x16 tile with its flips, drawn from a tile cache (which
// sets the format). A pixel a tile draws nothing on stays zero bytes.
class CellPicture : public Picture {
public:
    explicit CellPicture(TileCache& cache) : cache_(cache) {}
    TileCache& cache() const { return cache_; }

    virtual int Columns() const = 0;
    virtual int Rows() const = 0;
    // The cells of row `row`, Columns() of them, left to right.
    virtual void CellRow(int row, std::span<Cell> cells) const = 0;

    int Width() const override { return Columns() * 16; }
    int Height() const override { return Rows() * 16; }
    int BandHeight() const override { return 16; }
    PixelFormat Format() const override { return cache_.format(); }
    void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const override;

    // A part of the picture scaled by num / den, nearest neighbour, for a window that shows it:
    // pixel (x, y) of the part is the picture's pixel ((left + x) * den / num, (top + y) * den /
    // num), a place past the picture's edge zero bytes; left and top are not negative. Only the
    // cells the part shows are drawn, so a part costs what it shows however large the picture.
    void DrawScaled(int left, int top, int width, int height, int num, int den, std::uint8_t* first,
                    std::ptrdiff_t stride) const;

private:
    TileCache& cache_;
    mutable std::vector<Cell> cells_;
    mutable std::vector<const std::uint8_t*> sources_;  // a band's cells' pixels, kept for reuse
    mutable std::vector<std::size_t> steps_;
};

}  // namespace ripper::tiles
