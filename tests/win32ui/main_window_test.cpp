// The main window on its real controls: against its table, the scroll bars reaching the previews
// and the picture boxes painting them, a load drawing its art, files dropped from the shell, the
// context menus and the clipboard, the screenshot, and the program's icon.
#include "win32ui.h"

// The shell's description of dropped files, which a test hands to a window.
#include <shlobj.h>

namespace ripper::win32ui_test {
namespace {

TEST_F(Win32WindowTest, TheMainWindowsControlsMatchItsTable) {
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    CheckAgainstTable(*main);
}

// Each scroll bar's arrows, page clicks and let-go thumb reach its preview, a dragged thumb does
// not, and the picture box is repainted with the preview as the compositor drew it.
TEST_F(Win32WindowTest, ScrollBarsRepaintTheirPictureBoxes) {
    // Sonic 2 fills no 256x256 tiles: that preview shows its empty table.
    LoadSample(LoadAs::Sonic2);
    struct Case {
        const char* bar;
        const char* box;
        int max;
        const raster::cBitMap* (forms::MainForm::*preview)() const;
        bool filled;
    } const cases[] = {{"VScroll2", "Picture1", 1019, &forms::MainForm::bmp16x16, true},
                       {"VScroll3", "Picture2", 255, &forms::MainForm::bmp128x128, true},
                       {"VScroll1", "Picture3", 255, &forms::MainForm::bmp256x256, false}};
    tiles::Compositor compositor(vars.art);
    for (const Case& c : cases) {
        const HWND bar = main->Control(c.bar), box = main->Control(c.box);
        std::map<std::string, std::vector<std::uint32_t>> others;
        for (const Case& o : cases)
            if (o.box != c.box) {
                others[o.box] = ui::win32::PrintedClient(main->Control(o.box)).pixels;
            }
        const struct {
            int request, position, value;
        } moves[] = {{SB_LINEDOWN, 0, 1},      {SB_PAGEDOWN, 0, 2},     {SB_THUMBTRACK, 40, 2},
                     {SB_THUMBPOSITION, 9, 9}, {SB_LINEUP, 0, 8},       {SB_PAGEUP, 0, 7},
                     {SB_BOTTOM, 0, c.max},    {SB_LINEDOWN, 0, c.max}, {SB_THUMBPOSITION, 5, 5},
                     {SB_TOP, 0, 0},           {SB_LINEUP, 0, 0},       {SB_THUMBPOSITION, 12, 12}};
        for (const auto& move : moves) {
            Pump();
            Scroll(c.bar, move.request, move.position);
            EXPECT_EQ(::GetScrollPos(bar, SB_CTL), move.value) << c.bar << " " << move.request;
        }
        // The last move repainted the box: it waits for its paint, and paints the preview.
        RECT due{};
        EXPECT_TRUE(::GetUpdateRect(box, &due, FALSE)) << c.box;
        RECT client;
        ::GetClientRect(box, &client);
        EXPECT_TRUE(::EqualRect(&due, &client)) << c.box;
        Pump();
        const WindowPixels shown = ui::win32::PrintedClient(box);
        const raster::cBitMap& preview = *(main->form().*c.preview)();
        EXPECT_TRUE(shown.pixels == BitmapArea(preview, shown.width, shown.height)) << c.box;
        EXPECT_EQ(std::any_of(shown.pixels.begin(), shown.pixels.end(),
                              [](std::uint32_t p) { return p != 0; }),
                  c.filled)
            << c.box;
        const platform::TargetView surface = platform::ViewTarget(ui::win32::PictureSurfaceOf(box));
        EXPECT_TRUE(std::equal(shown.pixels.begin(), shown.pixels.end(), surface.pixels.begin(),
                               surface.pixels.end()))
            << c.box;
        for (const Case& o : cases) {
            if (o.box != c.box) {
                EXPECT_TRUE(ui::win32::PrintedClient(main->Control(o.box)).pixels == others[o.box])
                    << o.box << " changed with " << c.bar;
            }
        }
    }
    // The previews show the tiles at the values the bars reached (12 each), as drawn afresh.
    raster::cBitMap tile;
    EXPECT_TRUE(tile.MakeNew(256, 256, 24));
    compositor.WriteTile256x256(tile, 12, 0, 0);
    EXPECT_TRUE(BitmapArea(tile, 256, 256) == BitmapArea(*main->form().bmp256x256(), 256, 256));
}

// A load shows its art at once: before any scroll bar moves, each picture box shows the tiles at
// its scroll bar as the compositor drew them, and the title names the file and its format.
TEST_F(Win32WindowTest, ALoadShowsItsArtBeforeAnyScroll) {
    LoadSample(LoadAs::Sonic2);
    const struct {
        const char* box;
        const raster::cBitMap* (forms::MainForm::*preview)() const;
    } cases[] = {{"Picture1", &forms::MainForm::bmp16x16},
                 {"Picture2", &forms::MainForm::bmp128x128}};
    tiles::Compositor compositor(vars.art);
    raster::cBitMap column;
    EXPECT_TRUE(column.MakeNew(128, 64, 24));
    for (int i = 0; i < 9; ++i)
        compositor.WriteTile16x16(column, std::int16_t(i), 0, std::int16_t(17 * i), 0);
    EXPECT_TRUE(BitmapArea(column, 64, 128) == BitmapArea(*main->form().bmp16x16(), 64, 128));
    for (const auto& c : cases) {
        const WindowPixels shown = ui::win32::PrintedClient(main->Control(c.box));
        const raster::cBitMap& preview = *(main->form().*c.preview)();
        EXPECT_TRUE(shown.pixels == BitmapArea(preview, shown.width, shown.height)) << c.box;
        EXPECT_TRUE(std::any_of(shown.pixels.begin(), shown.pixels.end(), [](std::uint32_t p) {
            return p != 0;
        })) << c.box;
    }
    EXPECT_EQ(ui::win32::WindowText(main->hwnd()),
              "Kestova Ripping Tool - " + samples::SampleFileName(LoadAs::Sonic2) + " (Gens)");
}

// A file dropped from the shell onto the main window opens the load dialog with its path and
// the kind it is recognised as; one dropped onto the dialog is taken the same way.
TEST_F(Win32WindowTest, AFileDroppedOntoTheWindowsOpensTheLoadDialog) {
    Start([](ui::win32::LoadWindow& dialog) { Click(dialog.Control("cmdCancel")); });
    const auto drop = [](const std::string& path) {
        const std::wstring wide = Wide(path);
        const std::size_t size = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
        const HGLOBAL memory = ::GlobalAlloc(GHND, size);
        auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        std::memcpy(reinterpret_cast<std::uint8_t*>(files) + sizeof(DROPFILES), wide.c_str(),
                    (wide.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        return reinterpret_cast<WPARAM>(memory);
    };
    std::string file, kind;
    Soon soon([&] {
        auto* dialog = dynamic_cast<ui::win32::LoadWindow*>(ModalForm("frmLoad"));
        ASSERT_NE(dialog, nullptr);
        file = ui::win32::WindowText(dialog->Control("txtFile"));
        kind = ui::win32::WindowText(dialog->Control("cmbLoadAs"));
        ::SendMessageW(dialog->hwnd(), WM_DROPFILES, drop(Sample(LoadAs::Sonic1)), 0);
        EXPECT_EQ(ui::win32::WindowText(dialog->Control("txtFile")), Sample(LoadAs::Sonic1));
        EXPECT_EQ(ui::win32::WindowText(dialog->Control("cmbLoadAs")), "Sonic 1 Save State");
        Click(dialog->Control("cmdCancel"));
    });
    ::SendMessageW(main->hwnd(), WM_DROPFILES, drop(Sample(LoadAs::Sonic3)), 0);
    EXPECT_TRUE(Soon::Done());
    EXPECT_EQ(file, Sample(LoadAs::Sonic3));
    EXPECT_EQ(kind, "Sonic 3 Save State");
}

// Right clicks and the keyboard open the form's menus on the swatches and the previews, and on
// no other control; "Copy to clipboard" puts the preview on the clipboard as a DIB.
TEST_F(Win32WindowTest, ContextMenusAndTheClipboard) {
    LoadSample(LoadAs::Sonic1);
    dialogs.shown.clear();  // the Sonic 1 notice
    const std::vector<std::string> preview = {"Save this tile as PNG...", "Copy to clipboard"};
    const auto rightClick = [&](HWND control) {
        return [this, control] {
            RECT r;
            ::GetWindowRect(control, &r);
            const POINT at{r.left + 5, r.top + 5};
            // The click reaches the window under it, which passes it on to its parent if it has
            // no menu of its own; a swatch lets the mouse through to the form.
            const HWND under = ::WindowFromPoint(at);
            HWND target = ::IsChild(main->hwnd(), under) || under == main->hwnd() ? under : control;
            ::SendMessageW(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target),
                           MAKELPARAM(at.x, at.y));
        };
    };
    EXPECT_EQ(MenuOpenedBy(rightClick(main->Control("Picture1"))), preview);
    EXPECT_EQ(MenuOpenedBy(rightClick(main->Control("Picture2"))), preview);
    auto withLevel = preview;
    withLevel.push_back("Level...");
    EXPECT_EQ(MenuOpenedBy(rightClick(main->Control("Picture3"))), withLevel);
    for (int n : {0, 17, 63}) {
        EXPECT_EQ(MenuOpenedBy(rightClick(main->Control("shpPallete", n))),
                  (std::vector<std::string>{"Save palette...", "Use the screen's palette (CRAM)",
                                            "Use the underwater palette"}))
            << n;
    }
    for (const char* other : {"cmdLoad", "cmdAbout", "cmd256x256", "Command1"})
        EXPECT_TRUE(MenuOpenedBy(rightClick(main->Control(other))).empty()) << other;
    // The menu key: the menu of the control with the focus.
    ::SetFocus(main->Control("Picture2"));
    EXPECT_EQ(MenuOpenedBy([&] {
                  ::SendMessageW(main->Control("Picture2"), WM_CONTEXTMENU,
                                 reinterpret_cast<WPARAM>(main->Control("Picture2")), -1);
              }),
              preview);
    // Every menu was left without a choice.
    for (const auto& shown : dialogs.shown)
        ADD_FAILURE() << "shown: " << shown.title << ": " << shown.text;
    // The screen's palette is a setting: chosen, it shows checked, and the swatches take it.
    MenuOpenedBy(rightClick(main->Control("shpPallete", 5)), 1);
    EXPECT_EQ(vars.context.Source, levelart::PalleteSource::Cram);
    EXPECT_EQ(MenuOpenedBy(rightClick(main->Control("shpPallete", 5)))[1],
              "Use the screen's palette (CRAM) [checked]");

    Scroll("VScroll1", SB_THUMBPOSITION, 9);
    ASSERT_TRUE(::OpenClipboard(main->hwnd()));
    ::EmptyClipboard();
    ::CloseClipboard();
    MenuOpenedBy(rightClick(main->Control("Picture3")), 1);
    ASSERT_TRUE(::OpenClipboard(main->hwnd()));
    const HANDLE data = ::GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(data));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biWidth, 256);
    EXPECT_EQ(header.biHeight, 256);
    ASSERT_EQ(header.biBitCount, 24);
    const raster::cBitMap& shown = *main->form().bmp256x256();
    int differ = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const std::uint8_t* p = bytes + header.biSize + (255 - y) * 768 + 3 * x;
            std::uint8_t r, g, b, a;
            shown.GetPixel(x, y, r, g, b, a);
            differ += p[0] != b || p[1] != g || p[2] != r;
        }
    ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(differ, 0);
}

