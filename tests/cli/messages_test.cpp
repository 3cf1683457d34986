#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/usage.h"
#include "levelart/decoders.h"
#include "map/map_document.h"
#include "platform/files.h"
#include "sample_art.h"
#include "support/command_line.h"
#include "support/level_state.h"
#include "support/sample_folder.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;
using testing::FolderEntries;
using testing::Outcome;

TEST(Printable, EscapesEveryControlCharacterAndEveryByteThatIsNoUtf8) {
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"sheet 1.bmp", "sheet 1.bmp"},
        // Two-, three- and four-byte characters pass as they are.
        {"Gr\xc3\xbc\xc3\x9f\x65-\xe6\x97\xa5-\xf0\x9f\x8e\xae",
         "Gr\xc3\xbc\xc3\x9f\x65-\xe6\x97\xa5-\xf0\x9f\x8e\xae"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"\x1b[31m\x7f", "\\x1b[31m\\x7f"},
        // C1 controls, which some terminals obey: U+009B is a command's start, U+0085 a line end.
        {"a\xc2\x9b"
         "31mb\xc2\x85"
         "c",
         "a\\u009b31mb\\u0085c"},
        {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},
        // The same bytes alone are no UTF-8 at all.
        {"a\x9b"
         "31m",
         "a\\x9b31m"},
        {"\xc3", "\\xc3"},                             // cut short at the end
        {"\xc3(", "\\xc3("},                           // cut short by a plain byte
        {"\xe6\x97", "\\xe6\\x97"},                    // three bytes cut to two
        {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong "/"
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // the same in three bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xf5\xff", "\\xf5\\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.printed) << c.printed;
#if defined(_WIN32)
    EXPECT_EQ(Printable("C:\\out\\a.bmp"), "C:\\out\\a.bmp");
#else
    EXPECT_EQ(Printable("a\\nb"), "a\\\\nb");
#endif
}

// Every error is one line, "ripper-cli: <file>: <what is wrong>", a command-line error exit 2
// and any other exit 1; what is no error (bytes a map did not use) does not fail the run.
TEST(Messages, EachCaseGivesItsOneLineAndItsStatus) {
    testing::SampleFolder samples;
    const std::string state = samples.Sample(LoadAs::Sonic2);
    const std::string out = samples / "out";
    const std::string oneByte = samples.Write("one.gs0", std::vector<std::uint8_t>(1, 0));
    const std::string empty = samples.Write(
        "empty-layout.gs0", testing::Sonic2StateWithLayout(levelart::LayoutPlane{}, {}));

    map::cMap document;
    document.Create(1, 1, 0);
    std::vector<std::uint8_t> mapBytes = document.FileBytes().value();
    mapBytes.push_back(7);
    const std::string oneAfter = samples.Write("one-after.map", mapBytes);
    mapBytes.insert(mapBytes.end(), {8, 9});
    const std::string threeAfter = samples.Write("three-after.map", mapBytes);
    const std::string mapInfo =
        "ID: KSV\nWidth: 1\nHeight: 1\nScrLines: 0\nMusic: 0\nBossMusic: 0\nLayers: 2 x 2\n"
        "Lines: 1\n";

    const std::string usage = " (see ripper-cli --help)\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string out = {};
    };
    std::vector<Case> cases = {
        {{"--out", "", state}, 2, "ripper-cli: --out: the value is empty" + usage},
        {{"--kind", "", "--out", out, state}, 2, "ripper-cli: --kind: the value is empty" + usage},
        {{"--mmd", "", "--out", out, state}, 2, "ripper-cli: --mmd: the value is empty" + usage},
        {{"--out", out, ""}, 2, "ripper-cli: STATE: the value is empty" + usage},
        {{"level", "--out", "", state}, 2, "ripper-cli: --out: the value is empty" + usage},
        {{"map", "new", "", "--width", "1", "--height", "1"},
         2,
         "ripper-cli: FILE: the value is empty" + usage},
        {{"map", "info", ""}, 2, "ripper-cli: FILE: the value is empty" + usage},
        {{"--out", out, oneByte},
         1,
         "ripper-cli: " + testing::Printed(oneByte) +
             ": This file is 1 byte long; a save state needs at least 140408 bytes. "
             "Nothing was loaded.\n"},
        // A file-less error names the save state it was ripping.
        {{"level", "--kind", "sonic2", "--out", out, empty},
         1,
         "ripper-cli: " + testing::Printed(empty) +
             ": Loaded as a Sonic 2 save state, this save state shows nothing: its level layout "
             "is empty.\n"
             "ripper-cli: " +
             testing::Printed(empty) +
             ": The foreground plane is empty (every cell is 0); no picture was made of it.\n"
             "ripper-cli: " +
             testing::Printed(empty) +
             ": The background plane is empty (every cell is 0); no picture was made of it.\n"},
        {{"map", "info", oneAfter},
         0,
         "ripper-cli: " + oneAfter + ": 1 byte after the map was ignored.\n",
         mapInfo},
        {{"map", "info", threeAfter},
         0,
         "ripper-cli: " + threeAfter + ": 3 bytes after the map were ignored.\n",
         mapInfo},
    };
