// ripper-cli level --plane composed: the level as the game shows it, checked against a reference
// drawn here pixel by pixel from the tables, with and without the water; and the underwater
// palette for the sheets (--palette-source water).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "levelart/decoders.h"
#include "levelart/level_layout.h"
#include "sample_art.h"
#include "support/command_line.h"
#include "support/level_state.h"
#include "support/png_image.h"
#include "support/sample_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::Outcome;
using testing::Printed;
using testing::ReadWholeFile;

Outcome Cli(const std::vector<std::string>& args) { return testing::Run(RunCommandLine, args); }

// The colour number (line x 16 + colour) a plane of 128x128 chunks shows at pixel (x, y) among
// the patterns of one priority, or -1 where it shows nothing (colour 0, or no cell); the plane
// repeats across when `wrap`.
int PlanePixel(const levelart::LevelArt& art, const levelart::LayoutPlane& plane, int x, int y,
               bool high, bool wrap) {
    int column = x / 128;
    if (wrap) column %= plane.columns;
    if (column >= plane.columns || y / 128 >= plane.rows) return -1;
    const levelart::ChunkEntry& e =
        art.Tiles128x128[plane.at(column, y / 128)].at(x % 128 / 16, y % 128 / 16);
    // The 16x16 tile mirrored whole, then the pattern of the quarter, mirrored by its own flips.
    int u = x % 16, v = y % 16;
    if (e.Direction & 1) u = 15 - u;
    if (e.Direction & 2) v = 15 - v;
    const levelart::TileMapping& m = art.Tiles16x16[e.Tile].Mappings[v / 8 * 2 + u / 8];
    if ((m.Priority != 0) != high) return -1;
    const int px = m.Direction & 1 ? 7 - u % 8 : u % 8, py = m.Direction & 2 ? 7 - v % 8 : v % 8;
    const int k = art.Tiles8x8[m.Tile].at(px, py);
    return k == 0 ? -1 : m.Pallete * 16 + k;
}

class ComposedLevel : public ::testing::Test {
protected:
    testing::SampleFolder samples;
    testing::TempFolder out;
};

// The Sonic 2 sample keeps water: an underwater palette, a water level part way down a row of
// 16x16 cells, and a backdrop colour. Drawn from it, and from a state of the same art and water
// whose background is narrower and lower than its foreground.
TEST_F(ComposedLevel, EqualsTheGamesDrawingWithAndWithoutWater) {
    const levelart::PalleteTable water = samples::SampleUnderwaterPallete();
    const std::string sample = samples.Sample(LoadAs::Sonic2);
    const levelart::LevelLayout whole =
        *levelart::ReadLevelLayout(ReadWholeFile(sample), LoadAs::Sonic2);
    // Its background: three chunks of the foreground's lower row, whose patterns leave places
    // clear; every odd 16x16 tile's patterns of high priority.
    levelart::LayoutPlane narrow{3, 1, {}};
    for (int c = 0; c < 3; ++c) narrow.cells.push_back(whole.foreground.at(c + 2, 1));
    std::vector<std::uint8_t> state =
        testing::Sonic2StateWithLayout(levelart::Trimmed(whole.foreground), narrow);
    const std::uint32_t tiles = levelart::BlocksOf(LoadAs::Sonic2).tiles16x16.offset;
    for (int t = 1; t < levelart::kTiles16x16; t += 2)
        for (int q = 0; q < 4; ++q) state[tiles + 8 * t + 2 * q] |= 0x80;
    samples::AddWater(state, LoadAs::Sonic2);
    const std::string narrower = out.Write("narrow.gs0", state);
    const int backdrop = (samples::kSampleBackdrop >> 4 & 3) * 16 + (samples::kSampleBackdrop & 15);
    int behind = 0, high = 0, backdrops = 0, repeated = 0;  // the drawing's cases all occur
    for (const std::string& path : {sample, narrower}) {
        // The tables as the state holds them (the decoders are checked elsewhere).
        const auto art = std::make_unique<levelart::LevelArt>();
        ASSERT_TRUE(levelart::DecodeSaveState(ReadWholeFile(path), LoadAs::Sonic2, *art));
        const levelart::LevelLayout layout =
            *levelart::ReadLevelLayout(ReadWholeFile(path), LoadAs::Sonic2);
        const levelart::LayoutPlane fg = levelart::Trimmed(layout.foreground);
        const levelart::LayoutPlane bg = levelart::Trimmed(layout.background);
        const int width = fg.columns * 128, height = std::max(fg.rows, bg.rows) * 128;
        const auto expected = [&](int x, int y, bool wet) {
            int n = backdrop;
            for (const int shown :
                 {PlanePixel(*art, bg, x, y, false, true), PlanePixel(*art, fg, x, y, false, false),
                  PlanePixel(*art, bg, x, y, true, true), PlanePixel(*art, fg, x, y, true, false)})
                if (shown >= 0) n = shown;
            return wet && y >= samples::kSampleWaterLevel ? n + 64 : n;
        };
        for (const bool wet : {true, false}) {
            SCOPED_TRACE(path + (wet ? " --water (the default)" : " --no-water"));
            const std::string folder = out / (wet ? "wet" : "dry");
            std::vector<std::string> args = {"level", "--plane", "composed", "--out", folder, path};
            if (!wet) args.insert(args.begin() + 3, "--no-water");
            for (const char* format : {"png", "bmp"}) {
                std::vector<std::string> with = args;
                with.insert(with.begin() + 1, {"--format", format});
                const Outcome run = Cli(with);
                ASSERT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(run.out, Printed(folder + "/level_composed." + format) +
                                       ": 7 x 2 tiles of 128x128, 896 x 256 pixels\n");
            }
            const testing::PngImage png =
                testing::ReadPng(ReadWholeFile(folder + "/level_composed.png"));
            ASSERT_TRUE(png.ok);
            ASSERT_EQ(png.width, static_cast<std::uint32_t>(width));
            ASSERT_EQ(png.height, static_cast<std::uint32_t>(height));
            // The game's 64 colours, then the underwater ones where water is drawn.
            ASSERT_EQ(png.palette.size(), wet ? 128u : 64u);
            for (std::size_t n = 0; n < png.palette.size(); ++n) {
                const levelart::PalColor c = (n < 64 ? art->Pallete : water)[n % 64 / 16][n % 16];
                ASSERT_EQ(png.palette[n], (std::array<std::uint8_t, 3>{c.R, c.G, c.B})) << n;
            }
            const std::vector<std::uint8_t> bmp =
                testing::BmpPixelsTopDown(ReadWholeFile(folder + "/level_composed.bmp"));
            ASSERT_EQ(bmp.size(), static_cast<std::size_t>(width) * height * 3);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int n = expected(x, y, wet);
                    ASSERT_EQ(png.At(x, y), n) << x << ", " << y;
                    const levelart::PalColor c =
                        (n < 64 ? art->Pallete : water)[n % 64 / 16][n % 16];
                    const std::uint8_t* p =
                        bmp.data() + (static_cast<std::size_t>(y) * width + x) * 3;
                    ASSERT_TRUE(p[0] == c.B && p[1] == c.G && p[2] == c.R) << x << ", " << y;
                    if (!wet) continue;
                    backdrops += n % 64 == backdrop;
                    high += PlanePixel(*art, bg, x, y, true, true) >= 0 &&
                            PlanePixel(*art, fg, x, y, false, false) >= 0;
                    behind += PlanePixel(*art, fg, x, y, false, false) < 0 &&
                              PlanePixel(*art, bg, x, y, false, true) >= 0;
                    repeated +=
                        x >= bg.columns * 128 && PlanePixel(*art, bg, x, y, false, true) >= 0;
                }
        }
    }
    EXPECT_GT(backdrops, 0);
    EXPECT_GT(high, 0);
    EXPECT_GT(behind, 0);
    EXPECT_GT(repeated, 0);
}

