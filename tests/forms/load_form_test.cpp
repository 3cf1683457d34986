// The load dialog's behaviour on a stand-in view, with the dialogs answered by the scripted
// backend.
#include "forms/load_form.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_views.h"
#include "forms/level_form.h"
#include "forms/settings.h"
#include "levelart/level_layout.h"
#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "sample_art.h"
#include "sample_disc.h"
#include "support/config_folder.h"
#include "support/same_table.h"
#include "support/sample_folder.h"
#include "testing/scripted_dialogs.h"
#include "testing/target_pixel.h"
#include "tiles/screen.h"

namespace ripper::forms {
namespace {

using levelart::LoadAs;
using platform::ScriptedDialogs;
using testing::FakeLoadView;

class LoadFormTest : public ::testing::Test {
protected:
    std::string Sample(LoadAs kind) const { return folder.Sample(kind); }

    ripper::testing::ScopedConfigFolder config;  // nothing kept from another test
    ripper::testing::SampleFolder folder;
    std::unique_ptr<levelart::ModVars> vars = std::make_unique<levelart::ModVars>();
    ScriptedDialogs dialogs;
    platform::ScopedDialogs scope{dialogs};
    FakeLoadView view;
    LoadForm form{*vars, view};
};

// The last path comes back with the kind its file is recognised as, not the first kind: a
// remembered Sonic 2 state is not loaded as Sonic 1 by a user who only presses "Load".
TEST_F(LoadFormTest, EachShowingStartsWithTheLastPathAndItsKind) {
    form.Form_Load();
    EXPECT_EQ(view.file, "");
    EXPECT_EQ(view.items, (std::vector<std::string>{
                              "Sonic 1 Save State", "Sonic 2 Save State", "Sonic 3 Save State",
                              "Sonic Crackers Save State", "Sonic CD Save State"}));
    EXPECT_EQ(view.kind, "Sonic 1 Save State");

    view.file = Sample(LoadAs::Sonic2);
    view.kind = "Sonic 2 Save State";
    form.cmdLoad_Click();
    ASSERT_EQ(view.closed, true);

    FakeLoadView again;
    LoadForm next(*vars, again);
    next.Form_Load();
    EXPECT_EQ(again.file, Sample(LoadAs::Sonic2));
    EXPECT_EQ(again.kind, "Sonic 2 Save State");
    EXPECT_EQ(again.items.size(), 5u);
    dialogs.shown.clear();
    next.cmdLoad_Click();
    EXPECT_EQ(again.closed, true);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic2);

    // A remembered path whose file is gone, or of no clear kind, shows the first kind.
    vars->context.SaveStatePath = folder / "missing.gs0";
    FakeLoadView gone;
    LoadForm third(*vars, gone);
    third.Form_Load();
    EXPECT_EQ(gone.kind, "Sonic 1 Save State");
}

TEST_F(LoadFormTest, LoadTakesTheFileBoxAndTheKindTextClosesAndRaisesThePaletteSignal) {
    int raised = 0;
    vars->PalleteChanged.Subscribe([&] { ++raised; });
    form.Form_Load();
    view.file = Sample(LoadAs::Sonic3);
    view.kind = "Sonic 3 Save State";
    form.cmdLoad_Click();
    EXPECT_EQ(view.closed, true);
    EXPECT_EQ(vars->context.SaveStatePath, Sample(LoadAs::Sonic3));
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic3);
    EXPECT_FALSE(ripper::testing::EmptyArt(vars->art));
    EXPECT_EQ(raised, 1);
}

// A load that cannot be done leaves the dialog open for another try, with an error box.
TEST_F(LoadFormTest, ALoadThatFailsKeepsTheDialogOpen) {
    struct Case {
        std::string file;
        std::string box;
    } const cases[] = {{"", "You should select a Save State!"},
                       {folder / "missing.gs0", "missing.gs0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.shown.clear();
        form.Form_Load();
        view.file = c.file;
        view.kind = "Sonic 3 Save State";
        form.cmdLoad_Click();
        EXPECT_FALSE(view.closed.has_value());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::MessageBox);
        EXPECT_EQ(dialogs.shown[0].title, "Error!");
        EXPECT_NE(dialogs.shown[0].text.find(c.box), std::string::npos) << dialogs.shown[0].text;
        EXPECT_TRUE(ripper::testing::EmptyArt(vars->art));
        EXPECT_EQ(vars->context.Kind, LoadAs::Sonic1);
        EXPECT_EQ(view.file, c.file);
        EXPECT_EQ(view.kind, "Sonic 3 Save State");
    }
}

