/*
 * Tests the default rip, the run with no command word, mostly in-process through RunCommandLine
 * and in two tests through the built program with a shell-quoted command line. Each case checks
 * the exit status, the paths printed on stdout, the lines on stderr and the files left in the
 * output folder. Status 0 is a complete rip, 1 a file or load error, and 2 a command-line error
 * ending in the usage pointer. ExpectSameAsTheWindow loads the same sample through the window's
 * load form with scripted dialogs and writes its sheets. It then requires the command line's
 * sheets to match them by name and byte. Other tests cover PNG against BMP pixels, the palette
 * files, the extra sheets, disc images, one failed write among several and paths outside ASCII.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_folder.h"
#include "forms/load_form.h"
#include "forms/sheet_export.h"
#include "levelart/decoders.h"
#include "platform/files.h"
#include "sample_art.h"
#include "sample_disc.h"
#include "support/command_line.h"
#include "support/png_image.h"
#include "support/sample_folder.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::FolderEntries;
using testing::Outcome;
using testing::Printed;
using testing::ReadWholeFile;
using testing::TempFolder;

// Runs the command line in-process on args and gives back its status, stdout and stderr.
Outcome Rip(const std::vector<std::string>& args) { return testing::Run(RunCommandLine, args); }

class RipCommand : public ::testing::Test {
protected:
    // The path of the sample save state of the given kind.
    std::string Sample(LoadAs kind) const { return samples.Sample(kind); }

    // The sheets the window's dump commands write for the same load, by name.
    void ExpectSameAsTheWindow(LoadAs kind, const std::string& folder) {
        // The scripted dialogs stand in for file and message boxes while scope lives; files lists
        // the answers the next file dialogs get, here the MMD file a Sonic CD load asks for.
        platform::ScriptedDialogs dialogs;
        platform::ScopedDialogs scope(dialogs);
        dialogs.files = {samples.Mmd()};
        auto vars = std::make_unique<levelart::ModVars>();
        ASSERT_TRUE(forms::LoadSaveState(*vars, Sample(kind), levelart::ItemText(kind)));
        forms::SheetExport sheets(vars->art);
        TempFolder window;
        // Kinds that fill 256x256 tiles write the tiles256x256 pair and the rest the tiles128x128
        // pair, with the same names the command line uses.
        const bool big = levelart::Fills256x256(kind);
        const std::string large = big ? "tiles256x256" : "tiles128x128";
        dialogs.files = {window / "tiles16x16.bmp"};
        ASSERT_EQ(sheets.DumpTiles16x16(), forms::DumpResult::Written);
        // The large sheet is written as two files, so two dialog answers are queued in order, _1
        // then _2.
        dialogs.files = {window / (large + "_1.bmp"), window / (large + "_2.bmp")};
        ASSERT_EQ(big ? sheets.DumpTiles256x256() : sheets.DumpTiles128x128(),
                  forms::DumpResult::Written);
        const auto names = FolderEntries(window.path());
        // The command line must have written exactly the window's file names before their contents
        // are compared.
        ASSERT_EQ(FolderEntries(folder), names);
        for (const std::string& name : names)
            EXPECT_TRUE(ReadWholeFile(folder + "/" + name) == ReadWholeFile(window / name)) << name;
    }

    testing::SampleFolder samples;
    TempFolder out;
};

// Runs the rip once per built-in kind, giving the kind in several spellings or not at all (Sonic 1
// is then recognised), and checks the three sheets of each.
TEST_F(RipCommand, EachSampleWritesTheSheetsOfItsKind) {
    struct Case {
        std::vector<std::string> kindArgs;
        LoadAs kind;
        const char* large;
        std::size_t largeBytes;
        // Sonic 2 and 3 print no notice, so for them only the recognition line (or nothing) is
        // required at the start of stderr.
        const char* notice;  // the start of the kind's notice on stderr, or ""
    } const cases[] = {
        {{}, LoadAs::Sonic1, "tiles256x256", 12582966, "ripper-cli: Support with Sonic 1"},
        {{"--kind", "Sonic 2 Save State"}, LoadAs::Sonic2, "tiles128x128", 6242358, ""},
        {{"--kind=SONIC3"}, LoadAs::Sonic3, "tiles128x128", 6242358, ""},
        {{"--kind", "crackers"},
         LoadAs::SonicCrackers,
         "tiles128x128",
         6242358,
         "ripper-cli: Support with Sonic Crackers"},
        {{"--kind", "cd", "--mmd", ""},
         LoadAs::SonicCD,
         "tiles256x256",
         12582966,
         "ripper-cli: Sonic CD support"},
    };
    // Each kind writes into its own folder named after its sample file, so no run sees another's
    // sheets.
    for (const Case& c : cases) {
        SCOPED_TRACE(levelart::ItemText(c.kind));
        const std::string folder = out / samples::SampleFileName(c.kind);
        std::vector<std::string> args = c.kindArgs;
        // The Sonic CD case's kind arguments end in "--mmd" followed by an empty placeholder,
        // which is replaced here by the sample MMD path.
        if (c.kind == LoadAs::SonicCD) args.back() = samples.Mmd();
        args.insert(args.end(), {"--out", folder, Sample(c.kind)});
        const Outcome run = Rip(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string large = c.large;
        // stdout lists the three written paths in order: the 16x16 sheet, then the large sheet's
        // _1 and _2.
        EXPECT_EQ(run.out, Printed(folder + "/tiles16x16.bmp\n" + folder + "/" + large +
                                   "_1.bmp\n" + folder + "/" + large + "_2.bmp\n"));
        // Without --kind the kind is recognised, and said first.
        const std::string said = c.kindArgs.empty() ? "ripper-cli: " + Printed(Sample(c.kind)) +
                                                          ": recognised as a Sonic 1 save state\n"
                                                    : "";
        // stderr must begin with the recognition line (only when no --kind was given) followed by
        // the kind's notice.
        EXPECT_EQ(run.err.rfind(said + c.notice, 0), 0u) << run.err;
        // The 16x16 sheet has the same size for every kind; the large sheet's size depends on the
        // tile size, 12582966 being 54 + 2048 * 2048 * 3.
        EXPECT_EQ(ReadWholeFile(folder + "/tiles16x16.bmp").size(), 785718u);
        EXPECT_EQ(ReadWholeFile(folder + "/" + large + "_2.bmp").size(), c.largeBytes);
        ExpectSameAsTheWindow(c.kind, folder);
    }
}

// For each kind the same state is ripped twice, once to BMP and once to PNG with --palette; every
// PNG pixel, looked up through its palette, must equal the BMP pixel.
TEST_F(RipCommand, PngFilesHoldTheBmpPixelsAndThePaletteFilesTheStatesWords) {
    for (LoadAs kind : levelart::kBuiltInKinds) {
        SCOPED_TRACE(levelart::ItemText(kind));
        const std::string bmp = out / ("bmp-" + samples::SampleFileName(kind));
        const std::string png = out / ("png-" + samples::SampleFileName(kind));
        std::vector<std::string> kindArgs = {"--kind", levelart::ItemText(kind)};
        if (kind == LoadAs::SonicCD) kindArgs.insert(kindArgs.end(), {"--mmd", samples.Mmd()});
        std::vector<std::string> args = kindArgs;
        args.insert(args.end(), {"--out", bmp, Sample(kind)});
        ASSERT_EQ(Rip(args).status, 0);
        args = kindArgs;
        args.insert(args.end(), {"--format", "png", "--palette", "--out", png, Sample(kind)});
        const Outcome run = Rip(args);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& name : FolderEntries(bmp)) {
            SCOPED_TRACE(name);
            // Drops the 4-character ".bmp" to find the PNG of the same sheet.
            const std::string stem = name.substr(0, name.size() - 4);
            const testing::PngImage image =
                testing::ReadPng(ReadWholeFile(png + "/" + stem + ".png"));
            const std::vector<std::uint8_t> pixels =
                testing::BmpPixelsTopDown(ReadWholeFile(bmp + "/" + name));
            ASSERT_TRUE(image.ok);
            // A BMP pixel takes three bytes and a PNG pixel one palette index, so the counts must
            // differ by exactly 3.
            ASSERT_EQ(pixels.size(), image.indices.size() * 3);
            for (std::size_t p = 0; p < image.indices.size(); ++p) {
                const auto& rgb = image.palette[image.indices[p]];
                // BMP stores each pixel as blue, green, red, hence red is compared with the third
                // byte and blue with the first.
                ASSERT_TRUE(rgb[0] == pixels[3 * p + 2] && rgb[1] == pixels[3 * p + 1] &&
                            rgb[2] == pixels[3 * p])
                    << "pixel " << p;
            }
        }
        // palette.bin must be the raw bytes of the state's palette block, from its offset to its
        // end.
        const levelart::Block words = levelart::BlocksOf(kind).pallete;
        const std::vector<std::uint8_t> state = ReadWholeFile(Sample(kind));
        EXPECT_EQ(
            ReadWholeFile(png + "/palette.bin"),
            std::vector<std::uint8_t>(state.begin() + words.offset, state.begin() + words.end()));
        // Six entries: the three sheets and the palette files.
        EXPECT_EQ(FolderEntries(png).size(), 6u);
    }
}

// --complete writes the 128x128 tiles as one sheet instead of the _1 and _2 pair, --columns sets
// how many tiles go in a row, and --patterns adds the 8x8 sheet.
TEST_F(RipCommand, TheExtraOutputsAndTheirNames) {
    const Outcome run = Rip({"--kind", "sonic2", "--complete", "--columns", "4", "--patterns",
                             "--priority", "high", "--out", out / "all", Sample(LoadAs::Sonic2)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Printed(out / "all/tiles16x16.bmp\n" + out / "all/tiles128x128.bmp\n" +
                               out / "all/tiles8x8.bmp\n"));
    // The 768 tiles of Sonic 2's 16x16 table 4 to a row, 256 tiles of 128 x 128 4 to a row,
    // the 2048 patterns.
    EXPECT_EQ(ReadWholeFile(out / "all/tiles16x16.bmp").size(), 54u + 64 * 3072 * 3);
    EXPECT_EQ(ReadWholeFile(out / "all/tiles128x128.bmp").size(), 54u + 512 * 8192 * 3);
    EXPECT_EQ(ReadWholeFile(out / "all/tiles8x8.bmp").size(), 54u + 256 * 2048 * 3);
}

// Each bad input must give exactly one stderr line, nothing on stdout and no sheet in the output
// folder.
TEST_F(RipCommand, BadInputGivesOneLineAndNoFile) {
    const std::string tooShort = samples.Write("short.gs0", std::vector<std::uint8_t>(1000, 0));
    const std::string aFile = samples.Write("plain.txt", std::vector<std::uint8_t>(1, 0));
    const std::string shortMmd = samples.Write("short.mmd", std::vector<std::uint8_t>(5, 0));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    } const cases[] = {
        {{out / "missing.gs0"},
         1,
         Printed(out / "missing.gs0") + ": This file does not exist. Nothing was loaded."},
        {{"--kind", "sonic2", tooShort},
         1,
         Printed(tooShort) +
             ": This file is 1000 bytes long; a Sonic 2 save state needs at least 140408 "
             "bytes. Nothing was loaded."},
        {{"--kind", "sonic4", Sample(LoadAs::Sonic2)},
         2,
         "unknown kind 'sonic4'; use sonic1, sonic2, sonic3, crackers or cd"},
        {{"--kind", "cd", Sample(LoadAs::SonicCD)},
         1,
         Printed(Sample(LoadAs::SonicCD)) +
             ": This is a Sonic CD save state, whose 256x256 tiles are in an MMD file: give it "
             "with --mmd FILE, or the game's disc image with --disc IMAGE. Nothing was loaded."},
        {{"--out", aFile, "--kind", "sonic2", Sample(LoadAs::Sonic2)},
         1,
         Printed(aFile) + ": This is not a folder."},
        {{"--out", aFile + "/sub", "--kind", "sonic2", Sample(LoadAs::Sonic2)},
         1,
         Printed(aFile + "/sub") + ": The folder cannot be made (Not a directory)."},
        {{"--kind", "cd", "--mmd", shortMmd, Sample(LoadAs::SonicCD)}, 1, ""},
        {{}, 2, "no save state or command was given"},
        {{"--kind"}, 2, "--kind: 1 required TEXT missing"},
        {{"-x", "a.gs0"}, 2, "The following argument was not expected: -x"},
        {{"--kind", "sonic2", "--mmd", "a.mmd", "a.gs0"},
         2,
         "--mmd is only for a Sonic CD save state (--kind cd)"},
        {{"--kind", "sonic2", "--disc", "a.iso", "a.gs0"},
         2,
         "--disc is only for a Sonic CD save state (--kind cd)"},
        {{"--transparent", "a.gs0"}, 2, "--transparent is only for PNG files (--format png)"},
        {{"--columns", "4", "a.gs0"}, 2, "--columns is only for complete sheets (--complete)"},
        {{"--complete", "--columns", "0", "a.gs0"},
         2,
         "--columns: '0' is not a whole number from 1 to 1024"},
        {{"--format", "gif", "a.gs0"}, 2, "--format: gif not in {bmp,png}"},
        {{"--priority", "mid", "a.gs0"}, 2, "--priority: mid not in {low,high}"},
        // The states may come before a command; the rip's options may not.
        {{"--out", "x", "a.gs0", "level"}, 2, "--out goes after the command it is for"},
    };
    // Every case writes to out/sheets unless the case begins with its own --out, in which case the
    // default is dropped so --out is not given twice.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--out", out / "sheets"};
        if (c.args.size() > 0 && c.args[0] == "--out") args.clear();
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Rip(args);
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        // Command-line errors (status 2) end with the usage pointer. File errors end at the line
        // itself. The case with no line, the short MMD file, is checked only by the start of its
        // message.
        if (c.status == 2) {
            EXPECT_EQ(run.err, "ripper-cli: " + c.line + " (see ripper-cli --help)\n");
        } else if (!c.line.empty()) {
            EXPECT_EQ(run.err, "ripper-cli: " + c.line + "\n");
        } else {
            EXPECT_NE(
                run.err.find("ripper-cli: " + Printed(shortMmd) + ": This file is 5 bytes long"),
                std::string::npos);
        }
        // No sheet, whole or partial, in the output folder.
        if (platform::IsFolder(out / "sheets")) {
            // The folder may exist, because some cases fail after it is made, but it must be
            // empty.
            EXPECT_TRUE(FolderEntries(out / "sheets").empty());
        }
    }
}

// A CD state's large tiles from the file of its stage on a disc image: the same sheets as with its
// MMD file, and a line that says which file was taken; a disc given as the MMD file is refused.
TEST_F(RipCommand, ACdStateTakesItsStagesFileFromTheDiscImage) {
    // Building the sample disc image needs an outside tool, so the test is skipped where it cannot
    // run.
    if (!samples::CanMakeDiscImages()) GTEST_SKIP() << "xorriso cannot be run here";
    std::string error;
    ASSERT_TRUE(samples::WriteSampleDisc(samples.path(), error)) << error;
    const std::string state = Sample(LoadAs::SonicCD);
    // The rip with the sample MMD file is the reference the disc rip is compared against.
    const Outcome withMmd = Rip({"--quiet", "--mmd", samples.Mmd(), "--out", out / "mmd", state});
    ASSERT_EQ(withMmd.status, 0) << withMmd.err;
    const Outcome run = Rip({"--out", out / "disc", "--disc", samples / "sample-cd.cue", state});
    EXPECT_EQ(run.status, 0);
    // The disc rip must say which MMD file it took from the image.
    EXPECT_NE(run.err.find("ripper-cli: " + Printed(state) +
                           ": large tiles from R11A__.MMD in sample-cd.cue\n"),
              std::string::npos)
        << run.err;
    const auto names = FolderEntries(out / "mmd");
    ASSERT_EQ(FolderEntries(out / "disc"), names);
    for (const std::string& name : names)
        EXPECT_TRUE(ReadWholeFile(out / ("disc/" + name)) == ReadWholeFile(out / ("mmd/" + name)));

    // A disc image given as --mmd is refused before anything is written, so no "refused" folder
    // exists afterwards.
    const Outcome refused =
        Rip({"--out", out / "refused", "--mmd", samples / "sample-cd.iso", state});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "ripper-cli: " + Printed(samples / "sample-cd.iso") +
                               ": This is a disc image, not an MMD file: give it with --disc, "
                               "and the level's MMD file is taken from it. Nothing was loaded.\n");
    EXPECT_FALSE(platform::IsFolder(out / "refused"));
}

// The files are written side by side: one that cannot be written is reported in its place and
// keeps none of the others from being written.
TEST_F(RipCommand, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
    const std::string folder = out / "sheets";
    // A folder at the path of the first 256x256 sheet makes that one write fail.
    ASSERT_TRUE(MakeFolder(folder + "/tiles256x256_1.bmp").ok());
    const Outcome run = Rip({"--out", folder, "--patterns", Sample(LoadAs::Sonic1)});
    // Status 1 for the failed file, while stdout still lists the three files that were written.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Printed(folder + "/tiles16x16.bmp\n" + folder + "/tiles256x256_2.bmp\n" +
                               folder + "/tiles8x8.bmp\n"));
    // The error line is found after a newline because other lines (the Sonic 1 notice) come before
    // it on stderr.
    const std::string line = "\nripper-cli: " + Printed(folder + "/tiles256x256_1.bmp") + ": ";
    const auto at = run.err.find(line);
    ASSERT_NE(at, std::string::npos) << run.err;
    // The error line must also be the last one on stderr.
    EXPECT_EQ(run.err.find('\n', at + line.size()), run.err.size() - 1) << run.err;
    EXPECT_EQ(ReadWholeFile(folder + "/tiles16x16.bmp").size(), 785718u);
    EXPECT_EQ(ReadWholeFile(folder + "/tiles256x256_2.bmp").size(), 12582966u);
    EXPECT_TRUE(platform::IsFolder(folder + "/tiles256x256_1.bmp"));
    // Four entries: the three written sheets and the blocking folder.
    EXPECT_EQ(FolderEntries(folder).size(), 4u);
}

TEST_F(RipCommand, TheProgramRipsAndReportsItsStatus) {
    // RunProgram starts the built program in out with a shell command line, so paths are
    // single-quoted.
    Outcome run = testing::RunProgram(
        out, "--kind sonic2 --out '" + out / "s2" + "' '" + Sample(LoadAs::Sonic2) + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        FolderEntries(out / "s2"),
        (std::vector<std::string>{"tiles128x128_1.bmp", "tiles128x128_2.bmp", "tiles16x16.bmp"}));
    const std::string missing = out / "missing.gs0";
    run = testing::RunProgram(out, "'" + missing + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("ripper-cli: ") + Printed(missing) +
                           ": This file does not exist. Nothing was loaded.\n");
    run = testing::RunProgram(out, "--help");
    EXPECT_EQ(run.status, 0);
    // --help must mention every rip option.
    for (const char* option : {"--kind", "--mmd", "--out", "--format", "--transparent",
                               "--complete", "--columns", "--patterns", "--palette", "--priority"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// Paths in several scripts, read and written by the real program and printed back as given:
// on Windows they reach it only through its wide entry and the wide file calls. (Kind files:
// KindFiles.AKindFileAndAStateNamedInAnyScript.)
TEST_F(RipCommand, TheProgramTakesAndPrintsNamesInAnyScript) {
    // Copies an existing file under a new name into the sample folder and returns its path.
    const auto copy = [&](const std::string& from, const std::string& name) {
        return samples.Write(name, ReadWholeFile(from));
    };
    const std::string latin = copy(Sample(LoadAs::Sonic2), "Sönic Jérôme.gs0");
    const std::string cjk = copy(Sample(LoadAs::SonicCD), "ソニック.gs0");
    const std::string greek = copy(samples.Mmd(), "Ζώνη ✓.mmd");

    const std::string cyrillic = out / "Соник";
    Outcome run = testing::RunProgram(
        out, "--kind cd --mmd '" + greek + "' --out '" + cyrillic + "' '" + cjk + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        FolderEntries(cyrillic),
        (std::vector<std::string>{"tiles16x16.bmp", "tiles256x256_1.bmp", "tiles256x256_2.bmp"}));

    const std::string missing = out / "Jérôme ✓.gs0";
    run = testing::RunProgram(out, "'" + missing + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ripper-cli: " + Printed(missing) +
                           ": This file does not exist. Nothing was loaded.\n");

    // Last: on Windows the PNG encoder may start a service that keeps the output files of the
    // run open, as Wine does.
    const std::string checked = out / "Ausgabe ✓";
    // --palette also writes palette.gpl, whose Name line carries the state's file name as given.
    run = testing::RunProgram(out, "--palette --out '" + checked + "' '" + latin + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(Printed(checked + "/tiles16x16.bmp\n")), std::string::npos) << run.out;
    const std::vector<std::uint8_t> gpl = ReadWholeFile(checked + "/palette.gpl");
    EXPECT_NE(std::string(gpl.begin(), gpl.end()).find("Name: Sönic Jérôme.gs0\n"),
              std::string::npos);
}

}  // namespace
}  // namespace ripper::cli
