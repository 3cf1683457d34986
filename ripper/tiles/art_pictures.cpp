/*
 * Builds pictures of a level's art, and exports its palette as text or bytes. The sheet and tile
 * pictures answer CellRow, giving each 16-pixel cell a 16x16 tile number and its flips, and the
 * TileCache behind them renders those cells. The pattern and palette pictures fill their pixel
 * bands directly with colours from the cache, in the cache's pixel format. GimpPalette and
 * TablePaletteWords read only the palette table.
 */
#include "tiles/art_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/utf8.h"

namespace ripper::tiles {

namespace {

// Copies one pixel of bytes bytes into count consecutive pixels.
void Fill(std::uint8_t* target, const std::uint8_t* colour, int count, int bytes) {
    for (int i = 0; i < count; ++i) std::memcpy(target + i * bytes, colour, bytes);
}

}  // namespace

// cellsPerTile_ is the number of 16-pixel cells along one side of a tile: 1, 8 (128/16) or 16
// (256/16). Columns are clamped to at least 1, and the count to the table's size.
CompleteSheetPicture::CompleteSheetPicture(TileCache& tiles, TileSize size, int columns, int count)
    : CellPicture(tiles),
      size_(size),
      columns_(columns < 1 ? 1 : columns),
      cellsPerTile_(size == TileSize::Tiles16x16     ? 1
                    : size == TileSize::Tiles128x128 ? 8
                                                     : 16),
      count_(std::clamp(
          count, 0, size == TileSize::Tiles16x16 ? levelart::kTiles16x16 : levelart::kLargeTiles)) {
}

// With 128x128 tiles and 4 columns, row 9 and column 13 give r = 1, tile = 9/8*4 + 13/8 = 5 and c
// = 5.
void CompleteSheetPicture::CellRow(int row, std::span<Cell> cells) const {
    const levelart::LevelArt& art = cache().art();
    const int r = row % cellsPerTile_;
    for (int column = 0; column < Columns(); ++column) {
        const int tile = row / cellsPerTile_ * columns_ + column / cellsPerTile_;
        const int c = column % cellsPerTile_;
        Cell& cell = cells[column];
        if (tile >= count_) {
            // A place past the last tile gets tile -1; WriteBmp writes zeros for a cell whose
            // cache tile has no pixels.
            cell = {-1, 0, true};
        } else if (size_ == TileSize::Tiles16x16) {
            cell = {static_cast<std::int16_t>(tile), 0, false};
        } else {
            const levelart::ChunkEntry& e = size_ == TileSize::Tiles128x128
                                                ? art.Tiles128x128[tile].at(c, r)
                                                : art.Tiles256x256[tile].at(c, r);
            // A large tile's cells keep their own flips, converted from the chunk's Direction by
            // FlipBits.
            cell = {e.Tile, static_cast<std::uint8_t>(FlipBits(e.Direction)), false};
        }
    }
}

TilePicture::TilePicture(TileCache& tiles, TileSize size, int tile)
    : CellPicture(tiles),
      size_(size),
      tile_(tile),
      cellsPerTile_(size == TileSize::Tiles16x16     ? 1
                    : size == TileSize::Tiles128x128 ? 8
                                                     : 16) {}

// row is a cell row within the single tile, from 0 to cellsPerTile_ - 1.
void TilePicture::CellRow(int row, std::span<Cell> cells) const {
    const int count = size_ == TileSize::Tiles16x16 ? levelart::kTiles16x16 : levelart::kLargeTiles;
    // An out-of-range tile fills the row with default cells rather than indexing the table.
    if (tile_ < 0 || tile_ >= count) {
        std::fill(cells.begin(), cells.end(), Cell{});
        return;
    }
    if (size_ == TileSize::Tiles16x16) {
        cells[0] = {static_cast<std::int16_t>(tile_), 0, false};
        return;
    }
    const levelart::LevelArt& art = cache().art();
    for (int c = 0; c < cellsPerTile_; ++c) {
        const levelart::ChunkEntry& e = size_ == TileSize::Tiles128x128
                                            ? art.Tiles128x128[tile_].at(c, row)
                                            : art.Tiles256x256[tile_].at(c, row);
        cells[c] = {e.Tile, static_cast<std::uint8_t>(FlipBits(e.Direction)), false};
    }
}

void PatternPicture::Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const {
    const levelart::LevelArt& art = tiles_.art();
    const int line = band / kRowsPerLine, P = BytesPerPixel(tiles_.format());
    const std::uint8_t zero[4] = {};
    for (int y = 0; y < 8; ++y, first += stride)
        for (int n = 0; n < 32; ++n) {
            const levelart::Tile8x8& pattern = art.Tiles8x8[band % kRowsPerLine * 32 + n];
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t k = pattern.at(x, y);
                // A pattern index beyond the line's colours writes zero bytes instead of reading
                // past the line.
                std::memcpy(first + (n * 8 + x) * P,
                            k < levelart::kColorsPerLine ? tiles_.Color(line, k) : zero, P);
            }
        }
}

// Each band is one palette line: 16 squares of 16 x 16 pixels, one colour index per square.
void PalettePicture::Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const {
    const int P = BytesPerPixel(tiles_.format());
    for (int y = 0; y < 16; ++y, first += stride)
        for (int k = 0; k < 16; ++k) Fill(first + k * 16 * P, tiles_.Color(band, k), 16, P);
}

std::string GimpPalette(const levelart::PalleteTable& pallete, const std::string& name) {
    // The name is one line of UTF-8 to GIMP: a line break in it would start lines of its own.
    std::string text = "GIMP Palette\nName: " + CleanUtf8(name, ' ') + "\nColumns: 16\n#\n";
    // Each entry is at most three numbers of three digits, two small indexes and fixed text, well
    // under 64 bytes.
    char entry[64];
    for (int line = 0; line < levelart::kPalleteLines; ++line)
        for (int k = 0; k < levelart::kColorsPerLine; ++k) {
            const levelart::PalColor& c = pallete[line][k];
            std::snprintf(entry, sizeof entry, "%3d %3d %3d\tLine %d colour %d\n", c.R, c.G, c.B,
                          line, k);
            text += entry;
        }
    return text;
}

std::vector<std::uint8_t> TablePaletteWords(const levelart::PalleteTable& pallete) {
    std::vector<std::uint8_t> words;
    // Rounds an 8-bit channel to the nearest of 16 steps: 255 gives 263/17 = 15, 128 gives 136/17
    // = 8, and 0 gives 0.
    const auto step = [](std::uint8_t v) { return static_cast<unsigned>((v + 8) / 17); };
    for (const auto& line : pallete)
        for (const levelart::PalColor& c : line) {
            // The high byte comes first and holds blue alone; the low byte holds green in its
            // upper nibble and red in its lower nibble.
            words.push_back(static_cast<std::uint8_t>(step(c.B)));
            words.push_back(static_cast<std::uint8_t>(step(c.G) << 4 | step(c.R)));
        }
    return words;
}

}  // namespace ripper::tiles
