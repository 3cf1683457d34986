#include "tiles/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/color.h"
#include "support/memory_sink.h"
#include "support/png_image.h"

namespace ripper::tiles {
namespace {

using savestate::MachineImage;

// Colour RAM entry i is a word of its own: red from i's low three bits, green from the next.
constexpr std::uint16_t Word(int i) {
    return static_cast<std::uint16_t>((i & 7) << 1 | (i >> 3) << 5);
}

// Where the scenes keep their tables (the test ROM's places): plane A 0xC000, plane B 0xE000,
// window 0xF000, sprites 0xD800, horizontal scroll 0xFC00; planes 64 x 32 cells.
constexpr std::uint32_t kPlaneA = 0xC000, kPlaneB = 0xE000, kWindow = 0xF000, kSprites = 0xD800,
                        kHScroll = 0xFC00;

// A state made by hand: registers, patterns, name tables and sprites written where the VDP's
// documentation puts them, read back by the test's own arithmetic.
struct Scene {
    MachineImage image;
    Scene() {
        image.vdp.emplace();
        for (int i = 0; i < 64; ++i) image.cram[static_cast<std::size_t>(i)] = Word(i);
        const std::uint8_t registers[] = {0x04, 0x44, 0x30, 0x3C, 0x07, 0x6C, 0x00, 0x00, 0x00,
                                          0x00, 0xFF, 0x00, 0x81, 0x3F, 0x00, 0x02, 0x01};
        std::copy(std::begin(registers), std::end(registers), image.vdp->registers.begin());
    }
    std::uint8_t& Reg(int n) { return image.vdp->registers[static_cast<std::size_t>(n)]; }
    void Put(std::uint32_t at, std::uint16_t word) {
        image.vram[at & 0xFFFF] = static_cast<std::uint8_t>(word >> 8);
        image.vram[(at + 1) & 0xFFFF] = static_cast<std::uint8_t>(word);
    }
    // Pattern k's pixel (x, y) is colour(x, y).
    void Pattern(int k, const std::function<int(int, int)>& colour) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; x += 2)
                image.vram[static_cast<std::size_t>(k * 32 + y * 4 + x / 2)] =
                    static_cast<std::uint8_t>(colour(x, y) << 4 | colour(x + 1, y));
    }
    void Solid(int k, int colour) {
        Pattern(k, [colour](int, int) { return colour; });
    }
    void Cell(std::uint32_t table, int rowCells, int column, int row, std::uint16_t entry) {
        Put(table + static_cast<std::uint32_t>((row * rowCells + column) * 2), entry);
    }
    void Sprite(int n, int x, int y, int widthCells, int heightCells, int link,
                std::uint16_t entry) {
        const std::uint32_t at = kSprites + static_cast<std::uint32_t>(n) * 8;
        Put(at, static_cast<std::uint16_t>(y + 128));
        image.vram[at + 2] = static_cast<std::uint8_t>((widthCells - 1) << 2 | (heightCells - 1));
        image.vram[at + 3] = static_cast<std::uint8_t>(link);
        Put(at + 4, entry);
        Put(at + 6, static_cast<std::uint16_t>(x + 128));
    }
    ScreenFrame Draw() const {
        savestate::StateImage state;
        state.gens = savestate::GensLayout(image);
        state.vdp = image.vdp;
        Result<ScreenFrame> frame = DrawScreen(state);
        EXPECT_TRUE(frame) << frame.error().what;
        return frame ? *frame : ScreenFrame{};
    }
};

// The colour RAM index of a pixel's word (the inverse of Word).
int IndexAt(const ScreenFrame& f, std::uint32_t x, std::uint32_t y) {
    const std::uint16_t w = f.colors[y * f.width + x];
    return (w >> 1 & 7) | (w >> 5 & 7) << 3;
}
Light LightAt(const ScreenFrame& f, std::uint32_t x, std::uint32_t y) {
    return f.lights[y * f.width + x];
}

