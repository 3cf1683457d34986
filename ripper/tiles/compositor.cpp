#include "tiles/compositor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "tiles/literal_drawing.h"

namespace ripper::tiles {

namespace {

using levelart::ChunkEntry;
using levelart::LevelArt;
using levelart::Tile16x16;

// The bitmap's pixel buffer, and every palette colour as the bytes SetPixel stores for it at
// full level with alpha 0, so that whole rows can be written without a call per pixel.
struct Canvas {
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;  // 0: the bitmap holds no image, nothing is drawn
    std::uint8_t colors[levelart::kPalleteLines][levelart::kColorsPerLine][4] = {};

    Canvas(raster::cBitMap& bitmap, const LevelArt& art) {
        if (!bitmap.HasImage()) return;
        bits = bitmap.Bits().data();
        stride = bitmap.Stride();
        width = bitmap.Width();
        height = bitmap.Height();
        bytesPerPixel = bitmap.bmi().bmiHeader.biBitCount / 8;
        for (int line = 0; line < levelart::kPalleteLines; ++line)
            for (int k = 0; k < levelart::kColorsPerLine; ++k)
                Encode(art.Pallete[line][k], colors[line][k]);
    }

    // The bytes SetPixel stores for a colour at full level, alpha 0.
    void Encode(const levelart::PalColor& c, std::uint8_t* out) const {
        if (bytesPerPixel == 2) {
            const unsigned word = (c.R & 0xF8u) * 128 + (c.G & 0xF8u) * 4 + (c.B & 0xF8u) / 8;
            out[0] = static_cast<std::uint8_t>(word);
            out[1] = static_cast<std::uint8_t>(word >> 8);
        } else {
            out[0] = c.B;
            out[1] = c.G;
            out[2] = c.R;
            if (bytesPerPixel == 4) out[3] = 0;
        }
    }

    std::uint8_t* Pixel(int x, int y) const {
        return bits + static_cast<std::size_t>(height - 1 - y) * stride +
               static_cast<std::size_t>(x) * bytesPerPixel;
    }
    bool Holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // True when a size x size square at (x, y) has no pixel on the bitmap.
    bool Misses(int x, int y, int size) const {
        return x >= width || y >= height || x + size <= 0 || y + size <= 0;
    }
};

// Pixel by pixel, for patterns drawn on their own and tiles that refer outside the tables.
auto OntoCanvas(const LevelArt& art, const Canvas& canvas) {
    return LiteralDrawing(art, [&canvas](int px, int py, const levelart::PalColor& c) {
        if (canvas.Holds(px, py)) canvas.Encode(c, canvas.Pixel(px, py));
    });
}

// Draws a 16x16 tile into a buffer of 16 x 16 pixels of the bitmap's format, rows top-down.
// False when the tile refers outside the tables; such a tile is drawn pixel by pixel instead.
template <int P>
bool Render(const Canvas& canvas, const LevelArt& art, const Tile16x16& tile,
            std::uint8_t Direction, std::uint8_t* pixels) {
    const int h = FlipsHorizontally(Direction), v = FlipsVertically(Direction);
    for (int q = 0; q < 4; ++q) {
        const levelart::TileMapping& m = tile.Mappings[q];
        if (m.Tile < 0 || m.Tile >= levelart::kTiles8x8 || m.Pallete >= levelart::kPalleteLines)
            return false;
        const int X = q % 2 == 0 ? 8 * h : 8 - 8 * h;
        const int Y = q / 2 == 0 ? 8 * v : 8 - 8 * v;
        const int hh = (FlipsHorizontally(m.Direction) + h) % 2;
        const int vv = (FlipsVertically(m.Direction) + v) % 2;
        const auto& colors = canvas.colors[m.Pallete];
        const std::uint8_t* source = art.Tiles8x8[m.Tile].Pixels.data();
        for (int j = 0; j < 8; ++j, source += 8) {
            std::uint8_t* row = pixels + ((Y + (vv ? 7 - j : j)) * 16 + X) * P;
            std::uint8_t mask = 0;
            for (int i = 0; i < 8; ++i) mask |= source[i];
            if (mask >= levelart::kColorsPerLine) return false;
            if (hh) {
                for (int i = 0; i < 8; ++i) std::memcpy(row + (7 - i) * P, colors[source[i]], P);
            } else {
                for (int i = 0; i < 8; ++i) std::memcpy(row + i * P, colors[source[i]], P);
            }
        }
    }
    return true;
}

// Copies the rows and columns of a rendered tile that fall on the bitmap.
template <int P>
void Put(const Canvas& canvas, const std::uint8_t* pixels, int x, int y) {
    const int x0 = std::max(x, 0), x1 = std::min(x + 16, canvas.width);
    const int y0 = std::max(y, 0), y1 = std::min(y + 16, canvas.height);
    if (x0 >= x1 || y0 >= y1) return;
    // Rows are stored bottom-up: each picture row down is one stride back in the buffer.
    std::uint8_t* target = canvas.Pixel(x0, y0);
    const std::uint8_t* source = pixels + ((y0 - y) * 16 + (x0 - x)) * P;
    if (x1 - x0 == 16) {
        for (int py = y0; py < y1; ++py, target -= canvas.stride, source += 16 * P)
            std::memcpy(target, source, 16 * P);
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * P;
    for (int py = y0; py < y1; ++py, target -= canvas.stride, source += 16 * P)
        std::memcpy(target, source, bytes);
}

template <int P>
void PutTile16x16Fast(const Canvas& canvas, const LevelArt& art, int Tile, int x, int y,
                      std::uint8_t Direction) {
    const Tile16x16& tile = art.Tiles16x16[Tile];
    std::uint8_t pixels[16 * 16 * P];
    if (Render<P>(canvas, art, tile, Direction, pixels))
        Put<P>(canvas, pixels, x, y);
    else
        OntoCanvas(art, canvas).Tile16x16(Tile, x, y, Direction);
}

}  // namespace

// Every (16x16 tile, flips) drawn so far, rendered once in the bitmap's format.
struct Compositor::RenderCache {
    static constexpr int kKeys = levelart::kTiles16x16 * 4;
    static constexpr std::int16_t kUnseen = -1;
    static constexpr std::int16_t kNotDrawable = -2;

