// Pictures of a level's art beside the sheets: every tile of a table in one picture, the 8x8
// patterns in each palette line, and the palette itself; and the palette as the text and bytes
// other tools keep palettes in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "levelart/tables.h"
#include "tiles/picture.h"

namespace ripper::tiles {

enum class TileSize { Tiles16x16, Tiles128x128, Tiles256x256 };

// The first `count` tiles of a table (by default all: 1024 16x16 tiles, 256 of the larger ones)
// laid out `columns` to a row, left to right, then top to bottom; the places after the last tile
// are blank (colour 0 of line 0). The 16x16 tiles are drawn unmirrored, the cells of the larger
// ones with their own flips.
class CompleteSheetPicture : public CellPicture {
public:
    CompleteSheetPicture(TileCache& tiles, TileSize size, int columns,
                         int count = levelart::kTiles16x16);
    int Columns() const override { return columns_ * cellsPerTile_; }
    int Rows() const override { return (count_ + columns_ - 1) / columns_ * cellsPerTile_; }
    void CellRow(int row, std::span<Cell> cells) const override;

private:
    TileSize size_;
    int columns_;
    int cellsPerTile_;
    int count_;
};

// One tile of a table on its own, as the previews draw it: a 16x16 tile unmirrored, a large tile
// with its cells' flips (16 x 16, 128 x 128 or 256 x 256 pixels). A tile outside its table
// leaves every pixel zero.
class TilePicture : public CellPicture {
public:
    TilePicture(TileCache& tiles, TileSize size, int tile);
    int Columns() const override { return cellsPerTile_; }
    int Rows() const override { return cellsPerTile_; }
    void CellRow(int row, std::span<Cell> cells) const override;

private:
    TileSize size_;
    int tile_;
    int cellsPerTile_;
};

// The 2048 8x8 patterns, 32 to a row, once in each palette line: four blocks of 256 x 512
// pixels, line 0 at the top (256 x 2048 in all).
class PatternPicture : public Picture {
public:
    explicit PatternPicture(TileCache& tiles) : tiles_(tiles) {}
    int Width() const override { return 256; }
    static constexpr int kRowsPerLine = levelart::kTiles8x8 / 32;
    int Height() const override { return kRowsPerLine * 8 * levelart::kPalleteLines; }
    int BandHeight() const override { return 8; }
    PixelFormat Format() const override { return tiles_.format(); }
    void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const override;
    bool RepeatsSteps() const override { return true; }

private:
    TileCache& tiles_;
};

// The 64 colours as 16 x 16-pixel squares, a row per palette line (256 x 64).
class PalettePicture : public Picture {
public:
    explicit PalettePicture(TileCache& tiles) : tiles_(tiles) {}
    int Width() const override { return 256; }
    int Height() const override { return 64; }
    int BandHeight() const override { return 16; }
    PixelFormat Format() const override { return tiles_.format(); }
    void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const override;
    bool RepeatsSteps() const override { return true; }

private:
    TileCache& tiles_;
};

// The palette as a GIMP palette file: the 64 colours, each named by its line and index; the
// name on its "Name:" line as one line of UTF-8.
std::string GimpPalette(const levelart::PalleteTable& pallete, const std::string& name);

// The palette table made again into the 64 16-bit colour words a save state holds, high byte
// first: blue in bits 11-8, green in 7-4, red in 3-0, each the nearest 4-bit step of the colour
// (the colours as they stand now, set colours included; the state's own bytes are
// levelart::StatePalleteWords).
std::vector<std::uint8_t> TablePaletteWords(const levelart::PalleteTable& pallete);

}  // namespace ripper::tiles
