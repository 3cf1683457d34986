// The 16x16 tiles of a level's tables, each drawn once per flip in one pixel format and kept
// until the tables change, so that sheets and previews are made by copying rows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "levelart/tables.h"

namespace ripper::tiles {

enum class PixelFormat : std::uint8_t {
    Index8,  // one byte: palette line x 16 + colour index, the game's own colour number
    Rgb555,  // two bytes, little-endian, as a 16-bit bitmap stores a colour (bit 15 clear)
    Bgr24,   // blue, green, red
    Bgra32,  // blue, green, red, alpha 0
};

constexpr int BytesPerPixel(PixelFormat format) {
    return format == PixelFormat::Index8   ? 1
           : format == PixelFormat::Rgb555 ? 2
           : format == PixelFormat::Bgr24  ? 3
                                           : 4;
}

// Which patterns of a 16x16 tile are drawn, by the priority bit of their mapping: the game draws
// the two kinds on separate planes. The quarters left out take colour 0 of palette line 0.
enum class PriorityFilter : std::uint8_t { All, Low, High };

// Flip bits of a cell: bit 0 mirrors left to right, bit 1 top to bottom.
inline int FlipBits(std::uint8_t Direction) {
    return (Direction == 1 || Direction == 3 ? 1 : 0) | (Direction == 2 || Direction == 3 ? 2 : 0);
}

class TileCache {
public:
    TileCache(const levelart::LevelArt& art, PixelFormat format,
              PriorityFilter filter = PriorityFilter::All);

    PixelFormat format() const { return format_; }
    const levelart::LevelArt& art() const { return art_; }
    PriorityFilter filter() const { return filter_; }

    struct Tile {
        // 16 rows of 16 pixels, top row first; nullptr for a tile outside the table.
        const std::uint8_t* pixels = nullptr;
        // False when a mapping refers outside the tables (a pattern or palette line that does not
        // exist, a colour index above 15): what it would cover is left as zero bytes.
        // Quarters left out by the priority filter take colour 0 of line 0 and count as drawn.
        bool whole = false;
    };

    // 16x16 tile `tile` with the flip bits `flips`, drawn now if it is not kept yet. The tiles
    // kept are dropped, and the palette encoded again, when the tables' version has moved.
    Tile Find(int tile, int flips) {
        // The tile kept already, without a call: this is done for every cell of every picture.
        if (version_ == art_.Version() && tile >= 0 && tile < levelart::kTiles16x16) {
            const std::int16_t slot = slots_[tile * 4 + (flips & 3)];
            if (slot != kUnseen)
                return {pixels_.data() + static_cast<std::size_t>(slot) * 256 * bytes_,
                        whole_[slot] != 0};
        }
        return DrawNow(tile, flips);
    }

    // The bytes colour `index` of palette line `line` has in this format.
    const std::uint8_t* Color(int line, int index) { return Current().colors_[line][index]; }

    static constexpr int kTileBytesMax = 16 * 16 * 4;

private:
    TileCache& Current();
    Tile DrawNow(int tile, int flips);
    void Draw(const levelart::Tile16x16& tile, int flips, std::uint8_t* out, bool& whole) const;
    template <int P>
    void DrawAs(const levelart::Tile16x16& tile, int flips, std::uint8_t* out, bool& whole) const;

    const levelart::LevelArt& art_;
    PixelFormat format_;
    PriorityFilter filter_;
    int bytes_;
    std::uint64_t version_ = 0;  // the tables' version the kept tiles were drawn from
    std::uint8_t colors_[levelart::kPalleteLines][levelart::kColorsPerLine][4] = {};
    static constexpr std::int16_t kUnseen = -1;
    std::array<std::int16_t, levelart::kTiles16x16 * 4> slots_;  // per (tile, flips)
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> whole_;  // per slot, 1 when every pixel was drawn
};

}  // namespace ripper::tiles