// The screenshot of the README: the main window after loading the Sonic 1 sample, then the
// Sonic 2 sample, with the three scroll bars moved, as the window's own pixels.
TEST_F(Win32WindowTest, Screenshot) {
    ASSERT_TRUE(forms::LoadSaveState(vars, Sample(LoadAs::Sonic1), "Sonic 1 Save State"));
    LoadSample(LoadAs::Sonic2);
    Scroll("VScroll2", SB_THUMBPOSITION, 100);
    Scroll("VScroll3", SB_THUMBPOSITION, 3);
    Scroll("VScroll1", SB_THUMBPOSITION, 12);
    Pump();
    const WindowPixels shot = ui::win32::CaptureClient(main->hwnd());
    ASSERT_EQ(shot.width, forms::MainTable().width / 15);
    // The captions are drawn: a button shows dark text on its face.
    const RECT load = PlaceIn(main->hwnd(), main->Control("cmdLoad"));
    const std::vector<std::uint32_t> button = Area(shot, load);
    EXPECT_GT(std::set<std::uint32_t>(button.begin(), button.end()).size(), 2u);
    if (!g_screenshot.empty()) {
        EXPECT_TRUE(WritePng(shot, g_screenshot)) << g_screenshot;
    }

    // The load dialog beside it, as it stands once the Sonic 2 sample of the unpacked zip has
    // been picked: "screenshot-windows-load.png" beside the main window's.
    ui::win32::LoadWindow picked(vars);
    picked.Open(main->hwnd());
    ::SetWindowTextW(picked.Control("txtFile"), L"C:\\Tools\\kestova-ripper\\sample-sonic2.gs0");
    ::SendMessageW(picked.Control("cmbLoadAs"), CB_SETCURSEL, 1, 0);
    ::ShowWindow(picked.hwnd(), SW_SHOW);
    ::SetFocus(picked.Control("cmdLoad"));
    Pump();
    const WindowPixels dialog = ui::win32::CaptureClient(picked.hwnd());
    ASSERT_EQ(dialog.width, forms::LoadTable().width / 15);
    const RECT field = PlaceIn(picked.hwnd(), picked.Control("txtFile"));
    const std::vector<std::uint32_t> text = Area(dialog, field);
    EXPECT_GT(std::count(text.begin(), text.end(), 0xFFFFFFu), 100);  // the field is white
    ::ShowWindow(picked.hwnd(), SW_HIDE);
    if (!g_screenshot.empty()) {
        std::string path = g_screenshot;
        path.insert(path.size() - std::string(".png").size(), "-load");
        EXPECT_TRUE(WritePng(dialog, path)) << path;
    }
}

