// ripper-cli with kind files: the shipped Two-Eight kind ripping its sample, the kinds command,
// and kind files that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "levelart/kinds.h"
#include "sample_art.h"
#include "support/command_line.h"
#include "support/sample_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::FolderEntries;
using testing::Outcome;
using testing::ReadWholeFile;

Outcome Cli(const std::vector<std::string>& args) { return testing::Run(RunCommandLine, args); }

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

class KindFiles : public ::testing::Test {
protected:
    testing::SampleFolder samples;
    testing::TempFolder out;
    const samples::TwoEightSample twoEight = samples::MakeTwoEightSample();
    const std::string state = samples.Write("two-eight.gs0", twoEight.state);
    const std::string rom = samples.Write("two-eight.bin", twoEight.rom);
    const std::string kindFile = samples::TwoEightKindFile();
};

// Each shipped kind file's sample holds a built-in sample's art and layout in the kind's shape:
// recognised as its kind through its file, every file it rips is that built-in sample's.
TEST_F(KindFiles, EachShippedSampleRipsThroughItsFileAsItsBuiltInSample) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> files;
    } cases[] = {
        {{}, {"tiles128x128_1.bmp", "tiles128x128_2.bmp", "tiles16x16.bmp"}},
        {{"level", "--format", "png"}, {"level_bg.png", "level_fg.png"}},
        {{"level", "--format", "tmx"}, {"level.tmx", "level_chunks.png", "level_chunks.tsx"}},
    };
    int n = 0;
    for (const samples::ShippedKindSample& sample : samples::MakeShippedKindSamples()) {
        SCOPED_TRACE(sample.file);
        const std::string shortName = levelart::Describe(sample.kind).shortName;
        const std::string hackState = samples.Write(shortName + ".gs0", sample.state);
        const std::string hackRom =
            sample.rom.empty() ? "" : samples.Write(shortName + ".bin", sample.rom);
        const std::string said = "recognised as a " + levelart::Describe(sample.kind).name;
        for (const auto& c : cases) {
            const std::string mine = out / ("hack" + std::to_string(n)),
                              theirs = out / ("builtin-" + std::to_string(n++));
            std::vector<std::string> hack = c.args, builtIn = c.args;
            for (const std::string& arg :
                 {std::string("--kind-file"), sample.file, std::string("--out"), mine, hackState})
                hack.push_back(arg);
            if (!c.args.empty() && !hackRom.empty())
                hack.insert(hack.end() - 1, {"--rom", hackRom});
            for (const std::string& arg :
                 {std::string("--kind"), levelart::Describe(sample.builtIn).shortName,
                  std::string("--out"), theirs, samples.Sample(sample.builtIn)})
                builtIn.push_back(arg);
            const Outcome ripped = Cli(hack);
            ASSERT_EQ(ripped.status, 0) << ripped.err;
            EXPECT_NE(Lower(ripped.err).find(Lower(said)), std::string::npos) << ripped.err;
            ASSERT_EQ(Cli(builtIn).status, 0);
            EXPECT_EQ(FolderEntries(mine), c.files);
            for (const std::string& file : c.files)
                EXPECT_EQ(ReadWholeFile(mine + "/" + file), ReadWholeFile(theirs + "/" + file))
                    << file;
        }
    }
}

// The real program reads a kind file and rips a state of its kind under names in other scripts
// (on Windows through its wide entry), and prints the kind file's name back as given.
TEST_F(KindFiles, AKindFileAndAStateNamedInAnyScript) {
    const std::string hack = samples.Write("Хак.gs0", ReadWholeFile(state));
    const std::string named = samples.Write("種類 ✓.toml", ReadWholeFile(kindFile));
    const std::string folder = out / "ハック";
    Outcome run = testing::RunProgram(
        out, "--kind-file '" + named + "' --out '" + folder + "' '" + hack + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        FolderEntries(folder),
        (std::vector<std::string>{"tiles128x128_1.bmp", "tiles128x128_2.bmp", "tiles16x16.bmp"}));
    run = testing::RunProgram(out, "kinds --kind-file '" + named + "'");
    EXPECT_NE(run.out.find("sonic1-two-eight: \"Sonic 1 Two-Eight Save State\" (" +
                           testing::Printed(named) + ")\n"),
              std::string::npos)
        << run.out;
}