TEST_F(LoadFormTest, BrowsePutsTheChosenFileInTheFileBoxAndACancelLeavesIt) {
    form.Form_Load();
    view.file = "typed.gs0";
    dialogs.files = {"/somewhere/state.gs3", ""};
    form.cmdBrowse_Click();
    EXPECT_EQ(view.file, "/somewhere/state.gs3");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const ScriptedDialogs::Shown& shown = dialogs.shown[0];
    EXPECT_EQ(shown.kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(shown.setup.title, "Open a Sonic Gens Savestate");
    EXPECT_EQ(shown.setup.initialFolder, platform::ProgramFolder());
    EXPECT_EQ(platform::FilterText(shown.setup.filters),
              "Save states|*.gs?;*.gst;*.ks?;*.state;*.state?;*.mc?;*.gp?|Gens Savestate|*.gs?|All "
              "files|*");

    form.cmdBrowse_Click();  // cancelled
    EXPECT_EQ(view.file, "/somewhere/state.gs3");
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_FALSE(view.closed.has_value());
    EXPECT_TRUE(ripper::testing::EmptyArt(vars->art));
}

// A chosen or dropped file moves the kind list to the kind it is recognised as; a file of no
// clear kind leaves the list as the user left it, and so does a later pick or typing.
TEST_F(LoadFormTest, AChosenOrDroppedFileShowsTheKindItIsRecognisedAs) {
    const std::string unclear = folder.Write("unclear.gs0", std::vector<std::uint8_t>(0x30000, 0));
    form.Form_Load();
    dialogs.files = {Sample(LoadAs::Sonic3)};
    form.cmdBrowse_Click();
    EXPECT_EQ(view.kind, "Sonic 3 Save State");
    form.FileDropped(Sample(LoadAs::SonicCrackers));
    EXPECT_EQ(view.file, Sample(LoadAs::SonicCrackers));
    EXPECT_EQ(view.kind, "Sonic Crackers Save State");
    view.kind = "typed";
    for (const std::string& path : {unclear, folder / "missing.gs0"}) {
        form.FileDropped(path);
        EXPECT_EQ(view.file, path);
        EXPECT_EQ(view.kind, "typed");
    }
    EXPECT_TRUE(ripper::testing::EmptyArt(vars->art));  // nothing is loaded before "Load"

    // A file dropped onto the main window is in the box as the dialog opens.
    FakeLoadView dropped;
    LoadForm fromMain(*vars, dropped, Sample(LoadAs::Sonic1));
    fromMain.Form_Load();
    EXPECT_EQ(dropped.file, Sample(LoadAs::Sonic1));
    EXPECT_EQ(dropped.kind, "Sonic 1 Save State");
}

// The preview beside the file box shows the screen of the state chosen, typed or dropped, at half
// size in a 160 x 112 box, and goes black for a file with none to show.
TEST_F(LoadFormTest, ThePreviewShowsTheChosenStatesScreen) {
    const Control& box = *FindControl(LoadTable(), "picScreen");
    ASSERT_EQ(Px(box.place.width), 160);
    ASSERT_EQ(Px(box.place.height), 112);
    view.screen = platform::CreateTargetSurface(160, 112);
    const std::string path = Sample(LoadAs::Sonic2);
    const Result<savestate::StateImage> state =
        savestate::ReadStateFile(path, savestate::kGensBytes);
    ASSERT_TRUE(state);
    const Result<tiles::ScreenFrame> frame = tiles::DrawScreen(*state);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, 320u);
    // The box's pixel (x, y) is the frame's pixel (2x + 1, 2y + 1), nearest its centre.
    const auto expected = [&](int x, int y) {
        const std::size_t at = static_cast<std::size_t>(2 * y + 1) * 320 + 2 * x + 1;
        return color::ToColorRef(tiles::ShownColor(frame->colors[at], frame->lights[at]));
    };
    form.Form_Load();
    dialogs.files = {path};
    form.cmdBrowse_Click();
    EXPECT_EQ(view.screenRepaints, 1);
    int wrong = 0, black = 0;
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 160; ++x) {
            const std::uint32_t shown = platform::GetTargetPixel(view.screen, x, y);
            wrong += shown != expected(x, y);
            black += shown == 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(black, 160 * 112 / 2);  // a screen, not the black of none

    form.FileDropped(folder / "missing.gs0");
    EXPECT_EQ(view.screenRepaints, 2);
    for (int y = 0; y < 112; y += 7)
        for (int x = 0; x < 160; x += 7) ASSERT_EQ(platform::GetTargetPixel(view.screen, x, y), 0u);
    platform::ReleaseTargetSurface(view.screen);
}

