#include "forms/window_icon_art.h"

namespace ripper::forms {

namespace {

constexpr int kTile = 16;

constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kTransparent = 0;

// Four 8x8 quarters in four palette colours, each mirrored as its neighbour would be, and a dark
// edge between them; the mirroring puts each quarter's cut corner at a corner of the tile.
std::uint32_t TilePixel(int x, int y) {
    static constexpr std::uint32_t kQuarters[4] = {0x2255CC, 0xEE8822, 0x33AA44, 0xAA44CC};
    const int q = (y / 8) * 2 + x / 8;
    const int qx = x % 8, qy = y % 8;
    const int mx = (q & 1) ? 7 - qx : qx;
    const int my = (q & 2) ? 7 - qy : qy;
    const bool cut = mx <= 2 && my <= 2 && mx + my <= 2;
    const bool edge = qx == 0 || qy == 0;
    return cut ? kTransparent : kOpaque | (edge ? 0x101010 : kQuarters[q]);
}

}  // namespace

std::vector<std::uint32_t> WindowIconPixels(int size) {
    if (size <= 0) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<std::size_t>(y) * size + x] =
                TilePixel(x * kTile / size, y * kTile / size);
    return pixels;
}

}  // namespace ripper::forms
