// The 16x16 tiles of a level's tables, each drawn once per flip in one pixel format and kept
// until the tables change, so that sheets and previews are made by copying rows. One cache can
// serve the threads that write the files of one rip side by side.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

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

// Writes colour c, whose colour number is index, as one pixel of the format.
void EncodePixel(const levelart::PalColor& c, int index, PixelFormat format, std::uint8_t* out);

// Which patterns of a 16x16 tile are drawn, by the priority bit of their mapping: the game draws
// the two kinds on separate planes. The quarters left out take colour 0 of palette line 0.
enum class PriorityFilter : std::uint8_t { All, Low, High };

// Flip bits of a cell: bit 0 mirrors left to right, bit 1 top to bottom.
inline int FlipBits(std::uint8_t Direction) {
    return (Direction == 1 || Direction == 3 ? 1 : 0) | (Direction == 2 || Direction == 3 ? 2 : 0);
}

// Threads may share a cache while the tables keep the version they had when it was made (or
// when it was last used alone): then nothing but the tiles' own slots changes, each claimed by
// one thread. When the version has moved, the next call must come from a thread on its own.
class TileCache {
public:
    TileCache(const levelart::LevelArt& art, PixelFormat format,
              PriorityFilter filter = PriorityFilter::All);
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    PixelFormat format() const { return format_; }
    const levelart::LevelArt& art() const { return art_; }
    PriorityFilter filter() const { return filter_; }

    struct Tile {
        // 16 rows of 16 pixels, top row first; nullptr for a tile outside the table, or for one
        // the caller is to draw itself (drawHere).
        const std::uint8_t* pixels = nullptr;
        // False when a mapping refers outside the tables (a pattern or palette line that does not
        // exist, a colour index above 15): what it would cover is left as zero bytes.
        // Quarters left out by the priority filter take colour 0 of line 0 and count as drawn.
        bool whole = false;
        // Not kept (yet): draw it with DrawInto where it goes.
        bool drawHere = false;
    };

    // 16x16 tile `tile` with the flip bits `flips`, drawn now and kept if it is not kept yet. The
    // tiles kept are dropped, and the palette encoded again, when the tables' version has moved.
    Tile Find(int tile, int flips) {
        // The tile kept already, without a call: this is done for every cell of every picture.
        if (const Tile kept = Kept(tile, flips); kept.pixels) return kept;
        return Claim(tile, flips, true);
    }

    // The same for a picture drawn once: a tile is kept from the second time it is asked for, so
    // that the tiles a picture shows once take no memory. The first time, and while another
    // thread is drawing it, the answer is drawHere.
    Tile FindRepeated(int tile, int flips) {
        if (const Tile kept = Kept(tile, flips); kept.pixels) return kept;
        return Claim(tile, flips, false);
    }

    // Draws tile `tile` (inside the table) with the flip bits `flips` as Find keeps it: its rows
    // from `first` on, each `stride` bytes after the one above.
    void DrawInto(int tile, int flips, std::uint8_t* first, std::ptrdiff_t stride) const;

    // The bytes colour `index` of palette line `line` has in this format.
    const std::uint8_t* Color(int line, int index) { return Current().colors_[line][index]; }

    static constexpr int kTileBytesMax = 16 * 16 * 4;

private:
    static constexpr int kSlots = levelart::kTiles16x16 * 4;  // one per tile and flips
    // A slot's state when it holds no kept tile; a kept tile's slot holds its place in store_.
    static constexpr std::int16_t kUnseen = -1;
    static constexpr std::int16_t kSeenOnce = -2;
    static constexpr std::int16_t kDrawing = -3;
    static_assert(kSlots <= 32767, "a kept tile's place must fit a slot");

    Tile Kept(int tile, int flips) const {
        if (version_ == art_.Version() && tile >= 0 && tile < levelart::kTiles16x16) {
            const std::int16_t place =
                slots_[tile * 4 + (flips & 3)].load(std::memory_order_acquire);
            if (place >= 0)
                return {store_ + static_cast<std::size_t>(place) * tileBytes_, whole_[place] != 0};
        }
        return {};
    }
    TileCache& Current();
    Tile Claim(int tile, int flips, bool keepNow);
    bool Draw(const levelart::Tile16x16& tile, int flips, std::uint8_t* out,
              std::ptrdiff_t stride) const;
    template <int P>
    bool DrawAs(const levelart::Tile16x16& tile, int flips, std::uint8_t* out,
                std::ptrdiff_t stride) const;

    const levelart::LevelArt& art_;
    PixelFormat format_;
    PriorityFilter filter_;
    int bytes_;
    std::size_t tileBytes_;
    std::uint64_t version_ = 0;  // the tables' version the kept tiles were drawn from
    std::uint8_t colors_[levelart::kPalleteLines][levelart::kColorsPerLine][4] = {};
    std::array<std::atomic<std::int16_t>, kSlots> slots_;
    std::atomic<std::int16_t> kept_{0};  // tiles kept: the next free place in store_
    // Room for every tile and flip, taken from the system as address space: memory is used only
    // where tiles are kept, and a tile's bytes are drawn once, never cleared first. Pointers
    // handed out stay valid until the tables change.
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    std::uint8_t* store_ = nullptr;
    std::array<std::uint8_t, kSlots> whole_{};  // per place, 1 when every pixel was drawn
};

}  // namespace ripper::tiles