TEST(Screen, TheFrameSizeAndBackdropFollowTheRegisters) {
    const struct {
        std::uint8_t r1, r12;
        std::uint32_t width, height;
    } cases[] = {{0x44, 0x81, 320, 224},
                 {0x4C, 0x81, 320, 240},
                 {0x44, 0x00, 256, 224},
                 {0x4C, 0x00, 256, 240}};
    for (const auto& c : cases) {
        Scene scene;
        scene.Reg(1) = c.r1;
        scene.Reg(12) = c.r12;
        scene.Reg(7) = 0x2B;  // line 2, colour 11: the backdrop where every plane is empty
        const ScreenFrame f = scene.Draw();
        ASSERT_EQ(f.width, c.width);
        ASSERT_EQ(f.height, c.height);
        ASSERT_EQ(f.colors.size(), std::size_t{c.width} * c.height);
        for (std::uint32_t y = 0; y < f.height; y += 37)
            for (std::uint32_t x = 0; x < f.width; x += 13) {
                EXPECT_EQ(IndexAt(f, x, y), 0x2B);
                EXPECT_EQ(LightAt(f, x, y), Light::Normal);
            }
    }
}

TEST(Screen, WithTheDisplayOffOnlyTheBackdropShows) {
    Scene scene;
    scene.Solid(1, 5);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 64; ++c) scene.Cell(kPlaneB, 64, c, r, 1);
    scene.Reg(7) = 0x03;
    EXPECT_EQ(IndexAt(scene.Draw(), 100, 100), 5);
    scene.Reg(1) &= ~0x40;
    EXPECT_EQ(IndexAt(scene.Draw(), 100, 100), 3);
}

// Plane B filled so that every plane pixel says where it is: cell (c, r) has pattern 1 + (c + 3r)
// % 40 in line (c + r) % 4, whose pixel (x, y) is colour 1 + (x + 2y + k) % 15.
int PlaneColour(int X, int Y) {
    const int c = X / 8, r = Y / 8, k = 1 + (c + 3 * r) % 40;
    return ((c + r) % 4) * 16 + 1 + (X % 8 + 2 * (Y % 8) + k) % 15;
}

Scene ScrolledScene() {
    Scene scene;
    for (int k = 1; k <= 40; ++k)
        scene.Pattern(k, [k](int x, int y) { return 1 + (x + 2 * y + k) % 15; });
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 64; ++c)
            scene.Cell(kPlaneB, 64, c, r,
                       static_cast<std::uint16_t>(((c + r) % 4) << 13 | (1 + (c + 3 * r) % 40)));
    return scene;
}

