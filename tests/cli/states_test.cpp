// ripper-cli and the save states of today's emulators: every format ripped alike, several states
// in one run, the kind recognised, the palette of the screen, and what `info` says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "levelart/decoders.h"
#include "sample_art.h"
#include "savestate/machine_image.h"
#include "support/command_line.h"
#include "support/sample_folder.h"
#include "support/state_fixtures.h"
#include "support/temp_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::FolderEntries;
using testing::Outcome;
using testing::Printed;
using testing::ReadWholeFile;

// Each test runs the command line through testing::Run, which returns its exit status and the text
// it wrote to out and to err.
Outcome Cli(const std::vector<std::string>& args) { return testing::Run(RunCommandLine, args); }

// The name --kind takes for a kind, chosen by the enumerator's value, so the order of this array
// must follow the order of LoadAs and only the values 0 to 4 are covered.
std::string ShortName(LoadAs kind) {
    static const char* const kNames[] = {"sonic1", "sonic2", "sonic3", "crackers", "cd"};
    return kNames[static_cast<int>(kind)];
}

// Each test gets a new sample folder and a new empty output folder, so files left by one test are
// never seen by another.
class States : public ::testing::Test {
protected:
    // Every file of two folders the same, byte for byte.
    void ExpectSameFiles(const std::string& a, const std::string& b) {
        // The names must not be empty, because two empty or missing folders would otherwise pass
        // as the same.
        const auto names = FolderEntries(a);
        ASSERT_FALSE(names.empty()) << a;
        // Both listings must match whole, so an extra file or a missing one in b fails here before
        // any bytes are compared.
        ASSERT_EQ(FolderEntries(b), names) << b;
        for (const std::string& name : names)
            EXPECT_TRUE(ReadWholeFile(a + "/" + name) == ReadWholeFile(b + "/" + name))
                << b << "/" << name;
    }

    // Holds the sample states that the tests read and the files they write as input.
    testing::SampleFolder samples;
    // The folder the rips write into; every test gives each run a folder of its own inside it.
    testing::TempFolder out;
};

// The test ROM's memory, saved by each emulator, rips to the same sheets as the Gens state of it,
// whatever kind it is ripped as; and with --palette-source cram, to the palette on its screen.
TEST_F(States, EveryEmulatorsStateRipsToTheSameFilesAsItsGensState) {
    // One file per entry of kStateFixtures, written into the sample folder.
    std::vector<std::string> fixtures;
    for (const testing::StateFixture& fixture : testing::kStateFixtures)
        fixtures.push_back(testing::FixtureFile(samples, fixture.file));
    // The colour words the test ROM's memory holds, which every fixture saved.
    const savestate::MachineImage rom = testing::TestRomImage();
    std::vector<std::uint8_t> screen;
    // palette.bin holds each colour word high byte first, so a word 0x0EEE becomes the bytes 0x0E,
    // 0xEE.
    for (const std::uint16_t color : rom.cram)
        screen.insert(screen.end(), {std::uint8_t(color >> 8), std::uint8_t(color)});

    // Each built-in kind is forced with --kind, so the result does not depend on how the state is
    // recognised.
    for (LoadAs kind : levelart::kBuiltInKinds) {
        SCOPED_TRACE(levelart::ItemText(kind));
        std::vector<std::string> args = {"--kind", ShortName(kind), "--patterns"};
        // The CD kind needs the --mmd file as well as the state.
        if (kind == LoadAs::SonicCD) args.insert(args.end(), {"--mmd", samples.Mmd()});
        // Each fixture rips into a folder named after the kind and its index, such as sonic20 for
        // the first fixture under sonic2.
        for (std::size_t n = 0; n < fixtures.size(); ++n) {
            std::vector<std::string> run = args;
            run.insert(run.end(),
                       {"--out", out / (ShortName(kind) + std::to_string(n)), fixtures[n]});
            const Outcome ripped = Cli(run);
            ASSERT_EQ(ripped.status, 0) << fixtures[n] << ": " << ripped.err;
            // The element two from the end of run is the --out folder added above, because the
            // fixture path comes last. The first fixture's folder is the reference that every
            // later one is compared with.
            if (n > 0) ExpectSameFiles(out / (ShortName(kind) + "0"), run[run.size() - 2]);
        }
    }
    for (const std::string& fixture : fixtures) {
        // The index comes from the element's distance from the start of the vector, so the third
        // fixture writes into cram-2.
        const std::string folder = out / ("cram-" + std::to_string(&fixture - fixtures.data()));
        const Outcome run = Cli({"--kind", "sonic2", "--palette", "--palette-source", "cram",
                                 "--out", folder, fixture});
        ASSERT_EQ(run.status, 0) << run.err;
        // With cram as the source, palette.bin must be exactly the ROM's colour words, whatever
        // emulator saved the state.
        EXPECT_EQ(ReadWholeFile(folder + "/palette.bin"), screen) << fixture;
    }
}