#if !defined(_WIN32)
    // Windows words these two otherwise, and takes no name that is not UTF-8.
    const std::string tooLong = samples / std::string(300, 'n');
    const std::string strange = samples /
                                "a\xc2\x9b"
                                "b\x9b"
                                "c.gs0";
    cases.push_back(
        {{"--kind", "sonic2", "--out", tooLong, state},
         1,
         "ripper-cli: " + tooLong + ": The folder cannot be made (File name too long).\n"});
    cases.push_back({{"--out", out, strange},
                     1,
                     "ripper-cli: " + samples.path() +
                         "/a\\u009bb\\x9bc.gs0: This file does not exist. Nothing was loaded.\n"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome run = testing::Run(RunCommandLine, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
        // Nothing was made: not even the output folder.
        EXPECT_FALSE(platform::IsFolder(out));
    }
}

// The largest layout a Sonic 3 header can describe: 3960 chunks a row and 32 rows, every row
// the same bytes (the rows may share them).
std::vector<std::uint8_t> Sonic3StateAtTheLimit() {
    const auto art = samples::MakeSampleArt();
    std::vector<std::uint8_t> state = samples::EncodeSaveState(*art, LoadAs::Sonic3);
    constexpr std::size_t kRam = 0x2478;
    const auto word = [&](std::size_t address, int value) {
        state[kRam + address] = static_cast<std::uint8_t>(value >> 8);
        state[kRam + address + 1] = static_cast<std::uint8_t>(value);
    };
    word(0x8000, 3960);  // foreground chunks a row
    word(0x8002, 0);     // background chunks a row
    word(0x8004, 32);    // foreground rows
    word(0x8006, 0);     // background rows
    for (int row = 0; row < 32; ++row) word(0x8008 + 4 * row, 0x8088);
    for (std::size_t at = 0x8088; at < 0x9000; ++at) state[kRam + at] = 1 + at % 5;
    return state;
}

TEST(Messages, ALevelPastWhatABmpFileCanSayIsRefusedBeforeAnythingIsWrittenWithAWayThatWorks) {
    testing::SampleFolder samples;
    const std::string state = samples.Write("limit.gs0", Sonic3StateAtTheLimit());
    const std::string out = samples / "out";
    const Outcome run = testing::Run(
        RunCommandLine, {"level", "--kind", "sonic3", "--plane", "fg", "--out", out, state});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ripper-cli: " + testing::Printed(out + "/level_fg.bmp") +
                           ": A BMP file cannot hold this picture (506880 x 4096 "
                           "pixels): it would be 6228541494 bytes long, and the size fields of "
                           "its headers hold at most 4294967295. A PNG file can hold it: use "
                           "--format png.\n");
    EXPECT_FALSE(platform::IsFolder(out));
}

}  // namespace
}  // namespace ripper::cli
