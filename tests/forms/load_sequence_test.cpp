/*
 * Tests LoadSaveState, which reads the save state at a path into vars->art as the kind named by a
 * load-list text, records the path and kind in vars->context, and raises PalleteChanged once for
 * each load that succeeds. The fixture counts those raises and captures, through ScriptedDialogs,
 * every message box and file dialog a load shows, answering file dialogs from a queue the test
 * fills. Successful loads are compared with the tables of MakeSampleArt, which the SampleFolder
 * files are expected to decode to. A refused load must show exactly one error box and leave the
 * context, the tables and the raise count as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/load_form.h"
#include "levelart/art_load_measure.h"
#include "levelart/decoders.h"
#include "platform/files.h"
#include "sample_art.h"
#include "savestate/state_file.h"
#include "support/same_table.h"
#include "support/sample_folder.h"
#include "support/special_files.h"
#include "support/state_makers.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"

namespace ripper::levelart {
namespace {

using forms::LoadSaveState;
using platform::Icon;
using platform::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

class LoadSequence : public ::testing::Test {
protected:
    void SetUp() override {
        // Every raise bumps the counter, so each test can check how many loads got as far as
        // signalling a palette change.
        vars->PalleteChanged.Subscribe([this] { ++raised; });
    }

    std::string Sample(LoadAs kind) const { return folder.Sample(kind); }

    testing::SampleFolder folder;
    ScriptedDialogs dialogs;
    // Binds to dialogs, so it must be declared after it; members are built in declaration order
    // and destroyed in reverse order, so the binding stays live for the whole test.
    platform::ScopedDialogs scope{dialogs};
    std::unique_ptr<ModVars> vars = std::make_unique<ModVars>();
    // The reference tables: what each sample file should decode to.
    std::unique_ptr<LevelArt> model = samples::MakeSampleArt();
    int raised = 0;
};

TEST_F(LoadSequence, AnEmptyPathIsRefusedAndChangesNothing) {
    vars->context.SaveStatePath = "before.gs0";
    vars->context.Kind = LoadAs::Sonic3;
    // The kind text here is valid, so the refusal comes from the empty path alone.
    EXPECT_FALSE(LoadSaveState(*vars, "", "Sonic 2 Save State"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "You should select a Save State!");
    EXPECT_EQ(dialogs.shown[0].title, "Error!");
    EXPECT_EQ(dialogs.shown[0].icon, Icon::Error);
    EXPECT_EQ(dialogs.shown[0].buttons, platform::Buttons::Ok);
    // The context fields are set beforehand so that any write to them during a refused load would
    // show here.
    EXPECT_EQ(vars->context.SaveStatePath, "before.gs0");
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic3);
    EXPECT_TRUE(testing::EmptyArt(vars->art));
    EXPECT_EQ(raised, 0);
}

TEST_F(LoadSequence, Sonic2FillsItsTablesWithoutNoticeAndEmptiesThe256x256Table) {
    // An entry planted in the 256x256 table, which Sonic 2 does not fill, so that emptying it is
    // visible below.
    vars->art.Tiles256x256[9].at(3, 3) = {2, 77};
    const std::string path = Sample(LoadAs::Sonic2);
    EXPECT_TRUE(LoadSaveState(*vars, path, "Sonic 2 Save State"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(vars->context.SaveStatePath, path);
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic2);
    EXPECT_TRUE(testing::SameTable(vars->art.Pallete, model->Pallete));
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles8x8, model->Tiles8x8));
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles16x16, model->Tiles16x16));
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles128x128, model->Tiles128x128));
    // A default ChunkEntry is what an emptied table holds.
    EXPECT_EQ(vars->art.Tiles256x256[9].at(3, 3), ChunkEntry{});
}

// Nothing of the earlier game stays for the previews or the Dump, either way round.
TEST_F(LoadSequence, ALaterLoadOfTheOtherLargeKindEmptiesTheEarlierTable) {
    // A freshly built LevelArt serves as the picture of an emptied table.
    const auto empty = std::make_unique<LevelArt>();
    ASSERT_TRUE(LoadSaveState(*vars, Sample(LoadAs::Sonic2), "Sonic 2 Save State"));
    // Sonic 1 fills the 256x256 table and must empty the 128x128 one Sonic 2 filled just before.
    ASSERT_TRUE(LoadSaveState(*vars, Sample(LoadAs::Sonic1), "Sonic 1 Save State"));
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles128x128, empty->Tiles128x128));
    EXPECT_EQ(vars->art.Tiles256x256[5], model->Tiles256x256[5]);
    ASSERT_TRUE(LoadSaveState(*vars, Sample(LoadAs::Sonic2), "Sonic 2 Save State"));
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles256x256, empty->Tiles256x256));
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles128x128, model->Tiles128x128));
    // Three successful loads, one raise each.
    EXPECT_EQ(raised, 3);
}

TEST_F(LoadSequence, NoticesPerKind) {
    struct Case {
        LoadAs kind;
        const char* notice;  // nullptr: none
    } const cases[] = {
        {LoadAs::Sonic1,
         "Support with Sonic 1 it's possible thanks to Brannock. Go and give thanks to him! "
         "Thanks a lot! :D"},
        {LoadAs::Sonic2, nullptr},
        {LoadAs::Sonic3, nullptr},
        {LoadAs::SonicCrackers,
         "Support with Sonic Crackers hasn't been added completely. It may not work on all the "
         "savestates and only displays High Layer"},
    };
    for (const Case& c : cases) {
        // Cleared per case, so only this load's boxes are counted.
        dialogs.shown.clear();
        // ItemText gives the exact list text for the kind, so the kind is always recognised here.
        EXPECT_TRUE(LoadSaveState(*vars, Sample(c.kind), ItemText(c.kind)));
        EXPECT_EQ(vars->context.Kind, c.kind);
        if (c.notice == nullptr) {
            EXPECT_TRUE(dialogs.shown.empty()) << ItemText(c.kind);
            continue;
        }
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, c.notice);
        EXPECT_EQ(dialogs.shown[0].title, "Hold up!");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Information);
    }
}

TEST_F(LoadSequence, AKindTextThatMatchesNoItemKeepsThePreviousKindQuietly) {
    // Before any load the kind is Sonic1, but its notice is not shown.
    EXPECT_TRUE(LoadSaveState(*vars, Sample(LoadAs::Sonic1), "sonic 1 save state"));
    EXPECT_TRUE(dialogs.shown.empty());
    // Sonic1 is the default kind, so it stays Sonic1 without its notice even though the text
    // matched nothing.
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic1);
    EXPECT_EQ(vars->art.Tiles256x256[3], model->Tiles256x256[3]);

    ASSERT_TRUE(LoadSaveState(*vars, Sample(LoadAs::Sonic3), "Sonic 3 Save State"));
    // Emptied so that the check below proves the next load rewrote the table as Sonic 3 tables.
    vars->art.Tiles128x128 = {};
    // Unmatched text again, now after a Sonic 3 load, so the kept kind is Sonic3.
    EXPECT_TRUE(LoadSaveState(*vars, Sample(LoadAs::Sonic3), "any typed text"));
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic3);
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles128x128, model->Tiles128x128));
}

TEST_F(LoadSequence, SonicCdShowsItsNoticeThenAsksForTheMmdFile) {
    vars->art.Tiles128x128[4].at(1, 1) = {1, 99};
    // Queued as the answer to the open-file dialog the load shows after its notice.
    dialogs.files.push_back(folder.Mmd());
    EXPECT_TRUE(LoadSaveState(*vars, Sample(LoadAs::SonicCD), "Sonic CD Save State"));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, Kind::MessageBox);
    EXPECT_EQ(dialogs.shown[0].title, "Hold up!");
    EXPECT_NE(dialogs.shown[0].text.find("128x128"), std::string::npos);
    EXPECT_EQ(dialogs.shown[1].kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.shown[1].setup.title, "Open a Sonic CD MMD File");
    EXPECT_EQ(dialogs.shown[1].setup.initialFolder, platform::ProgramFolder());
    EXPECT_EQ(platform::FilterText(dialogs.shown[1].setup.filters), "Sonic CD MMD File|*.mmd");
    EXPECT_EQ(vars->context.MmdPath, folder.Mmd());
    // Its 256x256 table is filled from the MMD file the dialog returned.
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles256x256, model->Tiles256x256));
    EXPECT_TRUE(testing::SameTable(vars->art.Tiles16x16, model->Tiles16x16));
    // The planted 128x128 entry is cleared even though Sonic CD fills no 128x128 table.
    EXPECT_EQ(vars->art.Tiles128x128[4].at(1, 1), ChunkEntry{});  // no earlier game's chunks
    EXPECT_EQ(raised, 1);
}

TEST_F(LoadSequence, ACancelledOrBadMmdSkipsOnlyThe256x256Step) {
    const std::string tooShort =
        folder.Write("short.mmd", std::vector<std::uint8_t>(kMmdBytesNeeded - 1, 0));
    struct Case {
        std::string answer;
        bool errorBox;
    } const cases[] = {{"", false}, {tooShort, true}, {folder / "missing.mmd", true}};
    for (const Case& c : cases) {
        // Each case starts from fresh tables with one 256x256 entry planted.
        vars->art = *std::make_unique<LevelArt>();
        vars->art.Tiles256x256[0].at(0, 0) = {3, 5};
        dialogs.shown.clear();
        dialogs.files = {c.answer};
        EXPECT_TRUE(LoadSaveState(*vars, Sample(LoadAs::SonicCD), "Sonic CD Save State"));
        EXPECT_TRUE(testing::SameTable(vars->art.Pallete, model->Pallete));
        // The planted entry survives, so the 256x256 step was skipped while the palette step still
        // ran.
        EXPECT_EQ(vars->art.Tiles256x256[0].at(0, 0), (ChunkEntry{3, 5})) << c.answer;
        const auto boxes = dialogs.MessageBoxes();
        // The first box is always the Sonic CD notice; an error box, when there is one, comes
        // second.
        ASSERT_EQ(boxes.size(), c.errorBox ? 2u : 1u) << c.answer;
        if (c.errorBox) {
            EXPECT_EQ(boxes[1].title, "Error!");
            // rfind at position 0 tests a prefix: the error text opens with the file's path and a
            // blank line.
            EXPECT_EQ(boxes[1].text.rfind(c.answer + "\r\n\r\n", 0), 0u) << boxes[1].text;
        }
    }
    // The load still succeeds in all three cases, so each raises once.
    EXPECT_EQ(raised, 3);
}

TEST_F(LoadSequence, BadSaveStatesAreRefusedBeforeAnyTableChanges) {
    // A pipe in the folder, for the case of a path that exists but is not a regular file.
    const testing::Pipe pipe(folder);
    const std::string fifo = pipe.path();
    // Exactly one byte shorter than a Sonic 1 state needs.
    const std::string shortForSonic1 = folder.Write(
        "s1-short.gs0", std::vector<std::uint8_t>(SaveStateBytesNeeded(LoadAs::Sonic1) - 1, 1));
    struct Case {
        std::string path;
        std::string kindText;
        std::string what;
    } const cases[] = {
        {folder / "missing.gs0", "Sonic 2 Save State", "This file does not exist."},
        {folder.path(), "Sonic 2 Save State", "This is a folder, not a file."},
        {fifo, "Sonic 2 Save State",
         "This is not a regular file (it is a device, a pipe or a socket); only regular files "
         "are read."},
        {folder.Write("tiny.gs0", std::vector<std::uint8_t>(1000, 1)), "Sonic 3 Save State",
         "This file is 1000 bytes long; a Sonic 3 save state needs at least 140408 bytes."},
        {shortForSonic1, "Sonic 1 Save State",
         "This file is 140407 bytes long; a Sonic 1 save state needs at least 140408 bytes."},
        // An unknown kind text means the previous kind, Sonic1 here.
        {shortForSonic1, "typed",
         "This file is 140407 bytes long; a Sonic 1 save state needs at least 140408 bytes."},
    };
    for (const Case& c : cases) {
        dialogs.shown.clear();
        // Set before each case so that a refused load overwriting it would show.
        vars->context.SaveStatePath = "kept.gs0";
        EXPECT_FALSE(LoadSaveState(*vars, c.path, c.kindText)) << c.path;
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.path;
        // Every refusal has the same shape: path, blank line, reason, then " Nothing was loaded.".
        EXPECT_EQ(dialogs.shown[0].text, c.path + "\r\n\r\n" + c.what + " Nothing was loaded.");
        EXPECT_EQ(dialogs.shown[0].title, "Error!");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Error);
        EXPECT_EQ(vars->context.SaveStatePath, "kept.gs0");
        // The kind stays Sonic1 even when the text names Sonic 2 or 3, so a refused load keeps the
        // earlier kind.
        EXPECT_EQ(vars->context.Kind, LoadAs::Sonic1);
    }
    // Across all six refusals no table changed and no raise happened.
    EXPECT_TRUE(testing::EmptyArt(vars->art));
    EXPECT_EQ(raised, 0);
}

// What a load says after it, beyond the kind's notice: a file of no known format (read as a
// Gens state), a palette not written yet, a kind that shows nothing or is not the state's, and
// what the reader found doubtful.
TEST_F(LoadSequence, InformationAfterTheLoad) {
    std::vector<std::uint8_t> headless = testing::ReadWholeFile(Sample(LoadAs::Sonic2));
    // The first five bytes are zeroed, so the Gens signature is gone and the format cannot be
    // told.
    std::fill_n(headless.begin(), 5, 0);
    std::vector<std::uint8_t> blank(savestate::kGensBytes, 0);
    // A Gens-sized file that is all zero except the sample's first five bytes: a valid signature
    // with nothing behind it.
    std::copy_n(testing::ReadWholeFile(Sample(LoadAs::Sonic2)).begin(), 5, blank.begin());
    const std::string unknown = folder.Write("headless.bin", headless);
    const std::string empty = folder.Write("blank.gs0", blank);
    std::vector<std::uint8_t> trailing =
        testing::Deflate(testing::ReadWholeFile(Sample(LoadAs::Sonic2)), 31);
    // Four bytes after the end of the compressed stream, which the expected notice counts.
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    const std::string joined = folder.Write("joined.gs0", trailing);
    // A Gens signature and noise behind it.
    std::vector<std::uint8_t> noise(savestate::kGensBytes);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : noise)
        b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    std::copy_n(testing::ReadWholeFile(Sample(LoadAs::Sonic2)).begin(), 5, noise.begin());
    const std::string noisy = folder.Write("noise.gs0", noise);
    // A Sonic 2 state encoded from art that is still loading, for the not-loaded notice.
    const std::string loading = folder.Write(
        "loading.gs0", samples::EncodeSaveState(*samples::MakeStillLoadingArt(), LoadAs::Sonic2));
    const struct {
        std::string path;
        LoadAs kind;
        std::vector<std::string> boxes;  // the information boxes' texts, in order
    } cases[] = {
        {unknown, LoadAs::Sonic2, {savestate::kUnknownFormat}},
        {Sample(LoadAs::Sonic2),
         LoadAs::Sonic3,
         {kPalleteAllZero,
          "This save state looks like a Sonic 2 save state, not a Sonic 3 save state: its "
          "palette, tables and layout fit that kind. Load it as a Sonic 2 save state to see its "
          "art."}},
        {empty,
         LoadAs::Sonic2,
         {kPalleteAllZero,
          "Loaded as a Sonic 2 save state, this save state shows nothing: every 8x8 pattern is "
          "blank, every 16x16 tile is zero and its level layout is empty."}},
        {joined,
         LoadAs::Sonic2,
         {"This gzip file holds 4 bytes after the end of its compressed data, which were not "
          "read."}},
        {noisy,
         LoadAs::Sonic2,
         {"This save state does not look like a Sonic 2 save state (it scores 0.00 of 1 for that "
          "kind); it was read as one all the same, as asked."}},
        {loading, LoadAs::Sonic2, {*ArtNotLoadedNotice(ArtLoadFigures{27, 15})}},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        ASSERT_TRUE(LoadSaveState(*vars, c.path, ItemText(c.kind)));
        std::vector<std::string> texts;
        // Only message boxes are gathered, and every one of them must be an information box.
        for (const auto& box : dialogs.MessageBoxes()) {
            EXPECT_EQ(box.title, "Information");
            texts.push_back(box.text);
        }
        EXPECT_EQ(texts, c.boxes) << c.path;
    }
    // After the last case the recorded format is Gens.
    EXPECT_EQ(vars->context.SaveStateFormat, savestate::Format::Gens);
}

TEST_F(LoadSequence, TheSameFileTwiceGivesTheSameTables) {
    ASSERT_TRUE(LoadSaveState(*vars, Sample(LoadAs::SonicCrackers), "Sonic Crackers Save State"));
    // A full copy of the first load's tables, compared with the second load's.
    const auto first = std::make_unique<LevelArt>(vars->art);
    ASSERT_TRUE(LoadSaveState(*vars, Sample(LoadAs::SonicCrackers), "Sonic Crackers Save State"));
    EXPECT_TRUE(testing::SameArt(vars->art, *first));
}

TEST_F(LoadSequence, ABlankPathIsNotEmpty) {
    // Whitespace is not trimmed: the path is taken as a file name that does not exist, not as an
    // empty selection.
    EXPECT_FALSE(LoadSaveState(*vars, "   ", "Sonic 2 Save State"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The reported path keeps its three spaces ahead of the blank line.
    EXPECT_EQ(dialogs.shown[0].text, "   \r\n\r\nThis file does not exist. Nothing was loaded.");
}

}  // namespace
}  // namespace ripper::levelart
