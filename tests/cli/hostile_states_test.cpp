// ripper-cli and files made to do harm or damaged: what each says and its exit status, and that
// nothing is written outside the output folder whatever a state's file is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "levelart/tables.h"
#include "savestate/machine_image.h"
#include "savestate/state_file.h"
#include "support/command_line.h"
#include "support/sample_folder.h"
#include "support/state_fixtures.h"
#include "support/state_makers.h"
#include "support/temp_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::Bytes;
using testing::FixtureBytes;
using testing::FolderEntries;
using testing::Printed;
using testing::ReadWholeFile;

TEST(HostileStates, EachSaysWhatItIsWithItsExitStatus) {
    testing::SampleFolder samples;
    testing::TempFolder in, out;
    const std::string sonic2 = samples.Sample(LoadAs::Sonic2);
    const Bytes blastem = FixtureBytes("blastem.state");
    const std::vector<std::size_t> sections = testing::BlastEmSections(blastem);
    const Bytes gpgx = FixtureBytes("genplus.gpgx.gz");
    const Bytes mednafen = testing::Deflate(FixtureBytes("mednafen-raw.mc0.gz"), 31);
    const Bytes retroArch = FixtureBytes("retroarch-raw.state.gz");

    Bytes twice = blastem;
    twice.insert(twice.end(), blastem.begin() + sections[9], blastem.begin() + sections[10]);
    Bytes nested = Bytes(savestate::kGensBytes, 1);
    for (int n = 0; n < 4; ++n) nested = testing::Deflate(nested, 31);
    Bytes trailing = mednafen;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    // A Gens signature and noise behind it: no kind's art.
    Bytes noise(savestate::kGensBytes);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : noise)
        b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    noise[0] = 'G', noise[1] = 'S', noise[2] = 'T';

    const std::string cut =
        in.Write("cut.state", Bytes(retroArch.begin(), retroArch.begin() + 0x80000));
    const std::string said = "ripper-cli: ";
    const auto about = [&](const std::string& path, const std::string& text) {
        return said + Printed(path) + ": " + text + "\n";
    };
    const auto state = [&](const std::string& name, const Bytes& bytes) {
        return in.Write(name, bytes);
    };
    const std::string unloaded = " Nothing was loaded.";

    const struct Case {
        std::string what;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"a BlastEm section given twice",
         {"info", state("twice.state", twice)},
         1,
         about(in / "twice.state",
               "This BlastEm save state cannot be read: its main RAM (section 10) is given twice, "
               "the second time at offset 141573.")},
        {"gzip four deep",
         {"info", state("nested.mc0", nested)},
         1,
         about(in / "nested.mc0",
               "This file is wrapped more than 3 times over (gzip or RetroArch inside one "
               "another), deeper than any save state.")},
        {"an empty gzip",
         {"--kind", "sonic2", "--out", out / "empty", state("empty.mc0", testing::Deflate({}, 31))},
         1,
         about(in / "empty.mc0",
               "This gzip file cannot be read: it inflates to nothing." + unloaded)},
        {"a RetroArch MEM block of 100 bytes",
         {"info",
          state("mem.state", testing::Blocks({{"MEM ", Bytes(gpgx.begin(), gpgx.begin() + 100)}}))},
         1,
         about(in / "mem.state",
               "This RetroArch save state cannot be read: its MEM block is 100 bytes long, too "
               "short to hold the video RAM and colours, which end at 140453.")},
        {"a gzip of 8 MB and a byte",
         {"info",
          state("large.mc0", testing::Deflate(Bytes(savestate::kMostStateBytes + 1, 0), 31))},
         1,
         about(in / "large.mc0",
               "This gzip file cannot be read: the data would inflate to more than 8 MB, more "
               "than any save state holds.")},
        {"8 MB of tiny Mednafen variables",
         {"info",
          state("tiny.mc0", testing::Deflate(testing::MednafenOfTinyVariables(1'398'000), 31))},
         1,
         about(in / "tiny.mc0",
               "This Mednafen save state cannot be read: it holds no work RAM (MAIN, work_ram, 64 "
               "KB).")},
        {"data after a gzip stream",
         {"info", state("trailing.mc0", trailing)},
         0,
         about(in / "trailing.mc0",
               "This gzip file holds 4 bytes after the end of its compressed data, which were "
               "not read.")},
        {"a RetroArch state cut after what is read",
         {"info", cut},
         0,
         about(cut,
               "This RetroArch save state ends 512016 bytes before the end of its MEM block: it "
               "was cut short, but what the tool reads of it is whole.")},
        {"noise ripped as the kind given",
         {"--kind", "sonic2", "--out", out / "noise", state("noise.gs0", noise)},
         0,
         about(in / "noise.gs0",
               "This save state does not look like a Sonic 2 save state (it scores 0.00 of 1 for "
               "that kind); it was read as one all the same, as asked.")},
        {"info of an empty name",
         {"info", ""},
         2,
         said + "STATE: the value is empty (see ripper-cli --help)\n"},
    };
    for (const Case& c : cases) {
        const testing::Outcome run = testing::Run(RunCommandLine, c.args);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
    }
    EXPECT_EQ(FolderEntries(out / "noise").size(), 3u);  // the rip went on
    EXPECT_EQ(FolderEntries(out.path()), std::vector<std::string>{"noise"});
}

// The map names the tileset, the tileset its image: neither is written when the image was not.
TEST(HostileStates, NoMapIsLeftWithoutItsImage) {
    testing::SampleFolder samples;
    testing::TempFolder out;
    ASSERT_TRUE(std::filesystem::create_directories(out / "tmx/level_chunks.png"));
    const testing::Outcome run =
        testing::Run(RunCommandLine, {"level", "--format", "tmx", "--kind", "sonic2", "--out",
                                      out / "tmx", samples.Sample(LoadAs::Sonic2)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("ripper-cli: " + Printed(out / "tmx/level_chunks.png") + ": ", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(" No file that names it was written.\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FolderEntries(out / "tmx"), std::vector<std::string>{"level_chunks.png"});
}

#if !defined(_WIN32)
// A state's folder stays inside --out whatever its file's name, and the name written into the
// GIMP palette is one line of UTF-8.
TEST(HostileStates, NamesStayInsideTheOutputFolderAndOnTheirLine) {
    testing::SampleFolder samples;
    testing::TempFolder in, out;
    const Bytes sonic2 = ReadWholeFile(samples.Sample(LoadAs::Sonic2));
    const std::vector<std::string> states = {
        in.Write("a.gs0", sonic2), in.Write("...gs0", sonic2), in.Write("..gs0", sonic2),
        in.Write("evil\n255 0 0\tinjected\n#\xff.gs0", sonic2)};
    std::vector<std::string> args = {"--kind", "sonic2", "--palette", "--out", out / "o"};
    args.insert(args.end(), states.begin(), states.end());
    const testing::Outcome run = testing::Run(RunCommandLine, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FolderEntries(out.path()), std::vector<std::string>{"o"});
    EXPECT_EQ(
        FolderEntries(out / "o"),
        (std::vector<std::string>{"a", "evil_255 0 0_injected_#\xEF\xBF\xBD", "state", "state-2"}));
    const Bytes gpl = ReadWholeFile(out / "o/evil_255 0 0_injected_#\xEF\xBF\xBD/palette.gpl");
    const std::string text(gpl.begin(), gpl.end());
    EXPECT_EQ(text.substr(0, text.find("Columns")),
              "GIMP Palette\nName: evil 255 0 0 injected #\xEF\xBF\xBD.gs0\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 64);
}
#endif

}  // namespace
}  // namespace ripper::cli
