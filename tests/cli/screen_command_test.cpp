// ripper-cli screen: the screen each state was saved on as a PNG file in its folder, what it
// prints, and the states it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "sample_art.h"
#include "savestate/machine_image.h"
#include "support/command_line.h"
#include "support/png_image.h"
#include "support/sample_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::Outcome;
using testing::ReadWholeFile;

Outcome Cli(const std::vector<std::string>& args) { return testing::Run(RunCommandLine, args); }

TEST(ScreenCommand, WritesEachStatesScreenIntoItsFolder) {
    testing::SampleFolder samples;
    testing::TempFolder out;
    const std::string sonic1 = samples.Sample(LoadAs::Sonic1),
                      sonic2 = samples.Sample(LoadAs::Sonic2);
    // The states may come before the command, as with the others.
    const Outcome run = Cli({sonic1, "screen", "--out", out.path(), sonic2});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string first = out / "sample-sonic1/screen.png",
                      second = out / "sample-sonic2/screen.png";
    EXPECT_EQ(run.out, testing::Printed(first) + ": 320 x 224 pixels\n" + testing::Printed(second) +
                           ": 320 x 224 pixels\n");
    const testing::PngImage png = testing::ReadPng(ReadWholeFile(second));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 224u);
    EXPECT_EQ(png.palette.size(), 192u);
    // The samples turn shadow and highlight off: every pixel is a colour of colour RAM itself.
    for (const std::uint8_t index : png.indices) ASSERT_LT(index, 64);
}

TEST(ScreenCommand, AStateWithoutRegistersIsRefusedAndTheOthersDrawn) {
    testing::SampleFolder samples;
    testing::TempFolder out;
    // A KGen98 state cut after its colours keeps no registers.
    std::vector<std::uint8_t> kgen(0x22098 + 128, 0);
    kgen[0] = 'K', kgen[1] = 'S', kgen[2] = 'S', kgen[3] = 1;
    const std::string none = samples.Write("none.kss", kgen);
    const Outcome run = Cli(
        {"screen", "--out", out.path(), none, samples.Sample(LoadAs::Sonic2), out / "missing.gs0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(testing::Printed(none) +
                           ": This save state keeps no VDP registers, which the screen is drawn "
                           "by. No screen was drawn.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("missing.gs0"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("sample-sonic2"), std::string::npos) << run.out;
    EXPECT_EQ(Cli({"screen"}).status, 2);
}

}  // namespace
}  // namespace ripper::cli
