// The About box on its real controls: against its table, where it stands, and the keys.
#include "win32ui.h"

namespace ripper::win32ui_test {
namespace {

TEST_F(Win32WindowTest, TheAboutBoxsControlsMatchItsTable) {
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    ui::win32::AboutWindow about;
    about.Open(main->hwnd());
    CheckAgainstTable(about);
    RECT outer;
    ::GetWindowRect(about.hwnd(), &outer);
    const forms::ScreenPlace place = forms::AboutTable().place.value();
    EXPECT_EQ(outer.left, place.left / 15);
    EXPECT_EQ(outer.top, place.top / 15);
}

// Enter presses the About box's default button; Escape and the close box end it.
TEST_F(Win32WindowTest, EnterEscapeAndTheCloseBoxEndTheAboutBox) {
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    for (UINT key : {UINT{VK_RETURN}, UINT{VK_ESCAPE}, UINT{0}}) {
        ui::win32::AboutWindow about;
        about.Open(main->hwnd());
        Soon soon([&] {
            EXPECT_EQ(ModalForm("frmAbout"), &about);
            EXPECT_EQ(FocusedName(about), "Command1");
            if (key == 0)
                ::SendMessageW(about.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                Key(about.hwnd(), key);
        });
        about.RunModal();
        EXPECT_TRUE(Soon::Done());
        EXPECT_FALSE(::IsWindowVisible(about.hwnd())) << key;
    }
}

// Every control of the About box can be seen, over the main window.
TEST_F(Win32WindowAtAnyDpi, EveryControlOfTheAboutBoxIsSeen) {
    ui::win32::MainWindow main(vars);
    main.Open();
    main.Show();
    Pump();
    ui::win32::AboutWindow about;
    about.Open(main.hwnd());
    ::ShowWindow(about.hwnd(), SW_SHOW);
    Pump();
    CheckEveryControlIsSeen(about);
    ::ShowWindow(about.hwnd(), SW_HIDE);
}

}  // namespace
}  // namespace ripper::win32ui_test