TEST_F(States, SeveralStatesInOneRunEachIntoAFolderOfItsOwn) {
    const std::string a = samples.Sample(LoadAs::Sonic1);
    // The same state under another name and another extension: recognised from its bytes.
    const std::string b =
        samples.Write("act1.state", ReadWholeFile(samples.Sample(LoadAs::Sonic1)));
    // A file of zero bytes only, which holds no game's level art, so recognition fails and nothing
    // is written for it.
    const std::string unknown = samples.Write("blank.gs0", std::vector<std::uint8_t>(0x22478, 0));
    const std::string c = samples.Sample(LoadAs::Sonic3);
    // The run carries on past the unrecognised file and the missing one, and ends with status 1
    // because some inputs failed.
    const Outcome run = Cli({"--out", out / "sheets", a, b, unknown, out / "missing.gs0", c});
    EXPECT_EQ(run.status, 1);
    // A folder is named after the file without its extension. The blank file and the missing file
    // get no folder.
    EXPECT_EQ(FolderEntries(out / "sheets"),
              (std::vector<std::string>{"act1", "sample-sonic1", "sample-sonic3"}));
    for (const char* folder : {"act1", "sample-sonic1"})
        EXPECT_EQ(FolderEntries(out / "sheets/" + folder),
                  (std::vector<std::string>{"tiles16x16.bmp", "tiles256x256_1.bmp",
                                            "tiles256x256_2.bmp"}));
    // act1 holds the same bytes as the Sonic 1 sample, so its sheets must match byte for byte.
    ExpectSameFiles(out / "sheets/act1", out / "sheets/sample-sonic1");
    // The messages come in input order. The thanks line follows only the first Sonic 1 state, not
    // the second.
    EXPECT_EQ(run.err,
              "ripper-cli: " + Printed(a) + ": recognised as a Sonic 1 save state\n" +
                  "ripper-cli: Support with Sonic 1 it's possible thanks to Brannock. Go and give "
                  "thanks to him! Thanks a lot! :D\n" +
                  "ripper-cli: " + Printed(b) + ": recognised as a Sonic 1 save state\n" +
                  "ripper-cli: " + Printed(unknown) +
                  ": No game's level art was recognised in this save state. If you know which "
                  "game it comes from, give the kind with --kind. Nothing was loaded.\n" +
                  "ripper-cli: " + Printed(out / "missing.gs0") +
                  ": This file does not exist. Nothing was loaded.\n" +
                  "ripper-cli: " + Printed(c) + ": recognised as a Sonic 3 save state\n");

    // Two states of one name in different folders, and level pictures the same way.
    testing::TempFolder other;
    // The same state under the same file name in another folder, so the two output folders would
    // clash.
    const std::string twin =
        other.Write("sample-sonic2.gs0", ReadWholeFile(samples.Sample(LoadAs::Sonic2)));
    const Outcome level = Cli({"level", "--quiet", "--plane", "fg", "--out", out / "levels",
                               samples.Sample(LoadAs::Sonic2), twin});
    EXPECT_EQ(level.status, 0) << level.err;
    // The second state of the same name gets the suffix -2 instead of overwriting the first.
    EXPECT_EQ(FolderEntries(out / "levels"),
              (std::vector<std::string>{"sample-sonic2", "sample-sonic2-2"}));
    for (const char* name : {"sample-sonic2", "sample-sonic2-2"})
        EXPECT_EQ(FolderEntries(out / "levels/" + name), std::vector<std::string>{"level_fg.bmp"});
}

