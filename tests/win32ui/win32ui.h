// What the tests of the Windows window share, one program run under Wine on a virtual display:
// finding and driving the windows the program shows, checking a form's controls against its
// control table and seeing that each is seen, the previews' pictures, and the fixtures that start
// the main window as the program does. What the forms do is tested in tests/forms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "forms/form_table.h"
#include "forms/load_form.h"
#include "forms/window_icon_art.h"
#include "platform/files.h"
#include "platform/win32/text.h"
#include "raster/png_encoder.h"
#include "sample_art.h"
#include "support/level_state.h"
#include "support/memory_sink.h"
#include "support/sample_folder.h"
#include "testing/scripted_dialogs.h"
#include "tiles/compositor.h"
#include "ui/win32/about_window.h"
#include "ui/win32/level_window.h"
#include "ui/win32/load_window.h"
#include "ui/win32/main_window.h"
#include "ui/win32/picture_box.h"
#include "ui/win32/window_icon.h"
#include "ui/win32/win32_dialogs.h"
#include "window_capture.h"

namespace ripper::win32ui_test {

using levelart::LoadAs;
using platform::ScriptedDialogs;
using ui::win32::FormWindow;
using ui::win32::WindowPixels;

extern std::string g_screenshot;  // where the screenshot goes (--screenshot=FILE), if anywhere
extern int g_dpi;                 // the DPI the run's Wine prefix is set to (--dpi=N)

std::wstring Wide(std::string_view text);

std::string ClassOf(HWND hwnd);

// Runs `act` once from inside the message loop that runs next (a modal showing, a menu), as
// soon as `ready` holds (asked every few milliseconds, for up to ten seconds).
class Soon {
public:
    explicit Soon(std::function<void()> act, std::function<bool()> ready = {}) {
        state() = {std::move(act), std::move(ready), 0};
        timer_ = ::SetTimer(nullptr, 0, 10, &Soon::Fire);
    }
    ~Soon() {
        ::KillTimer(nullptr, timer_);
        state() = {};
    }
    static bool Done() { return !state().act; }

private:
    struct State {
        std::function<void()> act;
        std::function<bool()> ready;
        int tries = 0;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void CALLBACK Fire(HWND, UINT, UINT_PTR timer, DWORD) {
        State& s = state();
        if (!s.act) return;
        if (s.ready && !s.ready() && ++s.tries < 1000) return;
        ::KillTimer(nullptr, timer);
        std::function<void()> act = std::move(s.act);
        s = {};
        act();
    }
    UINT_PTR timer_;
};

// The shown modal form of the table of that name, on this thread.
FormWindow* ModalForm(std::string_view name);

// A window of that class and (when given) title, shown by this thread.
HWND ThreadWindow(const wchar_t* className, const std::wstring& title = {});

void Click(HWND button);

// Handles what is due: paints, timers, posted messages.
void Pump();

// A key as the message loop meets it, through the window's keyboard navigation.
void Key(HWND form, UINT key);

std::uint32_t Packed(const levelart::PalColor& c);

// A control's rectangle in the client coordinates of its form.
RECT PlaceIn(HWND form, HWND control);

// The table's place of a control in its form's pixels: frames hold controls at their own place.
RECT Expected(const forms::FormTable& table, const forms::Control& c);

std::string Text(const RECT& r);

// The window class and the style bits that make each kind of control.
struct Made {
    const char* className;
    DWORD styleMask;
    DWORD style;
};

Made MadeOf(const forms::Control& c);

// The room a caption needs in a control, in the control's own font, and the room it has.
void CheckCaptionFits(HWND control, const forms::Control& c, const RECT& room);

// The controls the Tab key visits, in its order.
std::vector<const forms::Control*> TabStops(const forms::FormTable& table);

std::string FocusedName(const FormWindow& form);

// Every control of the table and no other, as the right class with the right style, caption,
// place, font and range; the form's title and size; the Tab key's order, both ways round.
void CheckAgainstTable(FormWindow& form, int height = -1);

// The colours of a captured area, as the pixels of a window show them.
std::vector<std::uint32_t> Area(const WindowPixels& shot, const RECT& r);

// What a window paints in its client area, without its children (PrintWindow), into a bitmap of
// that size filled with `backdrop` first. Wine prints no frame of a window's own (a text box's
// sunken edge), and no scroll bar at all: a scroll bar is a twin of the same size, range and
// place, made in a window of its own on the screen with blank windows over it where `covered`
// (in the window's client coordinates), since Wine draws a scroll bar's thumb otherwise where
// another window lies over its edge.
WindowPixels PaintedAlone(HWND window, std::uint32_t backdrop, const std::vector<RECT>& covered);

std::uint32_t Rgb(COLORREF color);

bool Inside(const RECT& r, int x, int y);

// Every control of a shown form is seen where it stands. The windows lie one over another as
// the forms' stacking says; and inside each control's client area, wherever no window over it
// lies, the form shows what the control paints alone, or the form's background where the
// control paints nothing (what it paints over black and over white differs there). A control's
// own windows (a drop-down box's field) lie over it.
void CheckEveryControlIsSeen(const FormWindow& form);

// The picture a preview bitmap holds, over the part of it that a box of that size shows.
std::vector<std::uint32_t> BitmapArea(const raster::cBitMap& bitmap, int width, int height);

// Writes the pixels as an indexed PNG file with our own encoder; false when they hold more
// colours than a palette does.
bool WritePng(const WindowPixels& shot, const std::string& path);

class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ui::win32::ScreenDpi(), 96) << "the places are checked at 96 DPI";
        scope = std::make_unique<platform::ScopedDialogs>(dialogs);
    }
    void TearDown() override {
        main.reset();
        scope.reset();
        Pump();
    }

    // The samples are written once for all the tests: writing them takes a while under Wine.
    static void SetUpTestSuite() { folder = new ripper::testing::SampleFolder; }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::string Sample(LoadAs kind) { return folder->Sample(kind); }

    // Starts the main window as the program does, answering the load dialog with `answer`.
    void Start(std::function<void(ui::win32::LoadWindow&)> answer) {
        main = std::make_unique<ui::win32::MainWindow>(vars);
        main->Open();
        bool answered = false;
        Soon soon([&] {
            auto* dialog = dynamic_cast<ui::win32::LoadWindow*>(ModalForm("frmLoad"));
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(::IsWindowVisible(main->hwnd()));  // the dialog comes first
            EXPECT_FALSE(::IsWindowEnabled(main->hwnd()));  // and is modal
            answered = true;
            answer(*dialog);
            if (dialog->isModal()) dialog->EndModal();
        });
        main->Form_Load();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(::IsWindowEnabled(main->hwnd()));
        main->Show();
        Pump();
    }

    void LoadSample(LoadAs kind) {
        Start([&](ui::win32::LoadWindow& dialog) {
            ::SetWindowTextW(dialog.Control("txtFile"), Wide(Sample(kind)).c_str());
            ::SendMessageW(dialog.Control("cmbLoadAs"), CB_SETCURSEL, static_cast<int>(kind), 0);
            Click(dialog.Control("cmdLoad"));
        });
    }

    // Moves a scroll bar as its arrows, page clicks and thumb do: by the messages it sends.
    void Scroll(const char* bar, int request, int position = 0) {
        ::SendMessageW(main->hwnd(), WM_VSCROLL, MAKEWPARAM(request, position),
                       reinterpret_cast<LPARAM>(main->Control(bar)));
    }

    // The captions of the context menu that `act` opens; `choose` is chosen by the keyboard
    // (Escape leaves the menu without one).
    std::vector<std::string> MenuOpenedBy(const std::function<void()>& act, int choose = -1) {
        std::vector<std::string> captions;
        Soon soon([&] {
            const HWND menu = ThreadWindow(L"#32768");
            if (menu == nullptr) return;  // no menu was opened
            const auto items = reinterpret_cast<HMENU>(::SendMessageW(menu, MN_GETHMENU, 0, 0));
            for (int i = 0; i < ::GetMenuItemCount(items); ++i) {
                wchar_t text[128] = {};
                ::GetMenuStringW(items, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
                const UINT state = ::GetMenuState(items, static_cast<UINT>(i), MF_BYPOSITION);
                captions.push_back(platform::win32::Narrow(text) +
                                   (state & MF_CHECKED ? " [checked]" : "") +
                                   (state & MF_GRAYED ? " [greyed]" : ""));
            }
            for (int i = 0; i <= choose; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            ::PostMessageW(menu, WM_KEYDOWN, choose >= 0 ? VK_RETURN : VK_ESCAPE, 0);
        });
        act();
        Pump();
        return captions;
    }

    static ripper::testing::SampleFolder* folder;
    levelart::ModVars vars;
    ScriptedDialogs dialogs;
    std::unique_ptr<platform::ScopedDialogs> scope;
    std::unique_ptr<ui::win32::MainWindow> main;
};

// What holds at any DPI, run at 96 DPI with the rest and again at 120, 144 and 192 DPI, each in
// a Wine prefix set to it (see CMakeLists.txt).
class Win32WindowAtAnyDpi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ui::win32::ScreenDpi(), g_dpi) << "the Wine prefix was not set to this DPI";
        scope = std::make_unique<platform::ScopedDialogs>(dialogs);
    }
    void TearDown() override {
        scope.reset();
        Pump();
    }

    levelart::ModVars vars;
    ScriptedDialogs dialogs;
    std::unique_ptr<platform::ScopedDialogs> scope;
};

}  // namespace ripper::win32ui_test