// A typed or pasted path is recognised once it settles, for every kind; settling again on the
// same path keeps what the user picked since, and a path of no clear kind leaves the list.
TEST_F(LoadFormTest, ATypedPathShowsTheKindItIsRecognisedAs) {
    form.Form_Load();
    for (LoadAs kind : levelart::kBuiltInKinds) {
        SCOPED_TRACE(levelart::ItemText(kind));
        view.kind = "Sonic 1 Save State";
        view.file = Sample(kind);
        form.FileTextSettled();
        EXPECT_EQ(view.kind, levelart::ItemText(kind));
        view.kind = "picked";
        form.FileTextSettled();
        EXPECT_EQ(view.kind, "picked");
    }
    for (const std::string& path : {folder / "missing.gs0", std::string()}) {
        view.file = path;
        form.FileTextSettled();
        EXPECT_EQ(view.kind, "picked");
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(ripper::testing::EmptyArt(vars->art));
}

// When "Load as" names another kind than the file clearly is, "Load" asks: Yes loads it as the
// recognised kind, No as picked (with the picked kind's notice). A path loaded before it
// settled is asked about too. Kinds that agree, or a file of no clear kind, ask nothing.
TEST_F(LoadFormTest, LoadAsksWhenThePickedKindIsNotTheRecognisedOne) {
    const std::string question =
        "This save state looks like a Sonic 2 save state, not a Sonic 1 save state. Load it as a "
        "Sonic 2 save state? (No loads it as a Sonic 1 save state.)";
    struct Case {
        platform::Answer answer;
        bool settled;
        LoadAs loaded;
        std::string kindShown;
    } const cases[] = {
        {platform::Answer::Yes, true, LoadAs::Sonic2, "Sonic 2 Save State"},
        {platform::Answer::No, true, LoadAs::Sonic1, "Sonic 1 Save State"},
        {platform::Answer::Yes, false, LoadAs::Sonic2, "Sonic 2 Save State"},
        {platform::Answer::No, false, LoadAs::Sonic1, "Sonic 1 Save State"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.answer == platform::Answer::Yes ? "Yes" : "No")
                                          << (c.settled ? ", settled" : ", not settled"));
        vars = std::make_unique<levelart::ModVars>();
        dialogs.shown.clear();
        dialogs.answers = {c.answer};
        FakeLoadView v;
        LoadForm f(*vars, v);
        f.Form_Load();
        v.file = Sample(LoadAs::Sonic2);
        if (c.settled) {
            f.FileTextSettled();
            v.kind = "Sonic 1 Save State";  // picked after the path was recognised
        }
        f.cmdLoad_Click();
        EXPECT_EQ(v.closed, true);
        EXPECT_EQ(vars->context.Kind, c.loaded);
        EXPECT_EQ(v.kind, c.kindShown);
        const std::vector<ScriptedDialogs::Shown> boxes = dialogs.MessageBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text, question);
        EXPECT_EQ(boxes[0].title, "Hold up!");
        EXPECT_EQ(boxes[0].icon, platform::Icon::Question);
        EXPECT_EQ(boxes[0].buttons, platform::Buttons::YesNo);
        // No: the Sonic 1 notice follows; Yes: Sonic 2 has none.
        EXPECT_EQ(boxes.size() > 1 && boxes[1].text == levelart::NoticeOf(LoadAs::Sonic1),
                  c.loaded == LoadAs::Sonic1);
    }

    // A text that names no item stands for the previous kind (Sonic 1 here, the first load).
    dialogs.shown.clear();
    vars = std::make_unique<levelart::ModVars>();
    FakeLoadView agree;
    LoadForm f(*vars, agree);
    f.Form_Load();
    agree.file = Sample(LoadAs::Sonic1);
    agree.kind = "typed";
    f.cmdLoad_Click();
    EXPECT_EQ(agree.closed, true);
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic1);
}

