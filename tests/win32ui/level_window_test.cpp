// The level window on its real controls: over the main window, painting the form's pixels, its
// controls reaching the form, and where it opens at any DPI.
#include "win32ui.h"

namespace ripper::win32ui_test {
namespace {

// "Level..." shows the level window modally over the main window: the form's picture in the
// form's colours, and the plane switch, the zoom list and the scroll bars reaching the form.
TEST_F(Win32WindowTest, TheLevelWindow) {
    Start([](ui::win32::LoadWindow& dialog) { Click(dialog.Control("cmdCancel")); });
    const ripper::testing::TempFolder scratch;
    const std::string state = scratch.Write(
        "level.gs0", ripper::testing::Sonic2StateWithLayout({2, 1, {1, 2}}, {1, 1, {3}}));
    ASSERT_TRUE(forms::LoadSaveState(vars, state, "Sonic 2 Save State"));
    bool seen = false;
    Soon soon(
        [&] {
            const HWND hwnd = ThreadWindow(ui::win32::kLevelClass);
            ui::win32::LevelWindow* level = ui::win32::LevelWindow::FromHandle(hwnd);
            ASSERT_NE(level, nullptr);
            seen = true;
            EXPECT_EQ(ui::win32::WindowText(hwnd), "Level");
            EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), main->hwnd());
            EXPECT_FALSE(::IsWindowEnabled(main->hwnd()));
            forms::LevelForm& form = level->form();
            EXPECT_EQ(form.PictureWidth(), 256);  // two 128x128 cells
            EXPECT_EQ(ui::win32::WindowText(level->Control("lblSize")), form.Description());

            const WindowPixels shown = ui::win32::CaptureClient(level->Control("picLevel"));
            ASSERT_GT(shown.width, form.ShownWidth());
            const int width = form.ShownWidth(), height = form.ShownHeight();
            std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
            form.Render(0, 0, width, height, indices, width);
            const std::array<std::uint32_t, 64> colors = form.Colors();
            int differ = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differ +=
                        shown.At(x, y) != colors[indices[static_cast<std::size_t>(y) * width + x]];
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(shown.At(width, 0), shown.At(shown.width - 1, shown.height - 1));  // backdrop

            Click(level->Control("optBackground"));
            EXPECT_EQ(form.plane(), forms::LevelPlane::Background);
            EXPECT_EQ(ui::win32::WindowText(level->Control("lblSize")), form.Description());
            Click(level->Control("optForeground"));
            EXPECT_EQ(form.plane(), forms::LevelPlane::Foreground);
            const int last = static_cast<int>(std::size(forms::kZoomSteps)) - 1;
            ::SendMessageW(level->Control("cmbZoom"), CB_SETCURSEL, last, 0);
            ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(level->Control("cmbZoom")));
            EXPECT_EQ(form.zoom(), last);
            // 1024 x 512 at 400%, wider than the view: the scroll bar and the wheel move it.
            ::SendMessageW(level->Control("picLevel"), WM_HSCROLL, SB_LEFT, 0);
            ::SendMessageW(level->Control("picLevel"), WM_HSCROLL, SB_LINERIGHT, 0);
            EXPECT_EQ(level->form().scroll().x, 32);
            ::SendMessageW(level->Control("picLevel"), WM_MOUSEWHEEL,
                           MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), 0);
            EXPECT_EQ(form.zoom(), last - 1);
            // "Save as Tiled map...", its type choosing the 16x16 tiles.
            EXPECT_EQ(ui::win32::WindowText(level->Control("cmdSaveTiled")),
                      "Save as Tiled map...");
            dialogs.files = {scratch / "level.tmx"};
            dialogs.filters = {1};
            Click(level->Control("cmdSaveTiled"));
            for (const char* name : {"level.tmx", "level_blocks.tsx", "level_blocks.png"})
                EXPECT_FALSE(ripper::testing::ReadWholeFile(scratch / name).empty()) << name;
            dialogs.shown.clear();
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        },
        [] { return ThreadWindow(ui::win32::kLevelClass) != nullptr; });
    main->form().ShowLevel();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(::IsWindowEnabled(main->hwnd()));
    EXPECT_TRUE(dialogs.shown.empty());
}

