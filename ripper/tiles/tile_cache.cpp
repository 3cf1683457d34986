#include "tiles/tile_cache.h"

#include <cstring>

namespace ripper::tiles {

namespace {

void Encode(const levelart::PalColor& c, int line, int index, PixelFormat format,
            std::uint8_t* out) {
    switch (format) {
        case PixelFormat::Index8:
            out[0] = static_cast<std::uint8_t>(line * levelart::kColorsPerLine + index);
            break;
        case PixelFormat::Rgb555: {
            const unsigned word = (c.R & 0xF8u) * 128 + (c.G & 0xF8u) * 4 + (c.B & 0xF8u) / 8;
            out[0] = static_cast<std::uint8_t>(word);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            break;
        }
        case PixelFormat::Bgr24:
        case PixelFormat::Bgra32:
            out[0] = c.B;
            out[1] = c.G;
            out[2] = c.R;
            out[3] = 0;
            break;
    }
}

}  // namespace

TileCache::TileCache(const levelart::LevelArt& art, PixelFormat format, PriorityFilter filter)
    : art_(art), format_(format), filter_(filter), bytes_(BytesPerPixel(format)) {}

TileCache& TileCache::Current() {
    if (version_ == art_.Version()) return *this;
    version_ = art_.Version();
    for (int line = 0; line < levelart::kPalleteLines; ++line)
        for (int k = 0; k < levelart::kColorsPerLine; ++k)
            Encode(art_.Pallete[line][k], line, k, format_, colors_[line][k]);
    slots_.fill(kUnseen);
    pixels_.clear();
    whole_.clear();
    // Room for every tile and flip: pointers handed out stay valid, and pages are only touched
    // as tiles are drawn.
    pixels_.reserve(slots_.size() * 16 * 16 * static_cast<std::size_t>(bytes_));
    return *this;
}

TileCache::Tile TileCache::DrawNow(int tile, int flips) {
    if (tile < 0 || tile >= levelart::kTiles16x16) return {};
    Current();
    std::int16_t& slot = slots_[tile * 4 + (flips & 3)];
    const std::size_t size = static_cast<std::size_t>(16 * 16 * bytes_);
    if (slot == kUnseen) {
        slot = static_cast<std::int16_t>(whole_.size());
        pixels_.resize(pixels_.size() + size);
        bool whole = true;
        Draw(art_.Tiles16x16[tile], flips & 3, pixels_.data() + pixels_.size() - size, whole);
        whole_.push_back(whole);
    }
    return {pixels_.data() + static_cast<std::size_t>(slot) * size, whole_[slot] != 0};
}

void TileCache::Draw(const levelart::Tile16x16& tile, int flips, std::uint8_t* out,
                     bool& whole) const {
    switch (bytes_) {
        case 1:
            return DrawAs<1>(tile, flips, out, whole);
        case 2:
            return DrawAs<2>(tile, flips, out, whole);
        case 3:
            return DrawAs<3>(tile, flips, out, whole);
        default:
            return DrawAs<4>(tile, flips, out, whole);
    }
}

// With the size of a pixel known to the compiler, each pixel is a move of fixed size.
template <int P>
void TileCache::DrawAs(const levelart::Tile16x16& tile, int flips, std::uint8_t* out,
                       bool& whole) const {
    const int h = flips & 1, v = flips >> 1;
    for (int q = 0; q < 4; ++q) {
        const levelart::TileMapping& m = tile.Mappings[q];
        // Quarter q of an unflipped tile lies at (8 x column, 8 x row); the tile's flips move
        // it to the other side and mirror its pattern once more.
        const int X = (q % 2 == 0) == (h == 0) ? 0 : 8;
        const int Y = (q / 2 == 0) == (v == 0) ? 0 : 8;
        if (filter_ != PriorityFilter::All &&
            (m.Priority != 0) != (filter_ == PriorityFilter::High)) {
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    std::memcpy(out + ((Y + j) * 16 + X + i) * P, colors_[0][0], P);
            continue;
        }
        if (m.Tile < 0 || m.Tile >= levelart::kTiles8x8 || m.Pallete >= levelart::kPalleteLines) {
            whole = false;
            for (int j = 0; j < 8; ++j) std::memset(out + ((Y + j) * 16 + X) * P, 0, 8 * P);
            continue;
        }
        const int patternFlips = FlipBits(m.Direction) ^ flips;
        const int hh = patternFlips & 1, vv = patternFlips >> 1;
        const auto& colors = colors_[m.Pallete];
        const std::uint8_t* source = art_.Tiles8x8[m.Tile].Pixels.data();
        for (int j = 0; j < 8; ++j, source += 8) {
            std::uint8_t* row = out + ((Y + (vv ? 7 - j : j)) * 16 + X) * P;
            std::uint8_t any = 0;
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
}

}  // namespace ripper::tiles