    explicit RenderCache(int bytes) : bytesPerPixel(bytes) {
        slotOf.fill(kUnseen);
        pixels.reserve(static_cast<std::size_t>(kKeys) * 16 * 16 * bytes);
    }

    // The rendered pixels of a tile, or nullptr when it must be drawn pixel by pixel.
    template <int P>
    const std::uint8_t* Find(const Canvas& canvas, const LevelArt& art, int Tile, int flips) {
        std::int16_t& slot = slotOf[Tile * 4 + flips];
        if (slot == kUnseen) {
            const std::size_t at = pixels.size();
            pixels.resize(at + 16 * 16 * P);
            if (Render<P>(canvas, art, art.Tiles16x16[Tile], static_cast<std::uint8_t>(flips),
                          pixels.data() + at)) {
                slot = static_cast<std::int16_t>(at / (16 * 16 * P));
            } else {
                pixels.resize(at);
                slot = kNotDrawable;
            }
        }
        return slot < 0 ? nullptr : pixels.data() + static_cast<std::size_t>(slot) * 16 * 16 * P;
    }

    int bytesPerPixel;
    std::array<std::int16_t, kKeys> slotOf;
    std::vector<std::uint8_t> pixels;
};

namespace {

// A large tile: each different (16x16 tile, flips) is rendered once and copied into every cell
// that shows it.
template <int P, int N>
void PutLargeTile(const Canvas& canvas, const LevelArt& art, const levelart::LargeTile<N>& large,
                  int x, int y, Compositor::RenderCache& cache) {
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            const ChunkEntry& e = large.at(c, r);
            const int cellX = x + 16 * c, cellY = y + 16 * r;
            if (e.Tile < 0 || e.Tile >= levelart::kTiles16x16 || canvas.Misses(cellX, cellY, 16))
                continue;
            const int flips = FlipsHorizontally(e.Direction) | FlipsVertically(e.Direction) << 1;
            if (const std::uint8_t* pixels = cache.Find<P>(canvas, art, e.Tile, flips))
                Put<P>(canvas, pixels, cellX, cellY);
            else
                OntoCanvas(art, canvas).Tile16x16(e.Tile, cellX, cellY, e.Direction);
        }
    }
}

template <int N>
void WriteLarge(raster::cBitMap& bitmap, const LevelArt& art, const levelart::LargeTile<N>& large,
                int x, int y, std::unique_ptr<Compositor::RenderCache>* kept) {
    const Canvas canvas(bitmap, art);
    if (canvas.bytesPerPixel == 0 || canvas.Misses(x, y, 16 * N)) return;
    std::unique_ptr<Compositor::RenderCache> local;
    std::unique_ptr<Compositor::RenderCache>& cache = kept ? *kept : local;
    if (!cache || cache->bytesPerPixel != canvas.bytesPerPixel)
        cache = std::make_unique<Compositor::RenderCache>(canvas.bytesPerPixel);
    switch (canvas.bytesPerPixel) {
        case 2: PutLargeTile<2>(canvas, art, large, x, y, *cache); break;
        case 3: PutLargeTile<3>(canvas, art, large, x, y, *cache); break;
        case 4: PutLargeTile<4>(canvas, art, large, x, y, *cache); break;
        default: break;
    }
}

}  // namespace

