/*
 * Draws 16x16 tiles once per flip into address space reserved for every tile and flip, and hands
 * out pointers to the kept copies. Find and FindRepeated end in Claim, which moves a tile's atomic
 * slot between unseen, seen once, drawing and a kept place. Because of this, only one thread draws
 * a kept tile while the others wait, or else draw their own copy. Current throws away every kept
 * tile and encodes the palette again when the tables' version moves. Drawing places the four 8x8
 * patterns of a tile by their combined flips, through a loop specialised on pixel size.
 */
#include "tiles/tile_cache.h"

#include <cstring>
#include <new>
#include <thread>

#include "platform/pages.h"

namespace ripper::tiles {

TileCache::TileCache(const levelart::LevelArt& art, PixelFormat format, PriorityFilter filter)
    : art_(art),
      format_(format),
      filter_(filter),
      bytes_(BytesPerPixel(format)),
      tileBytes_(static_cast<std::size_t>(16 * 16 * bytes_)) {
    // Room for kSlots tiles of tileBytes_ each. No mapping means a std::bad_alloc, so a
    // constructed cache always has its store.
    const platform::PageBlock block = platform::MapPages(kSlots * tileBytes_);
    if (block.mapping == nullptr) throw std::bad_alloc();
    mapping_ = block.mapping;
    mappingSize_ = block.mappingSize;
    store_ = block.data;
    // Settled now, so that threads that share the cache from here on only read the version.
    Current();
}

TileCache::~TileCache() { platform::UnmapPages(mapping_, mappingSize_); }

TileCache& TileCache::Current() {
    if (version_ == art_.Version()) return *this;
    version_ = art_.Version();
    for (int line = 0; line < levelart::kPalleteLines; ++line)
        for (int k = 0; k < levelart::kColorsPerLine; ++k)
            EncodePixel(art_.Pallete[line][k], line * levelart::kColorsPerLine + k, format_,
                        colors_[line][k]);
    // Setting each slot back to kUnseen is what drops every kept tile. Places then count again
    // from 0, so the pointers handed out before now see new drawings.
    for (std::atomic<std::int16_t>& slot : slots_) slot.store(kUnseen, std::memory_order_relaxed);
    // The places are used again from the first: their pages are in memory already.
    kept_.store(0, std::memory_order_relaxed);
    return *this;
}

TileCache::Tile TileCache::Claim(int tile, int flips, bool keepNow) {
    // A tile outside the table gives an empty Tile: no pixels and no drawHere.
    if (tile < 0 || tile >= levelart::kTiles16x16) return {};
    Current();
    // Each slot is tile * 4 + flips. For example, tile 5 with flips 3 uses slot 23.
    std::atomic<std::int16_t>& slot = slots_[tile * 4 + (flips & 3)];
    std::int16_t state = slot.load(std::memory_order_acquire);
    std::int16_t next;
    for (;;) {
        if (state >= 0)
            return {store_ + static_cast<std::size_t>(state) * tileBytes_, whole_[state] != 0};
        if (state == kDrawing) {
            // FindRepeated never waits: the caller draws the tile itself.
            if (!keepNow) return {nullptr, false, true};
            // Another thread is drawing it: a matter of a microsecond.
            std::this_thread::yield();
            state = slot.load(std::memory_order_acquire);
            continue;
        }
        // Without keepNow, the first request only marks the tile seen once; a later one, or any
        // Find, claims the drawing. A failed compare_exchange_weak reloads state, and the loop
        // looks at it again.
        next = state == kUnseen && !keepNow ? kSeenOnce : kDrawing;
        if (slot.compare_exchange_weak(state, next, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
            break;
    }
    if (next == kSeenOnce) return {nullptr, false, true};
    // A slot becomes kDrawing at most once per version, so each tile and flip takes at most one
    // place and kept_ stays below kSlots.
    const std::int16_t place = kept_.fetch_add(1, std::memory_order_relaxed);
    std::uint8_t* out = store_ + static_cast<std::size_t>(place) * tileBytes_;
    whole_[place] = Draw(art_.Tiles16x16[tile], flips & 3, out, 16 * bytes_);
    // whole_ and the pixels are written before this release store, so a thread that acquires the
    // place sees both.
    slot.store(place, std::memory_order_release);
    return {out, whole_[place] != 0};
}

// Precondition: the tile is inside the table. The colours used are the ones settled by the last
// Current; the version is not checked here.
void TileCache::DrawInto(int tile, int flips, std::uint8_t* first, std::ptrdiff_t stride) const {
    Draw(art_.Tiles16x16[tile], flips & 3, first, stride);
}

bool TileCache::Draw(const levelart::Tile16x16& tile, int flips, std::uint8_t* out,
                     std::ptrdiff_t stride) const {
    // bytes_ comes from BytesPerPixel, so it is 1 to 4, and the default case is 4.
    switch (bytes_) {
        case 1:
            return DrawAs<1>(tile, flips, out, stride);
        case 2:
            return DrawAs<2>(tile, flips, out, stride);
        case 3:
            return DrawAs<3>(tile, flips, out, stride);
        default:
            return DrawAs<4>(tile, flips, out, stride);
    }
}

// With the size of a pixel known to the compiler, each pixel is a move of fixed size.
template <int P>
bool TileCache::DrawAs(const levelart::Tile16x16& tile, int flips, std::uint8_t* out,
                       std::ptrdiff_t stride) const {
    bool whole = true;
    const int h = flips & 1, v = flips >> 1;
    for (int q = 0; q < 4; ++q) {
        const levelart::TileMapping& m = tile.Mappings[q];
        // Quarter q of an unflipped tile lies at (8 x column, 8 x row); the tile's flips move
        // it to the other side and mirror its pattern once more.
        const int X = (q % 2 == 0) == (h == 0) ? 0 : 8;
        const int Y = (q / 2 == 0) == (v == 0) ? 0 : 8;
        std::uint8_t* const corner = out + Y * stride + X * P;
        if (filter_ != PriorityFilter::All &&
            (m.Priority != 0) != (filter_ == PriorityFilter::High)) {
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    std::memcpy(corner + j * stride + i * P, colors_[0][0], P);
            continue;
        }
        // A pattern or palette line outside the tables leaves the quarter as zero bytes and makes
        // the tile not whole.
        if (m.Tile < 0 || m.Tile >= levelart::kTiles8x8 || m.Pallete >= levelart::kPalleteLines) {
            whole = false;
            for (int j = 0; j < 8; ++j) std::memset(corner + j * stride, 0, 8 * P);
            continue;
        }
        // A pattern flipped inside a tile that is flipped the same way ends up unflipped. For
        // example, Direction 1 inside flips 1 gives 0.
        const int patternFlips = FlipBits(m.Direction) ^ flips;
        const int hh = patternFlips & 1, vv = patternFlips >> 1;
        const auto& colors = colors_[m.Pallete];
        const std::uint8_t* source = art_.Tiles8x8[m.Tile].Pixels.data();
        for (int j = 0; j < 8; ++j, source += 8) {
            std::uint8_t* row = corner + (vv ? 7 - j : j) * stride;
            std::uint8_t any = 0;
            // With 16 colours per line, the OR of the eight indices stays below 16 only when every
            // one of them does.
            for (int i = 0; i < 8; ++i) any |= source[i];
            if (any < levelart::kColorsPerLine) {
                // Every index names a colour: no test per pixel.
                if (hh)
                    for (int i = 0; i < 8; ++i)
                        std::memcpy(row + (7 - i) * P, colors[source[i]], P);
                else
                    for (int i = 0; i < 8; ++i) std::memcpy(row + i * P, colors[source[i]], P);
                continue;
            }
            // At least one index is out of range: each such pixel is left as zero bytes, and the
            // tile is not whole.
            for (int i = 0; i < 8; ++i) {
                const std::uint8_t k = source[i];
                if (k < levelart::kColorsPerLine) {
                    std::memcpy(row + (hh ? 7 - i : i) * P, colors[k], P);
                } else {
                    whole = false;
                    std::memset(row + (hh ? 7 - i : i) * P, 0, P);
                }
            }
        }
    }
    return whole;
}

// Index8 writes the colour number, which Current passes as line * 16 + k. Rgb555 puts the low byte
// first. Both 24- and 32-bit formats write a fourth byte of 0, which the 4-byte colours_ entries
// have room for; drawing copies only the first P bytes.
void EncodePixel(const levelart::PalColor& c, int index, PixelFormat format, std::uint8_t* out) {
    switch (format) {
        case PixelFormat::Index8:
            out[0] = static_cast<std::uint8_t>(index);
            break;
        case PixelFormat::Rgb555: {
            const std::uint16_t word = color::ToRgb555(c);
            out[0] = static_cast<std::uint8_t>(word);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            break;
        }
        case PixelFormat::Bgr24:
        case PixelFormat::Bgra32:
            color::StoreBgr(out, c);
            out[3] = 0;
            break;
    }
}

}  // namespace ripper::tiles