TEST_F(States, NoticesQuietAndVerbose) {
    testing::TempFolder folder;
    const std::string gst = testing::FixtureFile(folder, "blastem.gst");
    const std::string retroarch = testing::FixtureFile(folder, "retroarch.state");
    const std::string s2 = samples.Sample(LoadAs::Sonic2);
    // A Sonic 2 state whose art is still being loaded, which draws a warning when it is ripped
    // without --quiet.
    const std::string loading = samples.Write(
        "loading.gs0", samples::EncodeSaveState(*samples::MakeStillLoadingArt(), LoadAs::Sonic2));
    struct Case {
        std::vector<std::string> args;
        // Only the start of each line is checked, because the rest holds figures that these tests
        // do not fix.
        std::vector<std::string> lines;  // the start of each line on stderr, in order
    } const cases[] = {
        {{loading},
         {Printed(loading) + ": recognised as a Sonic 2 save state",
          Printed(loading) + ": The level's art may not be all loaded yet: in 56% of"}},
        {{"--quiet", loading}, {}},
        // The test ROM's memory is no game's.
        {{"--kind", "sonic2", retroarch},
         {Printed(retroarch) + ": This save state does not look like a Sonic 2 save state (it "
                               "scores 0.00 of 1 for that kind)"}},
        {{"--kind", "sonic2", "--quiet", s2}, {}},
        {{"--quiet", s2}, {}},
        {{"--kind", "sonic1", "--quiet", gst}, {}},
        {{"--kind", "sonic2", "--verbose", retroarch},
         {Printed(retroarch) + ": a RetroArch save state (Genesis Plus GX core)",
          Printed(retroarch) + ": This save state does not look like"}},
        {{"--verbose", s2},
         {Printed(s2) + ": a Gens save state",
          Printed(s2) + ": a Sonic 2 save state: 1.00 (palette 64/64", Printed(s2) + ": a ",
          Printed(s2) + ": a ", Printed(s2) + ": a ", Printed(s2) + ": a ",
          Printed(s2) + ": recognised as a Sonic 2 save state"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--out", out / "o"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Cli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // at is where the next expected line must begin in err.
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            // The 12 characters are the "ripper-cli: " prefix, so this checks that the line at
            // position at starts with the prefix and the expected text.
            ASSERT_EQ(run.err.compare(at, 12 + line.size(), "ripper-cli: " + line), 0) << run.err;
            // Moves to the character after the next newline.
            at = run.err.find('\n', at) + 1;
        }
        // After the last expected line nothing may follow. With no lines expected, such as under
        // --quiet, err must be empty.
        EXPECT_EQ(at, run.err.size()) << run.err;
    }
    // --quiet and --verbose together are refused as a usage error, status 2.
    EXPECT_EQ(Cli({"--quiet", "--verbose", s2}).status, 2);
}

TEST_F(States, TheScreensPaletteWhenTheGamesCopyIsBlack) {
    // A state saved during a fade: the game's copy is black, the colour RAM and the fade's
    // target (the copy after it) hold the palette.
    std::vector<std::uint8_t> state = ReadWholeFile(samples.Sample(LoadAs::Sonic2));
    // The block where Sonic 2 keeps its palette in the state.
    const levelart::Block copy = levelart::BlocksOf(LoadAs::Sonic2).pallete;
    const std::vector<std::uint8_t> words(state.begin() + copy.offset, state.begin() + copy.end());
    // Copies the palette to the bytes just after the block, as the fade's target, and then blacks
    // out the block.
    std::copy(words.begin(), words.end(), state.begin() + copy.end());
    std::fill(state.begin() + copy.offset, state.begin() + copy.end(), 0);
    testing::TempFolder other;  // under the sample's name, which the GIMP palette carries
    // The faded state keeps the sample's file name, so its GIMP palette can match the sample's
    // own.
    const std::string faded = other.Write("sample-sonic2.gs0", state);

    Outcome run = Cli({"--kind", "sonic2", "--palette", "--out", out / "ram", faded});
    EXPECT_EQ(run.status, 0);
    // By default the palette comes from the game's copy, which is now all zero, so the rip warns
    // about it.
    EXPECT_NE(run.err.find(levelart::kPalleteAllZero), std::string::npos) << run.err;
    run = Cli({"--kind", "sonic2", "--palette", "--palette-source", "cram", "--out", out / "cram",
               faded});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // From colour RAM the palette is the one the words held before the fade, with no warning.
    EXPECT_EQ(ReadWholeFile(out / "cram/palette.bin"), words);
    ASSERT_EQ(Cli({"--kind", "sonic2", "--palette", "--out", out / "sample",
                   samples.Sample(LoadAs::Sonic2)})
                  .status,
              0);
    // The unchanged sample ripped the default way must give the same files, GIMP palette included,
    // as the faded state ripped from colour RAM.
    ExpectSameFiles(out / "sample", out / "cram");
    // vram is not a palette source, so the command line is refused with status 2.
    EXPECT_EQ(Cli({"--palette-source", "vram", faded}).status, 2);
}

TEST_F(States, InfoSaysTheFormatWhatItHoldsAndWhichKindFits) {
    testing::TempFolder folder;
    const std::string mednafen = testing::FixtureFile(folder, "mednafen.mca");
    const std::string s3 = samples.Sample(LoadAs::Sonic3);
    // A file of zero bytes that is read as a Gens state although no format is recognised.
    const std::string tiny = samples.Write("tiny.gs0", std::vector<std::uint8_t>(0x3000, 0));
    const Outcome run = Cli({"info", mednafen, s3, tiny, out / "missing.gs0"});
    // Only the missing file fails. It makes the status 1 and is the only thing written to err.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "ripper-cli: " + Printed(out / "missing.gs0") + ": This file does not exist.\n");
    // Collects the block for one file: the line that starts with its printed name, then every
    // following line that starts with a space.
    const auto lines = [&run](const std::string& first) {
        std::vector<std::string> found;
        for (std::size_t at = run.out.find(Printed(first) + ": "); at != std::string::npos;) {
            const std::size_t end = run.out.find('\n', at);
            found.push_back(run.out.substr(at, end - at));
            // The block ends at the end of out or at the first line that is not indented. The size
            // check keeps the index inside out.
            at = end + 1 < run.out.size() && run.out[end + 1] == ' ' ? end + 1 : std::string::npos;
        }
        return found;
    };
    const auto m = lines(mednafen);
    // Every file that info can read gets eight lines: the format, what the state holds, and the
    // kinds that follow.
    ASSERT_EQ(m.size(), 8u) << run.out;
    EXPECT_EQ(m[0], Printed(mednafen) + ": a Mednafen save state");
    EXPECT_EQ(m[1], "  work RAM: 64 KB; video RAM: 64 KB; colours: 64; Z80 RAM: 8 KB");
    EXPECT_EQ(m[7], "  no kind is clearly best: rip it with --kind");
    const auto s = lines(s3);
    ASSERT_EQ(s.size(), 8u) << run.out;
    EXPECT_EQ(s[0], Printed(s3) + ": a Gens save state");
    // rfind with position 0 succeeds only at the start, so this checks that the line begins with
    // the given text.
    EXPECT_EQ(s[2].rfind("  Sonic 3 Save State: 1.00 (palette 64/64 colour words", 0), 0u) << s[2];
    EXPECT_EQ(s[7], "  recognised as a Sonic 3 save state");
    const auto t = lines(tiny);
    ASSERT_EQ(t.size(), 8u) << run.out;
    EXPECT_EQ(t[0], Printed(tiny) + ": a file of no known format, read as a Gens save state");
    EXPECT_EQ(t[1], "  work RAM: 2952 bytes; video RAM: none; colours: 64; Z80 RAM: 8 KB");

    // Its help says what info does, not what a rip writes.
    const Outcome help = Cli({"info", "--help"});
    EXPECT_EQ(help.status, 0);
    // The help text for info must say that it writes no files and must not carry the rip's list of
    // files written.
    EXPECT_NE(help.out.find("Writes no files."), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("Files written"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace ripper::cli