Compositor::Compositor(const LevelArt& art) : art_(art) {}

Compositor::~Compositor() = default;

Compositor::CacheScope::CacheScope(const Compositor& compositor) : compositor_(compositor) {
    compositor_.scoped_ = true;
}

Compositor::CacheScope::~CacheScope() {
    compositor_.scoped_ = false;
    compositor_.cache_.reset();
}

void Compositor::WriteTile8x8(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                              std::int16_t y, std::uint8_t tilpallete, std::uint8_t Direction,
                              std::uint8_t addhflip, std::uint8_t addvflip) const {
    const Canvas canvas(bmptodraw, art_);
    if (canvas.bytesPerPixel == 0) return;
    OntoCanvas(art_, canvas).Tile8x8(Tile, x, y, tilpallete, Direction, addhflip, addvflip);
}

void Compositor::WriteTile16x16(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                                std::int16_t y, std::uint8_t Direction) const {
    if (Tile < 0 || Tile >= levelart::kTiles16x16) return;
    const Canvas canvas(bmptodraw, art_);
    if (canvas.bytesPerPixel == 0 || canvas.Misses(x, y, 16)) return;
    switch (canvas.bytesPerPixel) {
        case 2: PutTile16x16Fast<2>(canvas, art_, Tile, x, y, Direction); break;
        case 3: PutTile16x16Fast<3>(canvas, art_, Tile, x, y, Direction); break;
        case 4: PutTile16x16Fast<4>(canvas, art_, Tile, x, y, Direction); break;
        default: break;
    }
}

void Compositor::WriteTile128x128(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                                  std::int16_t y) const {
    if (Tile < 0 || Tile >= levelart::kLargeTiles) return;
    WriteLarge(bmptodraw, art_, art_.Tiles128x128[Tile], x, y, scoped_ ? &cache_ : nullptr);
}

void Compositor::WriteTile256x256(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                                  std::int16_t y) const {
    if (Tile < 0 || Tile >= levelart::kLargeTiles) return;
    WriteLarge(bmptodraw, art_, art_.Tiles256x256[Tile], x, y, scoped_ ? &cache_ : nullptr);
}

namespace {

// The device-context family paints each pixel with the context's per-pixel call.
auto OntoContext(const LevelArt& art, platform::HDC hdc) {
    return LiteralDrawing(art, [hdc](int px, int py, const levelart::PalColor& c) {
        platform::SetPixelV(hdc, px, py, c.R + 256u * c.G + 65536u * c.B);
    });
}

}  // namespace

void Compositor::DrawTile8x8(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x,
                             std::int16_t y, std::uint8_t tilpallete, std::uint8_t Direction,
                             std::uint8_t addhflip, std::uint8_t addvflip) const {
    OntoContext(art_, pictodraw).Tile8x8(Tile, x, y, tilpallete, Direction, addhflip, addvflip);
}

void Compositor::DrawTile16x16(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x,
                               std::int16_t y, std::uint8_t Direction) const {
    OntoContext(art_, pictodraw).Tile16x16(Tile, x, y, Direction);
}

void Compositor::DrawTile128x128(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x,
                                 std::int16_t y) const {
    OntoContext(art_, pictodraw).Tile128x128(Tile, x, y);
}

void Compositor::DrawTile256x256(platform::HDC pictodraw, std::int16_t Tile, std::int16_t x,
                                 std::int16_t y) const {
    OntoContext(art_, pictodraw).Tile256x256(Tile, x, y);
}

}  // namespace ripper::tiles