TEST_F(ComposedLevel, OptionsThatDoNotGoWithIt) {
    const std::string sonic2 = samples.Sample(LoadAs::Sonic2);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said;
    } cases[] = {
        {{"level", "--water", sonic2}, 2, "--plane composed"},
        {{"level", "--plane", "fg", "--no-water", sonic2}, 2, "--plane composed"},
        {{"level", "--plane", "composed", "--priority", "low", sonic2}, 2, "--priority"},
        {{"level", "--plane", "composed", "--format", "tmx", sonic2}, 2, "--plane"},
        {{"--palette-source", "water", "--kind", "cd", "--mmd", samples.Mmd(),
          samples.Sample(LoadAs::SonicCD)},
         2,
         "A Sonic CD save state keeps no underwater palette"},
        // Recognised as a kind that keeps none: that state is not ripped.
        {{"--palette-source", "water", samples.Sample(LoadAs::SonicCrackers)},
         1,
         "A Sonic Crackers save state keeps no underwater palette"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end() - 1, {"--out", out / "x"});
        const Outcome run = Cli(args);
        EXPECT_EQ(run.status, c.status) << args[1];
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out / "x")) << args[1];
    }
    // A kind that keeps no water level: --water says so and draws the level dry.
    const Outcome run =
        Cli({"level", "--plane", "composed", "--water", "--format", "png", "--kind", "cd", "--mmd",
             samples.Mmd(), "--out", out / "cd", samples.Sample(LoadAs::SonicCD)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("A Sonic CD save state keeps no water level. The level is drawn "
                           "without water."),
              std::string::npos)
        << run.err;
    const testing::PngImage png = testing::ReadPng(ReadWholeFile(out / "cd/level_composed.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.palette.size(), 64u);
}

// The sheets in the underwater palette: its 128 bytes are the palette words the state holds.
TEST_F(ComposedLevel, ThePaletteSourceWater) {
    const Outcome run = Cli({"--palette", "--palette-source", "water", "--out", out / "w",
                             samples.Sample(LoadAs::Sonic2)});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::uint8_t> words = ReadWholeFile(out / "w/palette.bin");
    ASSERT_EQ(words.size(), 128u);
    const levelart::PalleteTable water = samples::SampleUnderwaterPallete();
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(words[2 * n] << 8 | words[2 * n + 1], color::ToPaletteWord(water[n / 16][n % 16]))
            << n;
}

}  // namespace
}  // namespace ripper::cli
