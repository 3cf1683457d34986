// The load dialog on its real controls: against its table, the keys, a load through it reaching
// the main window's swatches, and a kind typed in its list.
#include "win32ui.h"

namespace ripper::win32ui_test {
namespace {

TEST_F(Win32WindowTest, TheLoadDialogsControlsMatchItsTable) {
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    vars.context.SaveStatePath = "C:\\somewhere\\state.gs1";
    ui::win32::LoadWindow load(vars);
    load.Open(main->hwnd());
    // No field row for the first kind: the dialog is shorter by it, and still in the middle of
    // what it was put on.
    RECT around, placed;
    if (::IsWindowVisible(main->hwnd()))
        ::GetWindowRect(main->hwnd(), &around);
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    ::GetWindowRect(load.hwnd(), &placed);
    EXPECT_NEAR(placed.top + placed.bottom, around.top + around.bottom, 2);
    EXPECT_NEAR(placed.left + placed.right, around.left + around.right, 2);
    CheckAgainstTable(load, forms::LoadTable().height - forms::kLoadFieldRow);
    EXPECT_EQ(ui::win32::WindowText(load.Control("txtFile")), "C:\\somewhere\\state.gs1");
    const HWND kinds = load.Control("cmbLoadAs");
    ASSERT_EQ(::SendMessageW(kinds, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(ui::win32::WindowText(kinds), "Sonic 1 Save State");
}

// Enter in the load dialog's file box loads nothing: the dialog has no default button; Escape
// ends it.
TEST_F(Win32WindowTest, EnterLoadsNothingAndEscapeEndsTheLoadDialog) {
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    ui::win32::LoadWindow load(vars);
    load.Open(main->hwnd());
    Soon soon([&] {
        ::SetFocus(load.Control("txtFile"));
        Key(load.hwnd(), VK_RETURN);
        EXPECT_TRUE(load.isModal());
        Key(load.hwnd(), VK_ESCAPE);
    });
    load.RunModal();
    EXPECT_FALSE(load.loaded());
    EXPECT_TRUE(dialogs.shown.empty());
}

// The load dialog's controls reach the form, the load reaches the swatches, and each swatch
// paints its colour inside a black border.
TEST_F(Win32WindowTest, ALoadThroughTheDialogPaintsTheSwatches) {
    Start([&](ui::win32::LoadWindow& dialog) {
        dialogs.files = {Sample(LoadAs::Sonic2)};
        Click(dialog.Control("cmdBrowse"));
        EXPECT_EQ(ui::win32::WindowText(dialog.Control("txtFile")), Sample(LoadAs::Sonic2));
        ::SendMessageW(dialog.Control("cmbLoadAs"), CB_SETCURSEL, 1, 0);
        Click(dialog.Control("cmdLoad"));
        EXPECT_FALSE(dialog.isModal());
        EXPECT_TRUE(dialog.loaded());
    });
    EXPECT_EQ(vars.context.SaveStatePath, Sample(LoadAs::Sonic2));
    EXPECT_EQ(vars.context.Kind, LoadAs::Sonic2);

    const WindowPixels shot = ui::win32::CaptureClient(main->hwnd());
    int coloured = 0;
    for (int n = 0; n < 64; ++n) {
        const std::uint32_t packed = Packed(vars.art.Pallete[n / 16][n % 16]);
        EXPECT_EQ(main->SwatchColor(n), packed) << n;
        coloured += packed != 0;
        const RECT r = PlaceIn(main->hwnd(), main->Control("shpPallete", n));
        ASSERT_EQ(r.right - r.left, 17);
        // The window's pixels are 0x00RRGGBB; a packed colour is 0x00BBGGRR.
        const std::uint32_t shown = (packed & 0xFF) << 16 | (packed & 0xFF00) | packed >> 16;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const bool border =
                    x == r.left || y == r.top || x == r.right - 1 || y == r.bottom - 1;
                ASSERT_EQ(shot.At(x, y), border ? 0u : shown)
                    << "swatch " << n << " at " << x << "," << y;
            }
    }
    EXPECT_GT(coloured, 16);
}

// The chosen state's screen is painted in the box beside the file box, as the form drew it.
TEST_F(Win32WindowTest, TheScreenPreviewPaintsTheChosenState) {
    Start([&](ui::win32::LoadWindow& dialog) {
        dialogs.files = {Sample(LoadAs::Sonic2)};
        Click(dialog.Control("cmdBrowse"));
        Pump();
        const WindowPixels shown = ui::win32::PrintedClient(dialog.Control("picScreen"));
        const Result<savestate::StateImage> state =
            savestate::ReadStateFile(Sample(LoadAs::Sonic2), savestate::kGensBytes);
        EXPECT_TRUE(state);
        EXPECT_EQ(shown.width, 160);
        EXPECT_EQ(shown.height, 112);
        if (state) {
            EXPECT_TRUE(shown.pixels == forms::ScreenPreview(&*state, 160, 112));
        }
        Click(dialog.Control("cmdCancel"));
    });
}

// The kind box keeps what is typed, when the focus leaves it too, and "Load" gets it as typed:
// a text that names no item loads as the previous kind (Sonic 3 here), without a notice.
TEST_F(Win32WindowTest, ATypedKindIsUsedExactlyAsTyped) {
    ASSERT_TRUE(forms::LoadSaveState(vars, Sample(LoadAs::Sonic3), "Sonic 3 Save State"));
    for (const char* typed : {"sonic 2 save state", "Sonic 2"}) {
        main = std::make_unique<ui::win32::MainWindow>(vars);
        main->Open();
        ui::win32::LoadWindow load(vars);
        load.Open(main->hwnd());
        Soon soon([&] {
            const HWND kinds = load.Control("cmbLoadAs");
            ::SetFocus(kinds);
            ::SetWindowTextW(kinds, Wide(typed).c_str());
            Key(load.hwnd(), VK_TAB);
            EXPECT_EQ(FocusedName(load), "cmdLoad");
            EXPECT_EQ(ui::win32::WindowText(kinds), typed);
            Click(load.Control("cmdLoad"));
        });
        load.RunModal();
        EXPECT_TRUE(load.loaded()) << typed;
        EXPECT_EQ(vars.context.Kind, LoadAs::Sonic3) << typed;
        EXPECT_TRUE(dialogs.shown.empty()) << typed;
    }
}

// A path pasted into the file box moves "Load as" once the box has been left alone a moment, or
// at once when it loses the focus; not as the text changes.
TEST_F(Win32WindowTest, ATypedPathMovesTheKindList) {
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    ui::win32::LoadWindow load(vars);
    load.Open(main->hwnd());
    ::ShowWindow(load.hwnd(), SW_SHOW);
    const HWND file = load.Control("txtFile");
    const HWND kinds = load.Control("cmbLoadAs");
    std::string shown = "Sonic 1 Save State";
    for (bool leave : {false, true})
        for (LoadAs kind : {LoadAs::Sonic2, LoadAs::Sonic3, LoadAs::SonicCrackers, LoadAs::SonicCD,
                            LoadAs::Sonic1}) {
            SCOPED_TRACE(std::string(levelart::ItemText(kind)) + (leave ? ", focus left" : ""));
            ::SetFocus(file);
            ::SendMessageW(file, EM_SETSEL, 0, -1);
            ::SendMessageW(file, EM_REPLACESEL, TRUE,
                           reinterpret_cast<LPARAM>(Wide(Sample(kind)).c_str()));
            EXPECT_EQ(ui::win32::WindowText(kinds), shown);
            if (leave) {
                ::SetFocus(load.Control("cmdLoad"));
            } else {
                for (int waited = 0; waited < 5000 && ui::win32::WindowText(kinds) == shown;
                     waited += 10) {
                    Pump();
                    ::Sleep(10);
                }
            }
            shown = levelart::ItemText(kind);
            EXPECT_EQ(ui::win32::WindowText(kinds), shown);
        }
    ::ShowWindow(load.hwnd(), SW_HIDE);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Reopened on a remembered Sonic 2 state, the dialog shows Sonic 2; with Sonic 3 picked, "Load"
// asks, and Yes loads it as Sonic 2, No as Sonic 3.
TEST_F(Win32WindowTest, AReopenedDialogShowsTheRememberedStatesKindAndAsks) {
    for (platform::Answer answer : {platform::Answer::Yes, platform::Answer::No}) {
        ASSERT_TRUE(forms::LoadSaveState(vars, Sample(LoadAs::Sonic2), "Sonic 2 Save State"));
        dialogs.shown.clear();
        dialogs.answers = {answer};
        Start([&](ui::win32::LoadWindow& dialog) {
            const HWND kinds = dialog.Control("cmbLoadAs");
            EXPECT_EQ(ui::win32::WindowText(dialog.Control("txtFile")), Sample(LoadAs::Sonic2));
            EXPECT_EQ(ui::win32::WindowText(kinds), "Sonic 2 Save State");
            ::SendMessageW(kinds, CB_SETCURSEL, 2, 0);
            Click(dialog.Control("cmdLoad"));
            EXPECT_TRUE(dialog.loaded());
        });
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown[0].buttons, platform::Buttons::YesNo);
        EXPECT_EQ(vars.context.Kind,
                  answer == platform::Answer::Yes ? LoadAs::Sonic2 : LoadAs::Sonic3);
    }
}

// The arrow keys in "Load as" move the field row with the kind (the shipped kinds in the list): the disc image's for the CD kind,
// the ROM's for a kind that keeps its layout there, none for the others, and the dialog grows by
// the row; its buttons reach the form.
TEST_F(Win32WindowTest, TheFieldRowFollowsTheKindPicked) {
    const std::vector<samples::ShippedKindSample> shipped = samples::MakeShippedKindSamples();
    const samples::ShippedKindSample& twoEight = shipped.at(0);
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    ui::win32::LoadWindow load(vars);
    load.Open(main->hwnd());
    ::ShowWindow(load.hwnd(), SW_SHOW);
    const HWND kinds = load.Control("cmbLoadAs");
    ASSERT_EQ(::SendMessageW(kinds, CB_GETCOUNT, 0, 0), 5 + static_cast<LRESULT>(shipped.size()));
    // Every shipped kind's text fits the list.
    CheckCaptionFits(kinds, *forms::FindControl(forms::LoadTable(), "cmbLoadAs"),
                     PlaceIn(load.hwnd(), kinds));
    ::SendMessageW(kinds, CB_SETCURSEL, 3, 0);
    ::SetFocus(kinds);
    const struct {
        UINT key;
        std::string kind;
        const char* shown;  // the row's button, if any
    } steps[] = {{VK_DOWN, "Sonic CD Save State", "cmdDisc"},
                 {VK_DOWN, levelart::ItemText(twoEight.kind), "cmdRom"},
                 {VK_UP, "Sonic CD Save State", "cmdDisc"},
                 {VK_UP, "Sonic Crackers Save State", nullptr}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.kind);
        Key(load.hwnd(), step.key);
        Pump();
        EXPECT_EQ(ui::win32::WindowText(kinds), step.kind);
        for (const char* name : {"cmdDisc", "txtDisc", "cmdRom", "txtRom"}) {
            const bool shown = step.shown && std::string(name).ends_with(step.shown + 3);
            EXPECT_EQ(::IsWindowVisible(load.Control(name)) != FALSE, shown) << name;
        }
        RECT client;
        ::GetClientRect(load.hwnd(), &client);
        EXPECT_EQ(client.bottom,
                  (forms::LoadTable().height - (step.shown ? 0 : forms::kLoadFieldRow)) / 15);
        if (step.shown) CheckEveryControlIsSeen(load);
    }
    dialogs.files = {"C:\\discs\\sonic-cd.cue", "C:\\roms\\hack.bin"};
    Click(load.Control("cmdDisc"));
    Click(load.Control("cmdRom"));
    EXPECT_EQ(ui::win32::WindowText(load.Control("txtDisc")), "C:\\discs\\sonic-cd.cue");
    EXPECT_EQ(ui::win32::WindowText(load.Control("txtRom")), "C:\\roms\\hack.bin");
    ::ShowWindow(load.hwnd(), SW_HIDE);
}

// Every control of the load dialog can be seen, over the main window.
TEST_F(Win32WindowAtAnyDpi, EveryControlOfTheLoadDialogIsSeen) {
    ui::win32::MainWindow main(vars);
    main.Open();
    main.Show();
    Pump();
    vars.context.SaveStatePath = "C:\\somewhere\\state.gs1";
    ui::win32::LoadWindow load(vars);
    load.Open(main.hwnd());
    ::ShowWindow(load.hwnd(), SW_SHOW);
    ::SetFocus(load.Control("cmdLoad"));
    Pump();
    CheckEveryControlIsSeen(load);
    ::ShowWindow(load.hwnd(), SW_HIDE);
}

}  // namespace
}  // namespace ripper::win32ui_test
