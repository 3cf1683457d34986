// The load dialog's behaviour on a stand-in view, with the dialogs answered by the scripted
// backend.
#include "forms/load_form.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_views.h"
#include "levelart/load_sequence.h"
#include "platform/files.h"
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
