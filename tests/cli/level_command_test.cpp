/*
 * Tests the level command from its argument list to the files it writes. Each run goes through
 * RunCommandLine in-process and returns an Outcome of exit status, stdout and stderr. The test
 * then checks the lines printed for each plane, the error lines, and what is left in a temporary
 * output folder. The cases cover each kind with a layout, a single plane, a kind whose layout is
 * not known, an all-zero palette and a plane file that cannot be written. They also cover save
 * states given before the command word as well as after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_folder.h"
#include "levelart/decoders.h"
#include "sample_art.h"
#include "support/command_line.h"
#include "support/png_image.h"
#include "support/sample_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::FolderEntries;
using testing::Outcome;
using testing::Printed;
using testing::ReadWholeFile;

// Runs the whole command line in-process on args, so the checks below see its status and both
// streams.
Outcome Cli(const std::vector<std::string>& args) { return testing::Run(RunCommandLine, args); }

class LevelCommand : public ::testing::Test {
protected:
    // samples holds one sample save state of each kind (plus the Sonic CD MMD file); out is where
    // every run in a test writes its folders.
    testing::SampleFolder samples;
    testing::TempFolder out;
};

TEST_F(LevelCommand, EachKindWithALayoutDrawsBothPlanesAndSaysTheirSize) {
    // size is the edge in pixels of one layout tile of that kind, 256 or 128, which the printed
    // sizes and the picture's dimensions are checked against.
    const struct {
        LoadAs kind;
        const char* name;
        int size;
    } cases[] = {{LoadAs::Sonic1, "sonic1", 256},
                 {LoadAs::Sonic2, "sonic2", 128},
                 {LoadAs::Sonic3, "sonic3", 128},
                 {LoadAs::SonicCD, "cd", 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = out / c.name;
        std::vector<std::string> args = {"level", "--kind", c.name, "--format",
                                         "png",   "--out",  folder, samples.Sample(c.kind)};
        // A Sonic CD state cannot be loaded without its MMD file, so --mmd FILE is inserted before
        // "--format" (index 3, after "level --kind cd").
        if (c.kind == LoadAs::SonicCD) args.insert(args.begin() + 3, {"--mmd", samples.Mmd()});
        const Outcome run = Cli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // Each path as written, with its size beside it.
        const std::string size = std::to_string(c.size);
        // The sample layout is 7 x 2 tiles; for Sonic 2, with size 128, this reads ": 7 x 2 tiles
        // of 128x128, 896 x 256 pixels".
        const std::string sizes = ": 7 x 2 tiles of " + size + "x" + size + ", " +
                                  std::to_string(7 * c.size) + " x " + std::to_string(2 * c.size) +
                                  " pixels\n";
        // Foreground comes first, then background, each path as Printed shows it followed by the
        // same size line.
        EXPECT_EQ(run.out, Printed(folder + "/level_fg.png") + sizes +
                               Printed(folder + "/level_bg.png") + sizes);
        // No .png path on stderr means neither plane was reported as failing.
        EXPECT_EQ(run.err.find(".png"), std::string::npos) << run.err;
        // The written foreground's header must agree with the pixel size just printed.
        const testing::PngImage image = testing::ReadPng(ReadWholeFile(folder + "/level_fg.png"));
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, 7u * c.size);
        EXPECT_EQ(image.height, 2u * c.size);
    }
}

TEST_F(LevelCommand, PlanesKindsWithoutALayoutAndAPaletteNotYetWritten) {
    Outcome run = Cli({"level", "--kind", "sonic2", "--plane", "bg", "--out", out / "bg",
                       samples.Sample(LoadAs::Sonic2)});
    ASSERT_EQ(run.status, 0) << run.err;
    // With --plane bg only the background is drawn, and without --format the file is a BMP.
    EXPECT_EQ(FolderEntries(out / "bg"), std::vector<std::string>{"level_bg.bmp"});

    // Sonic Crackers has no known layout, so the run fails with status 1 and one error line.
    run = Cli({"level", "--kind", "crackers", "--out", out / "none",
               samples.Sample(LoadAs::SonicCrackers)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ripper-cli: " + Printed(samples.Sample(LoadAs::SonicCrackers)) +
                           ": The level layout of a Sonic Crackers Save State is not known, so "
                           "no level picture can be made of it.\n");
    // The failed run made no "none" folder; only the first run's "bg" is there.
    EXPECT_TRUE(FolderEntries(out.path()) == std::vector<std::string>{"bg"});

    // A state whose palette block is all zero, as an emulator still running may leave it: the
    // rip goes on and says so.
    const auto art = samples::MakeSampleArt();
    std::vector<std::uint8_t> state = samples::EncodeSaveState(*art, LoadAs::Sonic2);
    const levelart::Block palette = levelart::BlocksOf(LoadAs::Sonic2).pallete;
    // Zeroes just the Sonic 2 palette block, from its offset to its end, and leaves the rest of
    // the encoded state as it was.
    std::fill(state.begin() + palette.offset, state.begin() + palette.end(), 0);
    const std::string black = samples.Write("black.gs0", state);
    // The same state is given once to the level command and once to the default rip with no
    // command word; both must succeed and both must print the all-zero palette notice.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"level", "--kind", "sonic2", "--out", out / "black", black},
          std::vector<std::string>{"--kind", "sonic2", "--out", out / "black", black}}) {
        run = Cli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(
            run.err.find("ripper-cli: " + Printed(black) + ": " + levelart::kPalleteAllZero + "\n"),
            std::string::npos)
            << run.err;
    }

    // A plane that cannot be written is reported; the other is still written.
    const std::string blocked = out / "blocked";
    // A folder at the foreground file's path makes that one write fail.
    ASSERT_TRUE(MakeFolder(blocked + "/level_fg.bmp").ok());
    run = Cli({"level", "--kind", "sonic2", "--out", blocked, samples.Sample(LoadAs::Sonic2)});
    // Status 1 for the failed plane, yet the background is still written and printed with its 896
    // x 256 size (7 x 128, 2 x 128).
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              Printed(blocked + "/level_bg.bmp") + ": 7 x 2 tiles of 128x128, 896 x 256 pixels\n");
    // rfind at 0 checks that stderr starts with the error for the foreground file.
    EXPECT_EQ(run.err.rfind("ripper-cli: " + Printed(blocked + "/level_fg.bmp") + ": ", 0), 0u)
        << run.err;
    // The only newline is the last character, so stderr holds exactly one error line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// The usage line's order, the states before the command, draws the same as the states after it;
// states on both sides are all drawn.
TEST_F(LevelCommand, StatesBeforeTheCommandAreItsOwn) {
    const std::string sonic2 = samples.Sample(LoadAs::Sonic2),
                      sonic1 = samples.Sample(LoadAs::Sonic1);
    const Outcome after = Cli({"level", "--format", "png", "--out", out / "after", sonic2});
    // The same state placed before "level" must produce a foreground picture identical, byte for
    // byte, to the one from placing it after.
    const Outcome before = Cli({sonic2, "level", "--format", "png", "--out", out / "before"});
    ASSERT_EQ(after.status, 0) << after.err;
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_EQ(ReadWholeFile(out / "before/level_fg.png"),
              ReadWholeFile(out / "after/level_fg.png"));
    // One state before the command and one after it; both must be taken, and the folder is checked
    // for exactly two entries.
    const Outcome both = Cli({sonic1, "level", "--out", out / "both", sonic2});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(FolderEntries(out / "both").size(), 2u);
    // A command that takes no states is given none; info without one has none.
    EXPECT_EQ(Cli({sonic2, "map", "info", "m.map"}).err,
              "ripper-cli: map takes no save states (see ripper-cli --help)\n");
    // info given no state is a command-line error, answered with the usage pointer.
    EXPECT_EQ(Cli({"info"}).err, "ripper-cli: STATE is required (see ripper-cli --help)\n");
}

}  // namespace
}  // namespace ripper::cli
