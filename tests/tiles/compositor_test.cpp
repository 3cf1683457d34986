#include "tiles/compositor.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/surface.h"
#include "testing/reference_compositor.h"
#include "testing/scripted_dialogs.h"
#include "testing/target_pixel.h"

namespace ripper::tiles {
namespace {

using levelart::LevelArt;
using raster::cBitMap;

// Tables of random content, with a few references outside the tables mixed in.
std::unique_ptr<LevelArt> RandomArt(unsigned seed) {
    std::mt19937 random(seed);
    auto any = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto art = std::make_unique<LevelArt>();
    for (auto& line : art->Pallete)
        for (auto& c : line)
            c = {std::uint8_t(any(256)), std::uint8_t(any(256)), std::uint8_t(any(256))};
    for (auto& pattern : art->Tiles8x8)
        for (auto& k : pattern.Pixels) k = std::uint8_t(any(200) == 0 ? 16 + any(240) : any(16));
    for (auto& tile : art->Tiles16x16)
        for (auto& m : tile.Mappings) {
            m.Priority = std::uint8_t(any(2));
            // All 11 bits of the pattern number, and now and then one past the table.
            m.Tile = std::int16_t(any(300) == 0 ? levelart::kTiles8x8 + any(50)
                                                : any(levelart::kTiles8x8));
            m.Direction = std::uint8_t(any(6));  // 4 and 5 count as no flip
            m.Pallete = std::uint8_t(any(300) == 0 ? 4 : any(4));
        }
    auto fillLarge = [&](auto& table) {
        for (auto& large : table)
            for (auto& e : large.Entries) {
                e.Direction = std::uint8_t(any(5));
                e.Tile = std::int16_t(any(500) == 0 ? -1 : any(1024));
            }
    };
    fillLarge(art->Tiles128x128);
    fillLarge(art->Tiles256x256);
    return art;
}

// Two bitmaps with the same random picture, one for each compositor.
struct Pair {
    cBitMap fast, reference;
    Pair(int width, int height, int depth, unsigned seed) {
        EXPECT_TRUE(fast.MakeNew(height, width, depth));
        EXPECT_TRUE(reference.MakeNew(height, width, depth));
        std::mt19937 random(seed);
        auto bits = fast.Bits();
        for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = std::uint8_t(random());
        std::copy(bits.begin(), bits.end(), reference.Bits().begin());
    }
    ::testing::AssertionResult Same() const {
        const auto a = fast.Bits(), b = reference.Bits();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return ::testing::AssertionFailure() << "first different byte at " << i;
        return ::testing::AssertionSuccess();
    }
};

class CompositorMatchesReference : public ::testing::TestWithParam<int> {};

TEST_P(CompositorMatchesReference, PatternsAndTilesEverywhere) {
    const int depth = GetParam();
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope(dialogs);
    const auto art = RandomArt(7u + depth);
    const Compositor fast(*art);
    const ReferenceCompositor reference(*art);
    Pair pair(37, 29, depth, 3);  // odd sizes, so rows carry padding at 16 and 24 bits
    const int W = 37, H = 29;
    const int places[] = {-17, -16,    -9,    -8,    -7,    -4,    -1, 0,    3,
                          8,   W - 16, W - 9, W - 8, W - 4, W - 1, W,  W + 2};
    std::mt19937 random(11);
    for (int x : places) {
        for (int y : places) {
            if (y > H + 2) continue;
            const auto Tile = std::int16_t(random() % (levelart::kTiles8x8 + 6)) - 2;
            const auto line = std::uint8_t(random() % 5);
            const auto direction = std::uint8_t(random() % 5);
            const auto addh = std::uint8_t(random() % 2), addv = std::uint8_t(random() % 2);
            fast.WriteTile8x8(pair.fast, Tile, x, y, line, direction, addh, addv);
            reference.WriteTile8x8(pair.reference, Tile, x, y, line, direction, addh, addv);
            ASSERT_TRUE(pair.Same()) << "8x8 " << Tile << " at " << x << "," << y;
            const auto Tile16 = std::int16_t(random() % 1030) - 2;
            fast.WriteTile16x16(pair.fast, Tile16, x, y, direction);
            reference.WriteTile16x16(pair.reference, Tile16, x, y, direction);
            ASSERT_TRUE(pair.Same()) << "16x16 " << Tile16 << " at " << x << "," << y;
        }
    }
    // Every flip of every 16x16 tile, whole and cut by each edge.
    for (int Tile = 0; Tile < 1024; ++Tile) {
        const std::uint8_t direction = std::uint8_t(Tile % 4);
        const int x = (Tile % 5) * 7 - 8, y = (Tile / 5 % 5) * 6 - 8;
        fast.WriteTile16x16(pair.fast, std::int16_t(Tile), x, y, direction);
        reference.WriteTile16x16(pair.reference, std::int16_t(Tile), x, y, direction);
    }
    EXPECT_TRUE(pair.Same());
}

TEST_P(CompositorMatchesReference, LargeTilesWholeAndCut) {
    const int depth = GetParam();
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope(dialogs);
    const auto art = RandomArt(21u + depth);
    const Compositor fast(*art);
    const ReferenceCompositor reference(*art);
    Pair pair(300, 270, depth, 5);
    const int places[][2] = {{0, 0},     {-100, -37}, {200, 150}, {-255, 0}, {0, -255},
                             {299, 269}, {44, 14},    {300, 0},   {0, 270},  {-256, -256}};
    int Tile = 0;
    for (const auto& p : places) {
        for (int n = 0; n < 3; ++n, Tile = (Tile + 37) % 258) {
            fast.WriteTile128x128(pair.fast, std::int16_t(Tile - 1), p[0], p[1]);
            reference.WriteTile128x128(pair.reference, std::int16_t(Tile - 1), p[0], p[1]);
            ASSERT_TRUE(pair.Same()) << "128x128 " << Tile - 1 << " at " << p[0] << "," << p[1];
            fast.WriteTile256x256(pair.fast, std::int16_t(Tile - 1), p[0], p[1]);
            reference.WriteTile256x256(pair.reference, std::int16_t(Tile - 1), p[0], p[1]);
            ASSERT_TRUE(pair.Same()) << "256x256 " << Tile - 1 << " at " << p[0] << "," << p[1];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, CompositorMatchesReference, ::testing::Values(16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bits"; });

// A small scene whose result can be read off by hand: pattern 1 is colour 0 but for one pixel
// of colour 5 at its top-left corner, pattern 2 the same with the mark at its top-right.
class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        for (int line = 0; line < 4; ++line)
            for (int k = 0; k < 16; ++k)
                art->Pallete[line][k] = {std::uint8_t(10 * line + k), std::uint8_t(k), 200};
        art->Tiles8x8[1].at(0, 0) = 5;
        art->Tiles8x8[2].at(7, 0) = 5;
        EXPECT_TRUE(bitmap.MakeNew(64, 64, 24));
    }

    // The colour index of pixel (x, y), read back through its palette line.
    int Index(int x, int y, int line) const {
        std::uint8_t r, g, b, a = 0;
        bitmap.GetPixel(x, y, r, g, b, a);
        EXPECT_EQ(r, 10 * line + g) << x << "," << y;
        return g;
    }

    std::unique_ptr<LevelArt> art = std::make_unique<LevelArt>();
    cBitMap bitmap;
    Compositor compositor{*art};
};

TEST_F(Scene, ExtraFlipsCancelOrTurnAPattern) {
    compositor.WriteTile8x8(bitmap, 1, 0, 0, 2, 3, 1, 1);  // both flips, undone
    EXPECT_EQ(Index(0, 0, 2), 5);
    EXPECT_EQ(Index(7, 7, 2), 0);
    compositor.WriteTile8x8(bitmap, 1, 8, 0, 2, 0, 1, 1);  // turned by 180 degrees
    EXPECT_EQ(Index(8 + 7, 7, 2), 5);
    EXPECT_EQ(Index(8, 0, 2), 0);
}

TEST_F(Scene, MirroredTileMovesAndMirrorsItsQuarters) {
    // Tile 3: top-left quarter pattern 1 already mirrored (mark at its top-right), line 1.
    art->Tiles16x16[3].Mappings[0] = {0, 1, 1, 1};
    compositor.WriteTile16x16(bitmap, 3, 0, 0, 1);
    // Mirrored twice: unmirrored, in the top-right quarter: the mark at its top-left.
    EXPECT_EQ(Index(8, 0, 1), 5);
    EXPECT_EQ(Index(15, 0, 1), 0);

    // Tile 4: bottom-right quarter pattern 1 flipped vertically; the tile flipped both ways
    // puts it top-left, mirrored both ways on top of its own flip: mark at the top-right.
    art->Tiles16x16[4].Mappings[3] = {1, 1, 2, 3};
    compositor.WriteTile16x16(bitmap, 4, 16, 0, 3);
    EXPECT_EQ(Index(16 + 7, 0, 3), 5);
    EXPECT_EQ(Index(16, 0, 3), 0);
    EXPECT_EQ(Index(16, 7, 3), 0);
}

TEST_F(Scene, ACellFlipStaysInItsOwnSquare) {
    art->Tiles16x16[6].Mappings[0] = {0, 1, 0, 0};  // mark at the tile's top-left pixel
    for (auto& e : art->Tiles128x128[2].Entries) e = {0, 6};
    art->Tiles128x128[2].at(1, 0).Direction = 2;
    compositor.WriteTile128x128(bitmap, 2, 0, 0);
    EXPECT_EQ(Index(0, 0, 0), 5);    // cell (0, 0) as it is
    EXPECT_EQ(Index(16, 15, 0), 5);  // cell (1, 0) upside down in its own square
    EXPECT_EQ(Index(16, 0, 0), 0);
    EXPECT_EQ(Index(32, 0, 0), 5);  // cell (2, 0) as it is
}

TEST_F(Scene, ClippingAndPriority) {
    EXPECT_TRUE(bitmap.MakeNew(8, 8, 24));
    art->Tiles8x8[2].at(4, 0) = 7;
    compositor.WriteTile8x8(bitmap, 2, -4, 0, 0, 0, 0, 0);
    EXPECT_EQ(Index(0, 0, 0), 7);  // pattern column 4
    EXPECT_EQ(Index(3, 0, 0), 5);  // pattern column 7, the mark
    std::uint8_t r, g, b, a;
    EXPECT_EQ(bitmap.GetPixel(4, 0, r, g, b, a), 0);  // untouched: still black
    const std::vector<std::uint8_t> before(bitmap.Bits().begin(), bitmap.Bits().end());
    compositor.WriteTile8x8(bitmap, 2, 0, 8, 0, 0, 0, 0);  // below the last row
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bitmap.Bits().begin()));

    art->Tiles16x16[9].Mappings.fill({0, 1, 0, 0});
    cBitMap withPriority;
    EXPECT_TRUE(withPriority.MakeNew(16, 16, 24));
    EXPECT_TRUE(bitmap.MakeNew(16, 16, 24));
    compositor.WriteTile16x16(bitmap, 9, 0, 0, 0);
    for (auto& m : art->Tiles16x16[9].Mappings) m.Priority = 1;
    compositor.WriteTile16x16(withPriority, 9, 0, 0, 0);
    EXPECT_TRUE(
        std::equal(bitmap.Bits().begin(), bitmap.Bits().end(), withPriority.Bits().begin()));
}

TEST_F(Scene, EmptyTablesDrawColourZeroOfLineZero) {
    auto empty = std::make_unique<LevelArt>();
    empty->Pallete[0][0] = {1, 2, 3};  // a first-column colour the user set
    Compositor(*empty).WriteTile256x256(bitmap, 0, 0, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t r, g, b, a;
            ASSERT_EQ(bitmap.GetPixel(x, y, r, g, b, a), 1 + 2 * 256 + 3 * 65536);
        }
}

TEST(DrawTileFamily, PaintsWhatTheWriteFamilyWrites) {
    const auto art = RandomArt(99);
    const Compositor compositor(*art);
    cBitMap bitmap;
    EXPECT_TRUE(bitmap.MakeNew(260, 270, 24));
    const platform::HDC target = platform::CreateTargetSurface(270, 260);
    compositor.WriteTile256x256(bitmap, 17, 5, -3);
    compositor.DrawTile256x256(target, 17, 5, -3);
    compositor.WriteTile128x128(bitmap, 3, 100, 140);
    compositor.DrawTile128x128(target, 3, 100, 140);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 270; ++x) {
            std::uint8_t r, g, b, a;
            ASSERT_EQ(static_cast<std::uint32_t>(bitmap.GetPixel(x, y, r, g, b, a)),
                      platform::GetTargetPixel(target, x, y))
                << x << "," << y;
        }
    platform::ReleaseTargetSurface(target);
}

}  // namespace
}  // namespace ripper::tiles