// ripper.exe's icon, which these resources hold too: the window icon's picture at 16, 32, 48
// and 256 pixels, 32 bits a pixel, opaque but for the cut corners; the icon the windows make for
// their title bars is the same picture, alpha and mask alike.
TEST(Win32Resources, TheIconIsTheWindowIconAtFourSizes) {
    const HMODULE self = ::GetModuleHandleW(nullptr);
    const HRSRC group = ::FindResourceW(self, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* directory =
        static_cast<const std::uint8_t*>(::LockResource(::LoadResource(self, group)));
    ASSERT_NE(directory, nullptr);
    const int count = directory[4] | directory[5] << 8;
    std::vector<int> sizes;
    for (int n = 0; n < count; ++n) {
        const std::uint8_t* entry = directory + 6 + 14 * n;
        sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
        EXPECT_EQ(entry[0], entry[1]);
        EXPECT_EQ(entry[6] | entry[7] << 8, 32) << sizes.back();
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
    for (int size : sizes) {
        const auto loaded = static_cast<HICON>(
            ::LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(loaded, nullptr) << size;
        for (const HICON icon : {loaded, ui::win32::WindowIcon(size)}) {
            const bool made = icon != loaded;
            ICONINFO info{};
            ASSERT_TRUE(::GetIconInfo(icon, &info)) << size;
            // The colours and then the mask, one 32-bit pixel each.
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
            std::vector<std::uint32_t> mask(pixels.size());
            BITMAPINFO bitmap{};
            bitmap.bmiHeader = ui::win32::TopDownDib(size, size, 32);
            const HDC screen = ::GetDC(nullptr);
            EXPECT_EQ(::GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(),
                                  &bitmap, DIB_RGB_COLORS),
                      size);
            EXPECT_EQ(::GetDIBits(screen, info.hbmMask, 0, static_cast<UINT>(size), mask.data(),
                                  &bitmap, DIB_RGB_COLORS),
                      size);
            ::ReleaseDC(nullptr, screen);
            const std::vector<std::uint32_t> art = forms::WindowIconPixels(size);
            int unlike = 0, unmasked = 0;
            for (std::size_t n = 0; n < pixels.size(); ++n) {
                unlike += pixels[n] != art[n];
                unmasked += ((mask[n] & 0xFFFFFF) != 0) != (art[n] >> 24 == 0);
            }
            EXPECT_EQ(unlike, 0) << size << (made ? " made" : " loaded");
            EXPECT_EQ(unmasked, 0) << size << (made ? " made" : " loaded");
            ::DeleteObject(info.hbmColor);
            ::DeleteObject(info.hbmMask);
        }
        ::DestroyIcon(loaded);
    }
}

// Every control of the main window can be seen: no frame lies over what it holds, and nothing
// over a control but the edges the tables overlap by.
TEST_F(Win32WindowAtAnyDpi, EveryControlOfTheMainWindowIsSeen) {
    ui::win32::MainWindow main(vars);
    main.Open();
    main.Show();
    Pump();
    CheckEveryControlIsSeen(main);
}

}  // namespace
}  // namespace ripper::win32ui_test