// The wheel goes to the control with the focus; over the picture it scrolls the picture all the
// same, down, across with Shift, and across when it turns sideways, while the zoom list that has
// the focus keeps its zoom.
TEST_F(Win32WindowTest, TheWheelScrollsThePictureUnderThePointer) {
    Start([](ui::win32::LoadWindow& dialog) { Click(dialog.Control("cmdCancel")); });
    const ripper::testing::TempFolder scratch;
    // 8 x 4 cells, 4096 x 2048 pixels at 400%.
    const std::string state =
        scratch.Write("level.gs0", ripper::testing::Sonic2StateWithLayout(
                                       {8, 4, std::vector<std::uint8_t>(32, 1)}, {1, 1, {3}}));
    ASSERT_TRUE(forms::LoadSaveState(vars, state, "Sonic 2 Save State"));
    std::unique_ptr<Soon> check;
    bool checked = false;
    Soon soon(
        [&] {
            const HWND hwnd = ThreadWindow(ui::win32::kLevelClass);
            ui::win32::LevelWindow* level = ui::win32::LevelWindow::FromHandle(hwnd);
            ASSERT_NE(level, nullptr);
            forms::LevelForm& form = level->form();
            form.SetZoom(static_cast<int>(std::size(forms::kZoomSteps)) - 1);
            form.ScrollTo(200, 200);
            const HWND zoom = level->Control("cmbZoom");
            ::SetFocus(zoom);
            ASSERT_EQ(::GetFocus(), zoom);
            RECT picture;
            ::GetWindowRect(level->Control("picLevel"), &picture);
            const LPARAM at =
                MAKELPARAM((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2);
            // As Windows sends them: to the focus, the pointer's place on the screen.
            ::PostMessageW(zoom, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), at);
            ::PostMessageW(zoom, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WHEEL_DELTA), at);
            ::PostMessageW(zoom, WM_MOUSEHWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), at);
            check = std::make_unique<Soon>([&, level, hwnd] {
                checked = true;
                EXPECT_EQ(level->form().scroll(), (forms::ScreenPoint{296, 296}));
                EXPECT_EQ(level->form().zoom(), static_cast<int>(std::size(forms::kZoomSteps)) - 1);
                EXPECT_EQ(::GetScrollPos(level->Control("picLevel"), SB_HORZ), 296);
                EXPECT_EQ(::GetScrollPos(level->Control("picLevel"), SB_VERT), 296);
                ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            });
        },
        [] { return ThreadWindow(ui::win32::kLevelClass) != nullptr; });
    main->form().ShowLevel();
    EXPECT_TRUE(checked);
}

// The level window opens inside the work area of the main window's monitor, centred on the main
// window where it fits, as large as the work area where it does not.
TEST_F(Win32WindowAtAnyDpi, TheLevelWindowFitsTheWorkArea) {
    ui::win32::MainWindow main(vars);
    main.Open();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(
        ::GetMonitorInfoW(::MonitorFromWindow(main.hwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT work = monitor.rcWork;
    RECT outer;
    ::GetWindowRect(main.hwnd(), &outer);
    const int mainWidth = outer.right - outer.left, mainHeight = outer.bottom - outer.top;
    ::SetWindowPos(main.hwnd(), nullptr, (work.left + work.right - mainWidth) / 2,
                   (work.top + work.bottom - mainHeight) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    main.Show();
    ::GetWindowRect(main.hwnd(), &outer);

    const ripper::testing::TempFolder scratch;
    const std::string state = scratch.Write(
        "level.gs0", ripper::testing::Sonic2StateWithLayout({2, 1, {1, 2}}, {1, 1, {3}}));
    ASSERT_TRUE(forms::LoadSaveState(vars, state, "Sonic 2 Save State"));
    std::optional<forms::LevelSource> source = forms::OpenLevel(vars);
    ASSERT_TRUE(source);
    ui::win32::LevelWindow level(vars.art, std::move(*source));
    level.Open(main.hwnd());
    RECT shown;
    ::GetWindowRect(level.hwnd(), &shown);
    EXPECT_GE(shown.left, work.left);
    EXPECT_GE(shown.top, work.top);
    EXPECT_LE(shown.right, work.right);
    EXPECT_LE(shown.bottom, work.bottom);
    // 960 x 640 pixels at 96 DPI, grown with the DPI.
    const int wanted[] = {::MulDiv(960, g_dpi, 96), ::MulDiv(640, g_dpi, 96)};
    const int room[] = {work.right - work.left, work.bottom - work.top};
    const int size[] = {shown.right - shown.left, shown.bottom - shown.top};
    const int middle[] = {shown.left + shown.right, shown.top + shown.bottom};
    const int mainMiddle[] = {outer.left + outer.right, outer.top + outer.bottom};
    for (int axis : {0, 1}) {
        EXPECT_EQ(size[axis], std::min(wanted[axis], room[axis])) << "axis " << axis;
        if (wanted[axis] < room[axis]) {
            EXPECT_LE(std::abs(middle[axis] - mainMiddle[axis]), 2) << "axis " << axis;
        }
    }
}

}  // namespace
}  // namespace ripper::win32ui_test
