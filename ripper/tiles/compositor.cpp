#include "tiles/compositor.h"

#include <algorithm>
#include <cstring>

#include "tiles/literal_drawing.h"

namespace ripper::tiles {

namespace {

using levelart::LevelArt;

// The bitmap's pixel buffer, addressed from the top.
struct Canvas {
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;  // 0: the bitmap holds no image, nothing is drawn

    explicit Canvas(raster::cBitMap& bitmap) {
        if (!bitmap.HasImage()) return;
        bits = bitmap.Bits().data();
        stride = bitmap.Stride();
        width = bitmap.Width();
        height = bitmap.Height();
        bytesPerPixel = bitmap.bmi().bmiHeader.biBitCount / 8;
    }

    std::uint8_t* Pixel(int x, int y) const {
        return bits + static_cast<std::size_t>(height - 1 - y) * stride +
               static_cast<std::size_t>(x) * bytesPerPixel;
    }
    // True when a size x size square at (x, y) has no pixel on the bitmap.
    bool Misses(int x, int y, int size) const {
        return x >= width || y >= height || x + size <= 0 || y + size <= 0;
    }
};

// Pixel by pixel, for patterns drawn on their own and tiles that refer outside the tables, whose
// missing parts must leave what the bitmap holds there.
void Literal16x16(const LevelArt& art, const Canvas& canvas, TileCache& cache, int Tile, int x,
                  int y, std::uint8_t Direction) {
    const auto sink = [&](int px, int py, const levelart::PalColor&, int line, int k) {
        if (px >= 0 && py >= 0 && px < canvas.width && py < canvas.height)
            std::memcpy(canvas.Pixel(px, py), cache.Color(line, k),
                        static_cast<std::size_t>(canvas.bytesPerPixel));
    };
    LiteralDrawing(art, sink).Tile16x16(Tile, x, y, Direction);
}

// Copies the rows and columns of a drawn 16x16 tile that fall on the bitmap.
void Put(const Canvas& canvas, const std::uint8_t* pixels, int x, int y) {
    const int x0 = std::max(x, 0), x1 = std::min(x + 16, canvas.width);
    const int y0 = std::max(y, 0), y1 = std::min(y + 16, canvas.height);
    if (x0 >= x1 || y0 >= y1) return;
    const int P = canvas.bytesPerPixel;
    // Rows are stored bottom-up: each picture row down is one stride back in the buffer.
    std::uint8_t* target = canvas.Pixel(x0, y0);
    const std::uint8_t* source = pixels + ((y0 - y) * 16 + (x0 - x)) * P;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * P;
    for (int py = y0; py < y1; ++py, target -= canvas.stride, source += 16 * P)
        std::memcpy(target, source, bytes);
}

void Put16x16(const LevelArt& art, const Canvas& canvas, TileCache& cache, int Tile, int x, int y,
              std::uint8_t Direction) {
    if (canvas.Misses(x, y, 16)) return;
    const TileCache::Tile drawn = cache.Find(Tile, FlipBits(Direction));
    if (drawn.pixels == nullptr) return;
    if (drawn.whole)
        Put(canvas, drawn.pixels, x, y);
    else
        Literal16x16(art, canvas, cache, Tile, x, y, Direction);
}

template <int N>
void PutLarge(const LevelArt& art, const Canvas& canvas, TileCache& cache,
              const levelart::LargeTile<N>& large, int x, int y) {
    if (canvas.Misses(x, y, 16 * N)) return;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            const levelart::ChunkEntry& e = large.at(c, r);
            Put16x16(art, canvas, cache, e.Tile, x + 16 * c, y + 16 * r, e.Direction);
        }
}

PixelFormat FormatOf(int bytesPerPixel) {
    return bytesPerPixel == 2   ? PixelFormat::Rgb555
           : bytesPerPixel == 3 ? PixelFormat::Bgr24
                                : PixelFormat::Bgra32;
}

}  // namespace

Compositor::Compositor(const LevelArt& art) : art_(art) {}

Compositor::~Compositor() = default;

TileCache& Compositor::CacheFor(int bytesPerPixel) const {
    std::unique_ptr<TileCache>& cache = caches_[bytesPerPixel - 2];
    if (!cache) cache = std::make_unique<TileCache>(art_, FormatOf(bytesPerPixel));
    return *cache;
}

void Compositor::WriteTile8x8(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                              std::int16_t y, std::uint8_t tilpallete, std::uint8_t Direction,
                              std::uint8_t addhflip, std::uint8_t addvflip) const {
    const Canvas canvas(bmptodraw);
    if (canvas.bytesPerPixel == 0) return;
    TileCache& cache = CacheFor(canvas.bytesPerPixel);
    const auto sink = [&](int px, int py, const levelart::PalColor&, int line, int k) {
        if (px >= 0 && py >= 0 && px < canvas.width && py < canvas.height)
            std::memcpy(canvas.Pixel(px, py), cache.Color(line, k),
                        static_cast<std::size_t>(canvas.bytesPerPixel));
    };
    LiteralDrawing(art_, sink).Tile8x8(Tile, x, y, tilpallete, Direction, addhflip, addvflip);
}

void Compositor::WriteTile16x16(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                                std::int16_t y, std::uint8_t Direction) const {
    const Canvas canvas(bmptodraw);
    if (canvas.bytesPerPixel == 0) return;
    Put16x16(art_, canvas, CacheFor(canvas.bytesPerPixel), Tile, x, y, Direction);
}

void Compositor::WriteTile128x128(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                                  std::int16_t y) const {
    const Canvas canvas(bmptodraw);
    if (canvas.bytesPerPixel == 0 || Tile < 0 || Tile >= levelart::kLargeTiles) return;
    PutLarge(art_, canvas, CacheFor(canvas.bytesPerPixel), art_.Tiles128x128[Tile], x, y);
}

void Compositor::WriteTile256x256(raster::cBitMap& bmptodraw, std::int16_t Tile, std::int16_t x,
                                  std::int16_t y) const {
    const Canvas canvas(bmptodraw);
    if (canvas.bytesPerPixel == 0 || Tile < 0 || Tile >= levelart::kLargeTiles) return;
    PutLarge(art_, canvas, CacheFor(canvas.bytesPerPixel), art_.Tiles256x256[Tile], x, y);
}

namespace {

// The device-context family paints each pixel with the context's per-pixel call.
auto OntoContext(const LevelArt& art, platform::HDC hdc) {
    return LiteralDrawing(art, [hdc](int px, int py, const levelart::PalColor& c, int, int) {
        platform::SetPixelV(hdc, px, py, color::ToColorRef(c));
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