TEST(Screen, PlaneBScrollsByItsTableAndVerticalScrollRam) {
    // Plane B's horizontal scroll for a line in the table's layout: its own, its cell row's
    // first line's, or the first line's.
    const auto hscroll = [](int line) { return (line * 7 + 3) & 0x3FF; };
    const auto vsram = [](int n) { return (n * 13 + 5) & 0x3FF; };
    const struct {
        const char* name;
        std::uint8_t r11;
        std::function<int(int line)> h;      // the line's scroll
        std::function<int(int x, int h)> v;  // the column's vertical scroll
    } cases[] = {
        {"full screen", 0x00, [&](int) { return hscroll(0); }, [&](int, int) { return vsram(1); }},
        {"per cell", 0x02, [&](int line) { return hscroll(line & ~7); },
         [&](int, int) { return vsram(1); }},
        {"per line", 0x03, [&](int line) { return hscroll(line); },
         [&](int, int) { return vsram(1); }},
        {"per line and per two cells", 0x07, [&](int line) { return hscroll(line); },
         [&](int x, int h) {
             // Columns start where the scrolled plane's do; the part column at the left edge
             // takes the last pair's two words ANDed (H40).
             const int fine = h & 15;
             return x < fine ? (vsram(38) & vsram(39)) : vsram((x - fine) / 16 * 2 + 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = ScrolledScene();
        scene.Reg(11) = c.r11;
        for (int line = 0; line < 256; ++line)
            scene.Put(kHScroll + static_cast<std::uint32_t>(line) * 4 + 2,
                      static_cast<std::uint16_t>(hscroll(line)));
        for (int n = 0; n < 40; ++n)
            scene.image.vdp->vsram[static_cast<std::size_t>(n)] =
                static_cast<std::uint16_t>(vsram(n));
        const ScreenFrame f = scene.Draw();
        int wrong = 0;
        for (int y = 0; y < 224; ++y)
            for (int x = 0; x < 320; ++x) {
                const int h = c.h(y);
                const int X = ((x - h) % 512 + 512) % 512, Y = (y + c.v(x, h)) % 256;
                wrong += IndexAt(f, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) !=
                         PlaneColour(X, Y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Screen, TheWindowReplacesPlaneAWhereRegisters17And18PutIt) {
    Scene scene;
    scene.Solid(1, 4);  // plane A
    scene.Solid(2, 9);  // the window
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 64; ++c) {
            scene.Cell(kPlaneA, 64, c, r, 1);
            scene.Cell(kWindow, 64, c, r, static_cast<std::uint16_t>(c == 30 ? 0x2002 : 2));
        }
    const struct {
        std::uint8_t r17, r18;
        std::function<bool(int x, int y)> window;
    } cases[] = {
        {0x00, 0x00, [](int, int) { return false; }},
        {0x05, 0x00, [](int x, int) { return x < 80; }},
        {0x85, 0x00, [](int x, int) { return x >= 80; }},
        {0x00, 0x03, [](int, int y) { return y < 24; }},
        {0x00, 0x83, [](int, int y) { return y >= 24; }},
        {0x93, 0x02, [](int x, int y) { return x >= 304 || y < 16; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.r17) + " " + std::to_string(c.r18));
        scene.Reg(17) = c.r17;
        scene.Reg(18) = c.r18;
        // The window is not scrolled: plane A's scroll leaves it where it is. (The scroll
        // table is moved out of the window's rows for it.)
        scene.Reg(13) = 0x2F;
        scene.Put(0xBC00, 5);
        const ScreenFrame f = scene.Draw();
        for (int y = 0; y < 224; y += 3)
            for (int x = 0; x < 320; x += 3) {
                const int expected = !c.window(x, y) ? 4 : x / 8 == 30 ? 0x19 : 9;
                ASSERT_EQ(IndexAt(f, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                          expected)
                    << x << ", " << y;
            }
    }
    // In H32 the window's rows are 32 cells: row 1's cell 3 is where a row of 64 has row 0's
    // cell 35.
    scene.Reg(12) = 0x00;
    scene.Reg(17) = 0x00;
    scene.Reg(18) = 0x1F;
    const ScreenFrame h32 = scene.Draw();
    scene.Cell(kWindow, 32, 3, 1, 0x2002);
    const ScreenFrame marked = scene.Draw();
    EXPECT_EQ(IndexAt(h32, 3 * 8, 8), 9);
    EXPECT_EQ(IndexAt(marked, 3 * 8, 8), 0x19);
}

TEST(Screen, PriorityPutsHighPatternsAndSpritesInFront) {
    // One pixel each: plane A, plane B, a sprite; each opaque or not, high or low.
    const struct {
        const char* name;
        int a, b, s;  // colour, 0 for transparent
        bool aHigh, bHigh, sHigh;
        int shown;
    } cases[] = {
        {"A over B", 1, 2, 0, false, false, false, 1},
        {"high B over low A", 1, 2, 0, false, true, false, 2},
        {"low sprite over low planes", 1, 2, 3, false, false, false, 0x13},
        {"high A over a low sprite", 1, 2, 3, true, false, false, 1},
        {"high B over a low sprite and low A", 1, 2, 3, false, true, false, 2},
        {"high sprite over high planes", 1, 2, 3, true, true, true, 0x13},
        {"a transparent high A lets a low sprite show", 0, 2, 3, true, false, false, 0x13},
        {"the backdrop where all are clear", 0, 0, 0, true, true, true, 0x3A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.Reg(7) = 0x3A;
        scene.Solid(1, c.a);
        scene.Solid(2, c.b);
        scene.Solid(3, c.s);
        scene.Cell(kPlaneA, 64, 2, 2, static_cast<std::uint16_t>((c.aHigh ? 0x8000 : 0) | 1));
        scene.Cell(kPlaneB, 64, 2, 2, static_cast<std::uint16_t>((c.bHigh ? 0x8000 : 0) | 2));
        scene.Sprite(0, 16, 16, 1, 1, 0,
                     static_cast<std::uint16_t>((c.sHigh ? 0x8000 : 0) | 0x2000 | 3));
        EXPECT_EQ(IndexAt(scene.Draw(), 20, 20), c.shown);
    }
}

TEST(Screen, SpritesFollowTheirLinksSizesAndFlips) {
    Scene scene;
    // Patterns 10 to 15: a 2 x 3 sprite's, column by column; each pixel says its pattern and
    // place in it.
    for (int k = 10; k < 16; ++k)
        scene.Pattern(k, [k](int x, int y) { return x == 0 && y == 0 ? k - 9 : 8 + (x + y) % 7; });
    scene.Solid(20, 14);
    // Sprite 0 links to 2, which ends the list: sprite 1 is not in it and is not drawn.
    scene.Sprite(0, 40, 30, 2, 3, 2, 10);
    scene.Sprite(1, 100, 100, 1, 1, 0, 20);
    scene.Sprite(2, 200, 30, 2, 3, 0, 0x1800 | 10);  // flipped both ways
    const ScreenFrame f = scene.Draw();
    // Unflipped, pattern 10 + column x 3 + row at the cell (column, row).
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(IndexAt(f, static_cast<std::uint32_t>(40 + 8 * column),
                              static_cast<std::uint32_t>(30 + 8 * row)),
                      1 + column * 3 + row);
    // Flipped both ways, the top-left pixel of pattern (column, row) lands at the bottom-right
    // of the mirrored cell.
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(IndexAt(f, static_cast<std::uint32_t>(200 + 8 * (1 - column) + 7),
                              static_cast<std::uint32_t>(30 + 8 * (2 - row) + 7)),
                      1 + column * 3 + row);
    EXPECT_EQ(IndexAt(f, 100, 100), 0);

    // The first sprite in the list is in front of the later ones.
    Scene overlap;
    overlap.Solid(1, 5);
    overlap.Solid(2, 6);
    overlap.Sprite(0, 10, 10, 1, 1, 1, 0x0001);
    overlap.Sprite(1, 14, 10, 1, 1, 0, 0x0002);
    const ScreenFrame o = overlap.Draw();
    EXPECT_EQ(IndexAt(o, 14, 12), 5);
    EXPECT_EQ(IndexAt(o, 20, 12), 6);
}

// A line of sprites, one after another in the list, sprite n `widths[n]` cells wide at xs[n],
// each in a colour of its own; what is shown of each on that line.
struct LineResult {
    std::vector<bool> drawn;  // any pixel of sprite n shows
    std::vector<int> cellsShown;
};
LineResult DrawSpriteLine(const std::vector<int>& widths, const std::vector<int>& xs,
                          bool h40 = true, int y = 50) {
    Scene scene;
    if (!h40) scene.Reg(12) = 0x00;
    // Sprite i's patterns are 1 + 3i on, all of its colour: 1 + i % 15 in line i % 4.
    for (int k = 1; k < 64; ++k) scene.Solid(k, 1 + (k - 1) / 3 % 15);
    const int n = static_cast<int>(widths.size());
    for (int i = 0; i < n; ++i)
        scene.Sprite(i, xs[static_cast<std::size_t>(i)], y, widths[static_cast<std::size_t>(i)], 1,
                     i + 1 < n ? i + 1 : 0,
                     static_cast<std::uint16_t>((i % 4) << 13 | (1 + 3 * i)));
    const ScreenFrame f = scene.Draw();
    LineResult r{std::vector<bool>(static_cast<std::size_t>(n)),
                 std::vector<int>(static_cast<std::size_t>(n))};
    for (int i = 0; i < n; ++i) {
        const int expected = (i % 4) * 16 + 1 + i % 15;
        for (int c = 0; c < widths[static_cast<std::size_t>(i)]; ++c) {
            const int x = xs[static_cast<std::size_t>(i)] + 8 * c + 3;
            if (x < 0 || x >= static_cast<int>(f.width)) continue;
            if (IndexAt(f, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) ==
                expected) {
                r.drawn[static_cast<std::size_t>(i)] = true;
                ++r.cellsShown[static_cast<std::size_t>(i)];
            }
        }
    }
    return r;
}

TEST(Screen, ALineShowsNoMoreSpritesAndCellsThanTheChipFetches) {
    // 20 sprites a line in H40, 16 in H32: one more is not drawn.
    for (const bool h40 : {true, false}) {
        const int most = h40 ? 20 : 16;
        std::vector<int> widths(static_cast<std::size_t>(most + 1), 1), xs;
        for (int i = 0; i <= most; ++i) xs.push_back(8 * i);
        const LineResult r = DrawSpriteLine(widths, xs, h40);
        for (int i = 0; i < most; ++i) EXPECT_TRUE(r.drawn[static_cast<std::size_t>(i)]) << i;
        EXPECT_FALSE(r.drawn[static_cast<std::size_t>(most)]) << h40;
    }
    // 40 cells a line in H40: thirteen sprites of 3 cells take 39, the fourteenth shows its
    // first cell only, a fifteenth nothing.
    std::vector<int> widths(15, 3), xs;
    for (int i = 0; i < 15; ++i) xs.push_back(i < 14 ? 24 * i - 100 : 200);
    const LineResult r = DrawSpriteLine(widths, xs);
    EXPECT_EQ(r.cellsShown[13], 1);
    EXPECT_FALSE(r.drawn[14]);
}

TEST(Screen, ASpriteAtXZeroMasksTheOnesAfterItOnceAnotherCameBefore) {
    // Sprite 0 at x 20, sprite 1 at x 0 (raw, off the screen), sprite 2 at x 60: 2 is masked.
    LineResult r = DrawSpriteLine({1, 1, 1}, {20, -128, 60});
    EXPECT_TRUE(r.drawn[0]);
    EXPECT_FALSE(r.drawn[2]);
    // First on its line, a sprite at x 0 masks nothing.
    r = DrawSpriteLine({1, 1}, {-128, 60});
    EXPECT_TRUE(r.drawn[1]);
}

TEST(Screen, ShadowAndHighlight) {
    const struct {
        const char* name;
        bool aHigh, bHigh;
        int sprite;  // 0 none, else the sprite pixel's colour in line 3 (14, 15 the operators)
        bool sHigh;
        int shown;  // the colour shown: 1 plane A, 0x3x the sprite
        Light light;
    } cases[] = {
        {"low planes are in shadow", false, false, 0, false, 1, Light::Shadow},
        {"a high B under low A brings it to normal", false, true, 0, false, 1, Light::Normal},
        {"a low sprite over low planes is in shadow", false, false, 5, false, 0x35, Light::Shadow},
        {"a high sprite is normal", false, false, 5, true, 0x35, Light::Normal},
        {"the highlight operator over shadow gives normal", false, false, 14, false, 1,
         Light::Normal},
        {"the highlight operator over normal gives highlight", true, false, 14, true, 1,
         Light::Highlight},
        {"the shadow operator darkens a normal pixel", true, false, 15, true, 1, Light::Shadow},
        {"a low operator behind a high pattern does nothing", true, false, 15, false, 1,
         Light::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.Reg(12) |= 0x08;
        scene.Solid(1, 1);
        scene.Solid(3, c.sprite);
        scene.Cell(kPlaneA, 64, 2, 2, static_cast<std::uint16_t>((c.aHigh ? 0x8000 : 0) | 1));
        scene.Cell(kPlaneB, 64, 2, 2, static_cast<std::uint16_t>(c.bHigh ? 0x8000 : 0));
        if (c.sprite)
            scene.Sprite(0, 16, 16, 1, 1, 0,
                         static_cast<std::uint16_t>((c.sHigh ? 0x8000 : 0) | 0x6000 | 3));
        const ScreenFrame f = scene.Draw();
        EXPECT_EQ(IndexAt(f, 20, 20), c.shown);
        EXPECT_EQ(LightAt(f, 20, 20), c.light);
    }
    // Without register 12's bit 3 every pixel is normal.
    Scene plain;
    plain.Solid(1, 1);
    plain.Cell(kPlaneA, 64, 2, 2, 1);
    EXPECT_EQ(LightAt(plain.Draw(), 20, 20), Light::Normal);
}

TEST(Screen, StatesItCannotDrawAreRefused) {
    savestate::StateImage none;
    none.gens = savestate::GensLayout(MachineImage{});
    const Result<ScreenFrame> noRegisters = DrawScreen(none);
    ASSERT_FALSE(noRegisters);
    EXPECT_EQ(noRegisters.error().what,
              "This save state keeps no VDP registers, which the screen is drawn by.");
    Scene masterSystem;
    masterSystem.Reg(1) = 0x40;
    savestate::StateImage state;
    state.gens = savestate::GensLayout(masterSystem.image);
    state.vdp = masterSystem.image.vdp;
    EXPECT_FALSE(DrawScreen(state));
}

TEST(Screen, ThePngKeepsColourRamIndicesAndTheLightInTheBlock) {
    Scene scene;
    scene.Reg(12) |= 0x08;
    scene.Solid(1, 7);
    scene.Cell(kPlaneA, 64, 0, 0, 0x8001);  // normal
    scene.Cell(kPlaneA, 64, 1, 0, 0x0001);  // shadow
    scene.Solid(2, 14);
    scene.Sprite(0, 0, 0, 1, 1, 0, 0xE002);  // the highlight operator over the normal cell
    const ScreenFrame f = scene.Draw();
    testing::MemorySink sink;
    ASSERT_TRUE(WriteScreenPng(f, scene.image.cram, sink));
    const testing::PngImage png = testing::ReadPng(sink.bytes);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 224u);
    ASSERT_EQ(png.palette.size(), 192u);
    EXPECT_EQ(png.At(3, 3), 128 + 7);
    EXPECT_EQ(png.At(11, 3), 64 + 7);
    const color::Rgb shadow = color::ShadowFromColorWord(Word(7));
    EXPECT_EQ(png.palette[64 + 7], (std::array<std::uint8_t, 3>{shadow.R, shadow.G, shadow.B}));
    // The ramp: a normal 7 (nibble 14) is 238, in shadow 119, in highlight 238 again.
    EXPECT_EQ(color::FromColorWord(0x000E).R, 238);
    EXPECT_EQ(color::ShadowFromColorWord(0x000E).R, 119);
    EXPECT_EQ(color::HighlightFromColorWord(0x0000).R, 119);
    EXPECT_EQ(color::HighlightFromColorWord(0x000E).R, 238);
}

}  // namespace
}  // namespace ripper::tiles