// The row at the dialog's foot shows the field the kind in "Load as" needs, whether picked, typed
// or moved by recognition: the disc image for the CD kind, the ROM for a kind that keeps its
// layout there, neither for the others.
TEST_F(LoadFormTest, TheFieldRowFollowsTheKind) {
    const samples::TwoEightSample twoEight = samples::MakeTwoEightSample();
    form.Form_Load();
    EXPECT_EQ(view.shownField, LoadField::None);
    const struct {
        std::string kind;
        LoadField field;
    } cases[] = {{"Sonic CD Save State", LoadField::DiscImage},
                 {levelart::ItemText(twoEight.kind), LoadField::Rom},
                 {"Sonic 2 Save State", LoadField::None},
                 {"Sonic CD Save Stat", LoadField::None}};
    for (const auto& c : cases) {
        view.kind = c.kind;
        form.KindTextChanged();
        EXPECT_EQ(view.shownField, c.field) << c.kind;
    }
    form.FileDropped(Sample(LoadAs::SonicCD));
    EXPECT_EQ(view.shownField, LoadField::DiscImage);
    // A text that names no kind loads as the kind last loaded, and shows its field.
    vars->context.Kind = LoadAs::SonicCD;
    view.kind = "typed";
    form.KindTextChanged();
    EXPECT_EQ(view.shownField, LoadField::DiscImage);
    view.file = folder.Write("two-eight.gs0", twoEight.state);
    form.FileTextSettled();
    EXPECT_EQ(view.shownField, LoadField::Rom);
}

// "Disc image..." and "ROM..." put the chosen file in their box, opening where the box's file
// is; a cancel leaves the box.
TEST_F(LoadFormTest, TheFieldButtonsChooseAFile) {
    form.Form_Load();
    const struct {
        void (LoadForm::*click)();
        LoadField field;
        std::string title, filters;
    } cases[] = {
        {&LoadForm::cmdDisc_Click, LoadField::DiscImage, "Open a Sonic CD Disc Image",
         "Disc images|*.cue;*.iso;*.bin|All files|*"},
        {&LoadForm::cmdRom_Click, LoadField::Rom, "Open the Game's ROM",
         "Mega Drive ROMs|*.bin;*.gen;*.md|All files|*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        dialogs.shown.clear();
        dialogs.files = {folder / "chosen.bin", ""};
        (form.*c.click)();
        (form.*c.click)();  // cancelled
        EXPECT_EQ(view.FieldText(c.field), folder / "chosen.bin");
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[0].setup.title, c.title);
        EXPECT_EQ(platform::FilterText(dialogs.shown[0].setup.filters), c.filters);
        EXPECT_EQ(dialogs.shown[0].setup.initialFolder, platform::ProgramFolder());
        EXPECT_EQ(dialogs.shown[1].setup.initialFolder, folder.path() + "/");
    }
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
}

// The disc image's box, for the CD kind: its stage's MMD file gives the large tiles (no MMD file
// is asked for), and a load that used it keeps it for the next showing, in this run or another.
// A box naming no disc image stops the load; another kind loads without looking at the box.
TEST_F(LoadFormTest, TheDiscImageGivesTheCdTilesAndIsKept) {
    if (!samples::CanMakeDiscImages()) GTEST_SKIP() << "xorriso cannot be run here";
    std::string error;
    ASSERT_TRUE(samples::WriteSampleDisc(folder.path(), error)) << error;
    const std::string disc = folder / (std::string(samples::kSampleDiscName) + ".cue");
    auto withMmd = std::make_unique<levelart::LevelArt>();
    ASSERT_TRUE(levelart::Load(
        {.state = Sample(LoadAs::SonicCD), .kind = LoadAs::SonicCD, .mmd = folder.Mmd()},
        *withMmd));

    form.Form_Load();
    view.file = Sample(LoadAs::SonicCD);
    form.FileTextSettled();
    view.disc = folder / "not-a-disc.iso";
    folder.Write("not-a-disc.iso", std::vector<std::uint8_t>(40000, 7));
    form.cmdLoad_Click();
    EXPECT_FALSE(view.closed.has_value());
    ASSERT_FALSE(dialogs.MessageBoxes().empty());
    EXPECT_EQ(dialogs.MessageBoxes().back().title, "Error!");
    EXPECT_EQ(GetSetting("DiscImage"), "");

    dialogs.shown.clear();
    view.disc = disc;
    form.cmdLoad_Click();
    EXPECT_EQ(view.closed, true);
    EXPECT_TRUE(ripper::testing::SameTable(vars->art.Tiles256x256, withMmd->Tiles256x256));
    for (const ScriptedDialogs::Shown& shown : dialogs.shown)
        EXPECT_NE(shown.kind, ScriptedDialogs::Kind::OpenFile);  // no MMD file asked for
    EXPECT_EQ(GetSetting("DiscImage"), disc);

    FakeLoadView next;
    LoadForm again(*vars, next);
    again.Form_Load();
    EXPECT_EQ(next.disc, disc);
    EXPECT_EQ(next.shownField, LoadField::DiscImage);  // the remembered state is a CD one
    next.file = Sample(LoadAs::Sonic2);
    next.kind = "Sonic 2 Save State";
    next.disc = folder / "missing.cue";
    again.cmdLoad_Click();
    EXPECT_EQ(next.closed, true);
    EXPECT_EQ(GetSetting("DiscImage"), disc);
}

