// ripper-cli level --format tmx against the real client: Tiled's own renderer (tmxrasterizer,
// from Debian's tiled) draws each plane of the map to the pixels of the level picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "levelart/tables.h"
#include "sample_art.h"
#include "support/command_line.h"
#include "support/png_image.h"
#include "support/sample_folder.h"
#include "support/temp_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::FolderEntries;
using testing::ReadWholeFile;

// Runs the command line through testing::Run and returns its status and its printed output.
testing::Outcome Cli(const std::vector<std::string>& args) {
    return testing::Run(RunCommandLine, args);
}

TEST(TiledMaps, TheFilesOfTheMapAndTheirLines) {
    testing::SampleFolder samples;
    testing::TempFolder out;
    const testing::Outcome run = Cli({"level", "--format", "tmx", "--kind", "sonic2", "--out",
                                      out / "map", samples.Sample(LoadAs::Sonic2)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FolderEntries(out / "map"),
              (std::vector<std::string>{"level.tmx", "level_chunks.png", "level_chunks.tsx"}));
    // Only the map line gives sizes: 7 by 2 chunks of 128 pixels make 7 × 128 = 896 by 2 × 128 =
    // 256 pixels.
    EXPECT_EQ(run.out, testing::Printed(out / "map/level_chunks.png") + "\n" +
                           testing::Printed(out / "map/level_chunks.tsx") + "\n" +
                           testing::Printed(out / "map/level.tmx") +
                           ": 7 x 2 tiles of 128x128, 896 x 256 pixels\n");
    // Option combinations that are refused, each with the message that must follow the prefix.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } refused[] = {
        {{"level", "--format", "tmx", "--plane", "fg"},
         "--plane is for pictures: a Tiled map (--format tmx) holds both planes"},
        {{"level", "--tiles", "blocks"}, "--tiles is only for Tiled maps (--format tmx)"},
        {{"--format", "tmx"}, "--format: tmx not in {bmp,png}"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args = c.args;
        // A state and an output folder are added, so the refusal comes from the options alone.
        args.insert(args.end(), {"--out", out / "refused", samples.Sample(LoadAs::Sonic2)});
        const testing::Outcome bad = Cli(args);
        // A usage error gives status 2 and a single line that points to --help.
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.err, "ripper-cli: " + c.error + " (see ripper-cli --help)\n");
    }
}

#if !defined(_WIN32)
// Every sample with a layout, by chunks and by blocks, both planes; outside the plane and where a
// cell is empty, Tiled draws nothing and the picture colour 0.
TEST(TiledMaps, TiledDrawsTheLevelPictures) {
    // The offscreen Qt platform lets tmxrasterizer run without a display. If it cannot run at all,
    // the test is skipped and not failed.
    if (std::system("QT_QPA_PLATFORM=offscreen tmxrasterizer --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmxrasterizer (Debian's tiled) is not installed";
    testing::SampleFolder samples;
    testing::TempFolder out;
    const char* const kinds[] = {"sonic1", "sonic2", "sonic3", "cd"};
    for (const LoadAs kind : {LoadAs::Sonic1, LoadAs::Sonic2, LoadAs::Sonic3, LoadAs::SonicCD}) {
        // The CD entry is replaced on the next line, which adds --mmd.
        std::vector<std::string> state = {"--kind", kinds[static_cast<int>(kind) % 4]};
        if (kind == LoadAs::SonicCD) state = {"--kind", "cd", "--mmd", samples.Mmd()};
        state.push_back(samples.Sample(kind));
        // The plain PNG pictures of the level, which Tiled's drawing is checked against.
        const std::string pictures = out / (samples::SampleFileName(kind) + "-png");
        std::vector<std::string> args = {"level", "--format", "png", "--out", pictures};
        args.insert(args.end(), state.begin(), state.end());
        ASSERT_EQ(Cli(args).status, 0);
        for (const char* tiles : {"chunks", "blocks"}) {
            const std::string map = out / (samples::SampleFileName(kind) + "-" + tiles);
            SCOPED_TRACE(map);
            args = {"level", "--format", "tmx", "--tiles", tiles, "--out", map};
            args.insert(args.end(), state.begin(), state.end());
            ASSERT_EQ(Cli(args).status, 0);
            // When xmllint is installed, both XML files must be well-formed. Without it this check
            // is left out.
            if (std::system("xmllint --version > /dev/null 2>&1") == 0) {
                for (const std::string& xml :
                     {map + "/level.tmx", map + "/level_" + tiles + ".tsx"})
                    EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0) << xml;
            }
            // tmxrasterizer draws only the named layer, so each plane is compared with its own
            // picture.
            for (const std::string layer : {"fg", "bg"}) {
                const std::string shown = map + "-" + layer + ".png";
                ASSERT_EQ(
                    std::system(("QT_QPA_PLATFORM=offscreen tmxrasterizer --show-layer " + layer +
                                 " '" + map + "/level.tmx' '" + shown + "' > /dev/null 2>&1")
                                    .c_str()),
                    0);
                const testing::RgbaImage tiled = testing::ReadPngRgba(ReadWholeFile(shown));
                const testing::PngImage level =
                    testing::ReadPng(ReadWholeFile(pictures + "/level_" + layer + ".png"));
                ASSERT_TRUE(tiled.ok && level.ok);
                // Tiled's picture may be larger than the level picture, but never smaller.
                ASSERT_GE(tiled.width, level.width);
                ASSERT_GE(tiled.height, level.height);
                int differ = 0;
                for (std::uint32_t y = 0; y < tiled.height; ++y)
                    for (std::uint32_t x = 0; x < tiled.width; ++x) {
                        // Four bytes per pixel, rows one after another, so pixel (x, y) starts at
                        // (y × width + x) × 4.
                        const std::uint8_t* p = &tiled.rgba[(std::size_t{y} * tiled.width + x) * 4];
                        // Outside the level picture, Tiled must leave the pixel fully transparent.
                        if (x >= level.width || y >= level.height) {
                            differ += p[3] != 0;
                            continue;
                        }
                        const std::uint8_t index = level.At(x, y);
                        // A transparent pixel is allowed only where the level picture uses colour
                        // 0.
                        if (p[3] == 0) {
                            differ += index != 0;
                            continue;
                        }
                        const auto& rgb = level.palette[index];
                        // Any other pixel must be fully opaque and match the RGB of the palette
                        // entry that the level picture uses there.
                        differ += p[3] != 255 || p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2];
                    }
                // Every mismatch is counted, so one failure reports the whole layer.
                EXPECT_EQ(differ, 0) << layer;
            }
        }
    }
}
#endif

}  // namespace
}  // namespace ripper::cli
