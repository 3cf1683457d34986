// The level as the game shows it, as one picture: over the backdrop colour, the background's
// low-priority patterns, the foreground's low, the background's high, then the foreground's
// high, cell for cell; colour 0 of a pattern lets what lies under it show. The background is
// repeated across the foreground's width. Rows from the water level down take the underwater
// palette. Made band by band like the planes' pictures, however large.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "levelart/decoders.h"
#include "levelart/level_layout.h"
#include "tiles/level_picture.h"
#include "tiles/picture.h"
#include "tiles/tile_cache.h"

namespace ripper::tiles {

struct ComposedLevel {
    // Both planes as the layout holds them (trimmed or not); either may be empty.
    const levelart::LayoutPlane* foreground = nullptr;
    const levelart::LayoutPlane* background = nullptr;
    levelart::LoadAs kind = levelart::LoadAs::Sonic2;
    int backdrop = 0;  // the backdrop's colour: palette line x 16 + colour
    // Rows of the level from water->level on are drawn in water->pallete; none: no water.
    std::optional<levelart::Water> water;
};

class ComposedPicture : public Picture {
public:
    // Pixels in `format`: Index8 keeps the game's colour numbers, the underwater ones from 64 on
    // (see SecondPalette). Takes the art's 16x16 tiles through tile stores of its own.
    ComposedPicture(const levelart::LevelArt& art, const ComposedLevel& level, PixelFormat format);

    // The foreground's width (the background's when the foreground is empty), and the taller
    // plane's height.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int Width() const override { return columns_ * 16; }
    int Height() const override { return rows_ * 16; }
    int BandHeight() const override { return 16; }
    PixelFormat Format() const override { return format_; }
    void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const override;
    // The underwater colours when an Index8 picture shows water: its indices 64 to 127.
    const levelart::PalleteTable* SecondPalette() const override;
    bool ShowsLevel() const override { return true; }

    // A part scaled by num / den, nearest neighbour, as CellPicture::DrawScaled: only the cells
    // the part shows are composed.
    void DrawScaled(int left, int top, int width, int height, int num, int den, std::uint8_t* first,
                    std::ptrdiff_t stride) const;

private:
    // Cell row `row`, cells [c0, c1), as 16 rows of colour numbers (0 to 63) from `out` on.
    void ComposeCells(int row, int c0, int c1, std::uint8_t* out, std::ptrdiff_t stride) const;
    // Picture row y of colour numbers, `count` of them, in the output format.
    void Encode(int y, const std::uint8_t* indices, int count, std::uint8_t* out) const;
    bool UnderWater(std::int64_t y) const { return level_.water && y >= level_.water->level; }

    ComposedLevel level_;
    PixelFormat format_;
    mutable TileCache low_, high_;
    LevelPicture foreground_, background_;  // the planes' cells
    int cellsPerTile_;
    int columns_ = 0, rows_ = 0;
    std::uint8_t colors_[2][64][4] = {};  // dry and underwater, in the format
    // Per priority, tile and flips: what its pixels are, found once per version of the tables
    // (0 not yet known), so that a layer's clear tiles cost nothing and its opaque ones a copy.
    enum Coverage : std::uint8_t { kUnknown, kClear, kOpaque, kMixed };
    Coverage CoverageOf(int layer, int slot, const std::uint8_t* pixels) const;
    mutable std::vector<std::uint8_t> coverage_;
    mutable std::uint64_t coverageVersion_ = 0;
    mutable std::vector<Cell> fgCells_, bgCells_;
    mutable std::vector<std::uint8_t> indices_;
};

}  // namespace ripper::tiles