TEST_F(KindFiles, ALevelInTheRomWithoutTheRomOrWithAnotherFileIsRefused) {
    const std::string notes = samples.Write("notes.txt", std::vector<std::uint8_t>(0x400, 'x'));
    const struct {
        std::vector<std::string> rom;
        std::string said;
    } cases[] = {{{}, "give the ROM with ripper-cli level --rom FILE"},
                 {{"--rom", notes}, "This is not a Mega Drive ROM image"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"level", "--kind-file", kindFile, "--out", out / "x"};
        args.insert(args.end(), c.rom.begin(), c.rom.end());
        args.push_back(state);
        const Outcome refused = Cli(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
        EXPECT_TRUE(FolderEntries(out.path()).empty());
    }
}

TEST_F(KindFiles, KindsListsEveryKindAndShowsItsFile) {
    const Outcome listed = Cli({"kinds", "--kind-file", kindFile});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("sonic1: \"Sonic 1 Save State\" (built in)\n"), std::string::npos);
    EXPECT_NE(listed.out.find("cd: \"Sonic CD Save State\" (built in)\n"), std::string::npos);
    EXPECT_NE(listed.out.find("sonic1-two-eight: \"Sonic 1 Two-Eight Save State\" (" +
                              testing::Printed(kindFile) + ")\n"),
              std::string::npos)
        << listed.out;

    const Outcome shown = Cli({"kinds", "--show", "Sonic 2 Save State"});
    ASSERT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, levelart::RunKinds().Known(LoadAs::Sonic2).text);
    EXPECT_NE(shown.out.find("address = 0xFF9000"), std::string::npos);
    const Outcome hack = Cli({"kinds", "--kind-file", kindFile, "--show", "sonic1-two-eight"});
    EXPECT_EQ(hack.out, Text(ReadWholeFile(kindFile)));

    // A kind file takes one value: the save states after it are save states.
    const Outcome info = Cli({"info", "--kind-file", kindFile, state});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("recognised as a Sonic 1 Two-Eight save state"), std::string::npos);

    const Outcome unknown = Cli({"kinds", "--show", "sonic4"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
}

// Each refused with exit status 2 and one line naming the file, the line and the key; nothing
// is written and no kind is added.
TEST_F(KindFiles, BadKindFilesAreRefusedWithOneLine) {
    const std::string good = Text(ReadWholeFile(kindFile));
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    const struct {
        std::string name;
        std::string text;
        std::string said;
    } cases[] = {
        {"broken.toml", "name = [\"", ": this is not TOML."},
        {"binary.toml", std::string("\x00\x01\xff\xfe", 4), ": this is not TOML."},
        {"no-layout.toml", good.substr(0, good.find("[layout]")), "layout is missing"},
        {"typo.toml", changed("[layout]", "[layouts]"), "Line 30: layouts is not a key"},
        {"side.toml", changed("side = 128", "side = 64"), "large_tiles.side is 64"},
        {"outside.toml", changed("address = 0xFFB000", "address = 0xFFFE00"), "tiles16x16.address"},
        {"clash.toml", changed("short = \"sonic1-two-eight\"", "short = \"sonic2\""),
         "Its short name sonic2 is already a kind's"},
    };
    const std::size_t known = levelart::AllKinds().size();
    for (const auto& c : cases) {
        const std::string file =
            samples.Write(c.name, std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--kind-file", file, "--out", out / "x",
                                       samples.Sample(LoadAs::Sonic2)},
              std::vector<std::string>{"level", "--kind-file", file, "--out", out / "x",
                                       samples.Sample(LoadAs::Sonic2)},
              std::vector<std::string>{"kinds", "--kind-file", file}}) {
            const Outcome refused = Cli(args);
            EXPECT_EQ(refused.status, 2) << c.name;
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(refused.err.rfind("ripper-cli: " + testing::Printed(file) + ": ", 0), 0u)
                << refused.err;
            EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
            EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
        }
        EXPECT_TRUE(FolderEntries(out.path()).empty());
    }
    EXPECT_EQ(levelart::AllKinds().size(), known);
    const Outcome missing = Cli({"kinds", "--kind-file", out / "none.toml"});
    EXPECT_EQ(missing.status, 2);
}

}  // namespace
}  // namespace ripper::cli