// The ROM's box, for a kind that keeps its layout in the game's ROM: a file that is no Mega
// Drive ROM, or one too short to hold the layout where the state puts it, stops the load; the
// ROM that holds it is kept for the level window, and its path for the next showing. Without
// one the art loads, and the level window says where to give it.
TEST_F(LoadFormTest, TheRomIsCheckedKeptAndShowsTheLevel) {
    const samples::TwoEightSample twoEight = samples::MakeTwoEightSample();
    const std::string state = folder.Write("two-eight.gs0", twoEight.state);
    const std::string rom = folder.Write("two-eight.bin", twoEight.rom);
    const std::vector<std::uint8_t> cut(twoEight.rom.begin(),
                                        twoEight.rom.begin() + samples::kTwoEightLayout + 0x100);
    const struct {
        std::string rom;
        std::string error;  // in the error box; empty: loaded
    } cases[] = {
        {folder.Write("not-a-rom.bin", std::vector<std::uint8_t>(0x20000, 0)),
         "This is not a Mega Drive ROM image"},
        {folder.Write("cut.bin", cut), "is it the ROM of this game?"},
        {folder / "missing.bin", "missing.bin"},
        {"", ""},
        {rom, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rom);
        dialogs.shown.clear();
        FakeLoadView v;
        LoadForm f(*vars, v);
        f.Form_Load();
        v.file = state;
        f.FileTextSettled();
        v.rom = c.rom;
        f.cmdLoad_Click();
        if (!c.error.empty()) {
            EXPECT_FALSE(v.closed.has_value());
            ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
            EXPECT_NE(dialogs.MessageBoxes()[0].text.find(c.error), std::string::npos)
                << dialogs.MessageBoxes()[0].text;
            EXPECT_TRUE(ripper::testing::EmptyArt(vars->art));
            continue;
        }
        EXPECT_EQ(v.closed, true);
        EXPECT_EQ(vars->context.Kind, twoEight.kind);
        EXPECT_EQ(vars->context.Rom.size(), c.rom.empty() ? 0 : twoEight.rom.size());
        EXPECT_EQ(GetSetting("Rom"), c.rom);
        dialogs.shown.clear();
        const std::optional<LevelSource> level = OpenLevel(*vars);
        EXPECT_EQ(level.has_value(), !c.rom.empty());
        if (c.rom.empty()) {
            ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
            EXPECT_EQ(dialogs.MessageBoxes()[0].text, NoRomText(twoEight.kind));
        } else {
            ASSERT_TRUE(level);
            const Result<levelart::LevelLayout> expected = levelart::ReadLevelLayout(
                twoEight.state, twoEight.kind, state, twoEight.rom);
            ASSERT_TRUE(expected);
            const levelart::LayoutPlane trimmed = levelart::Trimmed(expected->foreground);
            EXPECT_EQ(level->foreground.columns, trimmed.columns);
            EXPECT_EQ(level->foreground.cells, trimmed.cells);
            EXPECT_GT(level->foreground.columns, 0);
        }
    }
    FakeLoadView next;
    LoadForm again(*vars, next);
    again.Form_Load();
    EXPECT_EQ(next.rom, rom);
    EXPECT_EQ(next.shownField, LoadField::Rom);
}

TEST_F(LoadFormTest, CancelClosesWithoutLoading) {
    form.Form_Load();
    view.file = Sample(LoadAs::Sonic2);
    view.kind = "Sonic 2 Save State";
    form.cmdCancel_Click();
    EXPECT_EQ(view.closed, false);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(ripper::testing::EmptyArt(vars->art));
    EXPECT_EQ(vars->context.SaveStatePath, "");
    EXPECT_EQ(vars->context.Kind, LoadAs::Sonic1);
}

TEST(AboutFormTest, OkCloses) {
    testing::FakeAboutView view;
    AboutForm form(view);
    form.Command1_Click();
    EXPECT_EQ(view.closes, 1);
}

}  // namespace
}  // namespace ripper::forms
