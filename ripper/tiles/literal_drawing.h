// The drawing of tiles as its rules state it, pixel by pixel in the rules' order, handing each
// pixel and its colour to a sink: cBitMap's SetPixel for the reference compositor, a device
// context's per-pixel call for the DrawTile family. References outside the tables draw nothing.
#pragma once

#include <cstdint>

#include "levelart/tables.h"

namespace ripper::tiles {

inline bool FlipsHorizontally(std::uint8_t direction) { return direction == 1 || direction == 3; }
inline bool FlipsVertically(std::uint8_t direction) { return direction == 2 || direction == 3; }

// Sink: void(int px, int py, const levelart::PalColor& colour, int line, int index): the
// colour and where it stands in the palette.
template <typename Sink>
class LiteralDrawing {
public:
    LiteralDrawing(const levelart::LevelArt& art, Sink sink) : art_(art), sink_(sink) {}

    void Tile8x8(int Tile, int x, int y, int tilpallete, std::uint8_t Direction, int addhflip,
                 int addvflip) {
        if (Tile < 0 || Tile >= levelart::kTiles8x8 || tilpallete < 0 ||
            tilpallete >= levelart::kPalleteLines)
            return;
        const int h = (FlipsHorizontally(Direction) + addhflip) % 2;
        const int v = (FlipsVertically(Direction) + addvflip) % 2;
        const levelart::Tile8x8& pattern = art_.Tiles8x8[Tile];
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const std::uint8_t k = pattern.Pixels[j * 8 + i];
                if (k >= levelart::kColorsPerLine) continue;
                sink_(h == 0 ? x + i : x + 7 - i, v == 0 ? y + j : y + 7 - j,
                      art_.Pallete[tilpallete][k], tilpallete, k);
            }
        }
    }

    void Tile16x16(int Tile, int x, int y, std::uint8_t Direction) {
        if (Tile < 0 || Tile >= levelart::kTiles16x16) return;
        const int h = FlipsHorizontally(Direction), v = FlipsVertically(Direction);
        const levelart::Tile16x16& tile = art_.Tiles16x16[Tile];
        for (int q = 0; q < 4; ++q) {
            const levelart::TileMapping& m = tile.Mappings[q];
            const int X = x + (q % 2 == 0 ? 8 * h : 8 - 8 * h);
            const int Y = y + (q / 2 == 0 ? 8 * v : 8 - 8 * v);
            Tile8x8(m.Tile, X, Y, m.Pallete, m.Direction, h, v);
        }
    }

    // A 128x128 (N = 8) or 256x256 (N = 16) tile: columns outside, rows inside.
    template <int N>
    void Large(const levelart::LargeTile<N>& large, int x, int y) {
        for (int c = 0; c < N; ++c)
            for (int r = 0; r < N; ++r) {
                const levelart::ChunkEntry& e = large.at(c, r);
                Tile16x16(e.Tile, x + 16 * c, y + 16 * r, e.Direction);
            }
    }

    void Tile128x128(int Tile, int x, int y) {
        if (Tile >= 0 && Tile < levelart::kLargeTiles) Large(art_.Tiles128x128[Tile], x, y);
    }
    void Tile256x256(int Tile, int x, int y) {
        if (Tile >= 0 && Tile < levelart::kLargeTiles) Large(art_.Tiles256x256[Tile], x, y);
    }

private:
    const levelart::LevelArt& art_;
    Sink sink_;
};

}  // namespace ripper::tiles
