// The Windows window on its real controls, under Wine on a virtual display: every control of the
// three forms against the control tables (class, caption, place, font, tab order), a load through
// the dialog reaching the swatches, the scroll bars reaching the previews and the picture boxes
// painting them, the context menus and the clipboard, the system's dialogs as the backend, and
// the screenshot of the main window. What the forms do is tested in tests/forms.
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
#include "forms/window_icon_art.h"
#include "levelart/load_sequence.h"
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
#include "ui/win32/win32_dialogs.h"
#include "window_capture.h"

// The shell's description of dropped files, which a test hands to a window.
#include <shlobj.h>

using namespace ripper;
using levelart::LoadAs;
using platform::ScriptedDialogs;
using ui::win32::FormWindow;
using ui::win32::WindowPixels;

namespace {

std::string g_screenshot;  // where the screenshot goes (--screenshot=FILE), if anywhere
int g_dpi = 96;            // the DPI the run's Wine prefix is set to (--dpi=N)

std::wstring Wide(std::string_view text) { return platform::win32::Widen(std::string(text)); }

std::string ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return platform::win32::Narrow(name);
}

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
FormWindow* ModalForm(std::string_view name) {
    struct Search {
        std::string_view name;
        FormWindow* found = nullptr;
    } search{name};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            FormWindow* form = FormWindow::FromHandle(hwnd);
            if (form && form->isModal() && ::IsWindowVisible(hwnd) && form->table().name == s->name)
                s->found = form;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window of that class and (when given) title, shown by this thread.
HWND ThreadWindow(const wchar_t* className, const std::wstring& title = {}) {
    struct Search {
        const wchar_t* className;
        std::wstring title;
        HWND found = nullptr;
    } search{className, title};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t name[64] = {}, text[256] = {};
            ::GetClassNameW(hwnd, name, 64);
            ::GetWindowTextW(hwnd, text, 256);
            if (::IsWindowVisible(hwnd) && std::wstring_view(name) == s->className &&
                (s->title.empty() || s->title == text))
                s->found = hwnd;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }

// Handles what is due: paints, timers, posted messages.
void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A key as the message loop meets it, through the window's keyboard navigation.
void Key(HWND form, UINT key) {
    MSG message{::GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
    if (!::IsDialogMessageW(form, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

std::uint32_t Packed(const levelart::PalColor& c) { return c.R + 256u * c.G + 65536u * c.B; }

// A control's rectangle in the client coordinates of its form.
RECT PlaceIn(HWND form, HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The table's place of a control in its form's pixels: frames hold controls at their own place.
RECT Expected(const forms::FormTable& table, const forms::Control& c) {
    int left = c.place.left / 15, top = c.place.top / 15;
    if (!c.parent.empty()) {
        const forms::Control* frame = forms::FindControl(table, c.parent);
        left += frame->place.left / 15;
        top += frame->place.top / 15;
    }
    return {left, top, left + c.place.width / 15, top + c.place.height / 15};
}

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// The window class and the style bits that make each kind of control.
struct Made {
    const char* className;
    DWORD styleMask;
    DWORD style;
};
Made MadeOf(const forms::Control& c) {
    using K = forms::ControlKind;
    switch (c.kind) {
        case K::Frame:
            return {"Button", BS_TYPEMASK, BS_GROUPBOX};
        case K::Button:
            return {"Button", BS_TYPEMASK, DWORD(c.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)};
        case K::TextBox:
            return {"Edit", ES_MULTILINE | ES_READONLY, 0};
        case K::ComboBox:
            return {"ComboBox", 3, CBS_DROPDOWN};
        case K::Label:
            return {"Static", SS_TYPEMASK, SS_LEFT};
        case K::ScrollBar:
            return {"ScrollBar", SBS_VERT, SBS_VERT};
        case K::PictureBox:
            return {"KestovaPictureBox", 0, 0};
        case K::Shape:
            return {"Static", SS_TYPEMASK, SS_OWNERDRAW};
        case K::Option:
            return {"Button", BS_TYPEMASK, BS_AUTORADIOBUTTON};
        case K::List:
            return {"ComboBox", 3, CBS_DROPDOWNLIST};
    }
    return {};
}

// The room a caption needs in a control, in the control's own font, and the room it has.
void CheckCaptionFits(HWND control, const forms::Control& c, const RECT& room) {
    using K = forms::ControlKind;
    const HDC dc = ::GetDC(control);
    const HGDIOBJ before =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    const int width = room.right - room.left, height = room.bottom - room.top;
    const auto extent = [&](const std::wstring& text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    };
    const std::string name = forms::ControlName(c);
    if (c.kind == K::Button || c.kind == K::Frame) {
        // A button's frame and margin take 3 pixels each side; a frame's title starts 8 pixels
        // in and needs as much after it.
        const SIZE text = extent(Wide(c.caption));
        const int margin = c.kind == K::Button ? 6 : 16;
        EXPECT_LE(text.cx + margin, width) << name << " \"" << c.caption << "\"";
        EXPECT_LE(text.cy, height) << name;
    } else if (c.kind == K::Label) {
        // Word-wrapped as the control draws it: every word within the width, every line within
        // the height.
        RECT need{0, 0, width, 0};
        const std::wstring text = Wide(c.caption);
        ::DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(need.right, width) << name;
        EXPECT_LE(need.bottom, height) << name << " \"" << c.caption << "\"";
    } else if (c.kind == K::ComboBox) {
        const int field = width - ::GetSystemMetrics(SM_CXVSCROLL) - 6;
        const int items = static_cast<int>(::SendMessageW(control, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < items; ++i) {
            wchar_t item[128] = {};
            ::SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            EXPECT_LE(extent(item).cx, field) << name << " item " << i;
        }
    }
    ::SelectObject(dc, before);
    ::ReleaseDC(control, dc);
}

// The controls the Tab key visits, in its order.
std::vector<const forms::Control*> TabStops(const forms::FormTable& table) {
    std::vector<const forms::Control*> order;
    for (const forms::Control& c : table.controls)
        if (c.tabIndex != forms::kNoTab && c.kind != forms::ControlKind::Frame) order.push_back(&c);
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

std::string FocusedName(const FormWindow& form) {
    const forms::Control* c = form.ControlOf(::GetFocus());
    return c ? forms::ControlName(*c) : "(none)";
}

// Every control of the table and no other, as the right class with the right style, caption,
// place, font and range; the form's title and size; the Tab key's order, both ways round.
void CheckAgainstTable(FormWindow& form) {
    const forms::FormTable& table = form.table();
    ASSERT_NE(form.hwnd(), nullptr);
    EXPECT_EQ(ui::win32::WindowText(form.hwnd()), table.caption);
    RECT client;
    ::GetClientRect(form.hwnd(), &client);
    EXPECT_EQ(client.right, table.width / 15) << table.name;
    EXPECT_EQ(client.bottom, table.height / 15) << table.name;
    const LONG style = ::GetWindowLongW(form.hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) << table.name;

    int children = 0;
    for (HWND child = ::GetWindow(form.hwnd(), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, static_cast<int>(table.controls.size())) << table.name;

    for (const forms::Control& c : table.controls) {
        const std::string name = forms::ControlName(c);
        const HWND control = form.Control(c.name, c.index);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(::GetParent(control), form.hwnd()) << name;
        const Made made = MadeOf(c);
        EXPECT_STRCASEEQ(ClassOf(control).c_str(), made.className) << name;
        const LONG controlStyle = ::GetWindowLongW(control, GWL_STYLE);
        EXPECT_EQ(controlStyle & made.styleMask, static_cast<LONG>(made.style)) << name;
        const bool tabStop = c.tabIndex != forms::kNoTab && c.kind != forms::ControlKind::Frame;
        EXPECT_EQ((controlStyle & WS_TABSTOP) != 0, tabStop) << name;
        if (c.kind != forms::ControlKind::ComboBox && c.kind != forms::ControlKind::TextBox) {
            EXPECT_EQ(ui::win32::WindowText(control), c.caption) << name;
        }
        const RECT place = PlaceIn(form.hwnd(), control), expected = Expected(table, c);
        EXPECT_TRUE(::EqualRect(&place, &expected))
            << name << " is at " << Text(place) << ", not " << Text(expected);

        const bool text = c.kind != forms::ControlKind::ScrollBar &&
                          c.kind != forms::ControlKind::PictureBox &&
                          c.kind != forms::ControlKind::Shape;
        if (!text) continue;
        // The form font, which the system must really have: the face drawn is the one asked for.
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << name;
        LOGFONTW logical{};
        ::GetObjectW(font, sizeof logical, &logical);
        EXPECT_EQ(logical.lfHeight, -::MulDiv(forms::kWindowsFormFont.points, 96, 72)) << name;
        const HDC dc = ::GetDC(control);
        const HGDIOBJ before = ::SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        ::GetTextFaceW(dc, LF_FACESIZE, face);
        ::SelectObject(dc, before);
        ::ReleaseDC(control, dc);
        const std::string drawn = platform::win32::Narrow(face);
        EXPECT_TRUE(drawn == forms::kWindowsFormFont.family ||
                    drawn == forms::kWindowsFormFontUnderWine)
            << name << " is drawn in " << drawn;
        CheckCaptionFits(control, c, place);
    }
    for (const forms::Control& c : table.controls) {
        const HWND control = form.Control(c.name, c.index);
        const std::string name = forms::ControlName(c);
        if (c.kind == forms::ControlKind::ScrollBar) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_ALL;
            ::GetScrollInfo(control, SB_CTL, &info);
            EXPECT_EQ(info.nMin, 0) << name;
            EXPECT_EQ(info.nMax, c.max) << name;
            EXPECT_EQ(info.nPos, 0) << name;
        }
    }

    // Tab and Shift+Tab walk the tab stops in the table's order, round to the start.
    const std::vector<const forms::Control*> stops = TabStops(table);
    ASSERT_FALSE(stops.empty());
    ::ShowWindow(form.hwnd(), SW_SHOW);
    ::SetForegroundWindow(form.hwnd());
    ::SetActiveWindow(form.hwnd());
    ::SetFocus(form.Control(stops.front()->name));
    std::vector<std::string> expected, forward, backward;
    for (const forms::Control* c : stops) expected.push_back(forms::ControlName(*c));
    for (std::size_t i = 0; i < stops.size(); ++i) {
        forward.push_back(FocusedName(form));
        Key(form.hwnd(), VK_TAB);
    }
    EXPECT_EQ(forward, expected) << table.name;
    EXPECT_EQ(FocusedName(form), expected.front()) << table.name;
    ::keybd_event(VK_SHIFT, 0, 0, 0);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        Key(form.hwnd(), VK_TAB);
        backward.insert(backward.begin(), FocusedName(form));
    }
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(backward, expected) << table.name;
    ::ShowWindow(form.hwnd(), SW_HIDE);
}

// The colours of a captured area, as the pixels of a window show them.
std::vector<std::uint32_t> Area(const WindowPixels& shot, const RECT& r) {
    std::vector<std::uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(shot.At(x, y));
    return pixels;
}

// What a window paints in its client area, without its children (PrintWindow), into a bitmap of
// that size filled with `backdrop` first. Wine prints no frame of a window's own (a text box's
// sunken edge), and no scroll bar at all: a scroll bar is a twin of the same size, range and
// place, made in a window of its own on the screen with blank windows over it where `covered`
// (in the window's client coordinates), since Wine draws a scroll bar's thumb otherwise where
// another window lies over its edge.
WindowPixels PaintedAlone(HWND window, std::uint32_t backdrop, const std::vector<RECT>& covered) {
    RECT client;
    ::GetClientRect(window, &client);
    WindowPixels alone{client.right, client.bottom, {}};
    if (ClassOf(window) == "ScrollBar") {
        static const bool registered = [] {
            WNDCLASSEXW stand{};
            stand.cbSize = sizeof stand;
            stand.lpfnWndProc = ::DefWindowProcW;
            stand.hInstance = ::GetModuleHandleW(nullptr);
            stand.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            stand.lpszClassName = L"KestovaTestStand";
            return ::RegisterClassExW(&stand) != 0;
        }();
        EXPECT_TRUE(registered);
        const HWND stand = ::CreateWindowExW(
            WS_EX_TOOLWINDOW, L"KestovaTestStand", L"", WS_POPUP | WS_VISIBLE, 0, 0, alone.width,
            alone.height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        for (const RECT& r : covered)
            ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, stand, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
        const HWND twin = ::CreateWindowExW(
            0, L"ScrollBar", L"", static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), 0, 0,
            alone.width, alone.height, stand, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        ::GetScrollInfo(window, SB_CTL, &info);
        ::SetScrollInfo(twin, SB_CTL, &info, TRUE);
        Pump();
        alone = ui::win32::CaptureClient(stand);
        ::DestroyWindow(stand);
        Pump();
        return alone;
    }
    BITMAPINFO info{};
    info.bmiHeader = ui::win32::TopDownDib(alone.width, alone.height, 32);
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        ::DeleteDC(dc);
        return {};
    }
    auto* words = static_cast<std::uint32_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(alone.width) * alone.height;
    std::fill(words, words + count, backdrop);
    const HGDIOBJ before = ::SelectObject(dc, bitmap);
    ::PrintWindow(window, dc, PW_CLIENTONLY);
    ::GdiFlush();
    alone.pixels.assign(words, words + count);
    for (std::uint32_t& pixel : alone.pixels) pixel &= 0xFFFFFF;
    ::SelectObject(dc, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return alone;
}

std::uint32_t Rgb(COLORREF color) {
    return std::uint32_t{GetRValue(color)} << 16 | std::uint32_t{GetGValue(color)} << 8 |
           GetBValue(color);
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Every control of a shown form is seen where it stands. The windows lie one over another as
// the forms' stacking says; and inside each control's client area, wherever no window over it
// lies, the form shows what the control paints alone, or the form's background where the
// control paints nothing (what it paints over black and over white differs there). A control's
// own windows (a drop-down box's field) lie over it.
void CheckEveryControlIsSeen(const FormWindow& form) {
    const forms::FormTable& table = form.table();
    std::vector<std::string> windows, stacking;
    for (HWND child = ::GetWindow(form.hwnd(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        const forms::Control* c = form.ControlOf(child);
        windows.push_back(c != nullptr ? forms::ControlName(*c) : ClassOf(child));
    }
    const std::vector<const forms::Control*> order = forms::StackingOrder(table);
    for (const forms::Control* c : order) stacking.push_back(forms::ControlName(*c));
    EXPECT_EQ(windows, stacking) << table.name << ": the windows, top first";

    // The caret blinks on the screen only.
    ::HideCaret(nullptr);
    const WindowPixels shot = ui::win32::CaptureClient(form.hwnd());
    ::ShowCaret(nullptr);
    const std::uint32_t face = Rgb(::GetSysColor(COLOR_BTNFACE));
    std::vector<RECT> over;  // the windows over the next control, in the form's client area
    const auto check = [&](HWND part, const std::string& name, const std::vector<RECT>& above) {
        RECT place;
        ::GetClientRect(part, &place);
        ::MapWindowPoints(part, form.hwnd(), reinterpret_cast<POINT*>(&place), 2);
        std::vector<RECT> covered;
        for (const RECT& r : above) {
            RECT mine;
            if (::IntersectRect(&mine, &r, &place)) {
                ::OffsetRect(&mine, -place.left, -place.top);
                covered.push_back(mine);
            }
        }
        const WindowPixels dark = PaintedAlone(part, 0x000000, covered);
        const WindowPixels light = PaintedAlone(part, 0xFFFFFF, covered);
        ASSERT_EQ(dark.width, place.right - place.left) << name;
        int seen = 0, unlike = 0;
        std::string first;
        for (int y = std::max<int>(place.top, 0); y < std::min<int>(place.bottom, shot.height); ++y)
            for (int x = std::max<int>(place.left, 0); x < std::min<int>(place.right, shot.width);
                 ++x) {
                if (std::any_of(above.begin(), above.end(),
                                [&](const RECT& r) { return Inside(r, x, y); }))
                    continue;
                ++seen;
                const int ax = x - place.left, ay = y - place.top;
                const std::uint32_t painted = dark.At(ax, ay);
                const std::uint32_t expected = painted == light.At(ax, ay) ? painted : face;
                if (shot.At(x, y) == expected) continue;
                if (unlike++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, " first at %d,%d: %06x, not %06x", x, y,
                                  shot.At(x, y), expected);
                    first = text;
                }
            }
        EXPECT_GT(seen, 0) << table.name << ": " << name << " is nowhere seen";
        EXPECT_EQ(unlike, 0) << table.name << ": " << name << " is unlike itself at " << unlike
                             << " of " << seen << " pixels," << first;
    };
    for (const forms::Control* c : order) {
        const HWND control = form.Control(c->name, c->index);
        ASSERT_NE(control, nullptr) << forms::ControlName(*c);
        std::vector<RECT> above = over;
        for (HWND own = ::GetWindow(control, GW_CHILD); own != nullptr;
             own = ::GetWindow(own, GW_HWNDNEXT)) {
            check(own, forms::ControlName(*c) + "'s " + ClassOf(own), above);
            above.push_back(PlaceIn(form.hwnd(), own));
        }
        check(control, forms::ControlName(*c), above);
        over.push_back(PlaceIn(form.hwnd(), control));
    }
}

// The picture a preview bitmap holds, over the part of it that a box of that size shows.
std::vector<std::uint32_t> BitmapArea(const raster::cBitMap& bitmap, int width, int height) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t r = 0, g = 0, b = 0, a = 0;
            if (x < bitmap.Width() && y < bitmap.Height()) bitmap.GetPixel(x, y, r, g, b, a);
            pixels.push_back(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
        }
    return pixels;
}

// Writes the pixels as an indexed PNG file with our own encoder; false when they hold more
// colours than a palette does.
bool WritePng(const WindowPixels& shot, const std::string& path) {
    std::map<std::uint32_t, std::uint8_t> index;
    raster::PngPalette palette;
    for (std::uint32_t pixel : shot.pixels) {
        if (index.count(pixel)) continue;
        if (index.size() == 256) return false;
        const auto n = static_cast<std::uint8_t>(index.size());
        index[pixel] = n;
        palette.rgb[n] = {static_cast<std::uint8_t>(pixel >> 16),
                          static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)};
    }
    palette.count = static_cast<int>(index.size());
    ripper::testing::MemorySink sink;
    raster::PngEncoder encoder(static_cast<std::uint32_t>(shot.width),
                               static_cast<std::uint32_t>(shot.height), palette, 9, sink);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(shot.width));
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x)
            row[static_cast<std::size_t>(x)] = index[shot.At(x, y)];
        if (!encoder.Row(row)) return false;
    }
    return static_cast<bool>(platform::WriteFileSafely(path, sink.bytes));
}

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
                const bool checked =
                    ::GetMenuState(items, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED;
                captions.push_back(platform::win32::Narrow(text) + (checked ? " [checked]" : ""));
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

ripper::testing::SampleFolder* Win32WindowTest::folder = nullptr;

TEST_F(Win32WindowTest, ControlsMatchTheTables) {
    main = std::make_unique<ui::win32::MainWindow>(vars);
    main->Open();
    CheckAgainstTable(*main);

    vars.context.SaveStatePath = "C:\\somewhere\\state.gs1";
    ui::win32::LoadWindow load(vars);
    load.Open(main->hwnd());
    CheckAgainstTable(load);
    EXPECT_EQ(ui::win32::WindowText(load.Control("txtFile")), "C:\\somewhere\\state.gs1");
    const HWND kinds = load.Control("cmbLoadAs");
    ASSERT_EQ(::SendMessageW(kinds, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(ui::win32::WindowText(kinds), "Sonic 1 Save State");

    ui::win32::AboutWindow about;
    about.Open(main->hwnd());
    CheckAgainstTable(about);
    RECT outer;
    ::GetWindowRect(about.hwnd(), &outer);
    const forms::ScreenPlace place = forms::AboutTable().place.value();
    EXPECT_EQ(outer.left, place.left / 15);
    EXPECT_EQ(outer.top, place.top / 15);
}

// Enter presses the About box's default button; Escape and the close box end the dialogs.
TEST_F(Win32WindowTest, EnterEscapeAndTheCloseBox) {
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
    // Enter in the load dialog's file box loads nothing: the dialog has no default button.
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

// The kind box keeps what is typed, when the focus leaves it too, and "Load" gets it as typed:
// a text that names no item loads as the previous kind (Sonic 3 here), without a notice.
TEST_F(Win32WindowTest, ATypedKindIsUsedExactlyAsTyped) {
    ASSERT_TRUE(levelart::LoadSaveState(vars, Sample(LoadAs::Sonic3), "Sonic 3 Save State"));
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

// Each scroll bar's arrows, page clicks and let-go thumb reach its preview, a dragged thumb does
// not, and the picture box is repainted with the preview as the compositor drew it.
TEST_F(Win32WindowTest, ScrollBarsRepaintTheirPictureBoxes) {
    // Sonic 2 leaves the 256x256 tiles of the Sonic 1 sample loaded before it.
    ASSERT_TRUE(levelart::LoadSaveState(vars, Sample(LoadAs::Sonic1), "Sonic 1 Save State"));
    LoadSample(LoadAs::Sonic2);
    struct Case {
        const char* bar;
        const char* box;
        int max;
        const raster::cBitMap* (forms::MainForm::*preview)() const;
    } const cases[] = {{"VScroll2", "Picture1", 1019, &forms::MainForm::bmp16x16},
                       {"VScroll3", "Picture2", 255, &forms::MainForm::bmp128x128},
                       {"VScroll1", "Picture3", 255, &forms::MainForm::bmp256x256}};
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
        EXPECT_TRUE(std::any_of(shown.pixels.begin(), shown.pixels.end(), [](std::uint32_t p) {
            return p != 0;
        })) << c.box;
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
    tile.MakeNew(256, 256, 24);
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
    column.MakeNew(128, 64, 24);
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
                  (std::vector<std::string>{"Save palette...", "Use the screen's palette (CRAM)"}))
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

// "Level..." shows the level window modally over the main window: the form's picture in the
// form's colours, and the plane switch, the zoom list and the scroll bars reaching the form.
TEST_F(Win32WindowTest, TheLevelWindow) {
    Start([](ui::win32::LoadWindow& dialog) { Click(dialog.Control("cmdCancel")); });
    const ripper::testing::TempFolder scratch;
    const std::string state = scratch.Write(
        "level.gs0", ripper::testing::Sonic2StateWithLayout({2, 1, {1, 2}}, {1, 1, {3}}));
    ASSERT_TRUE(levelart::LoadSaveState(vars, state, "Sonic 2 Save State"));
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

// The screenshot of the README: the main window after loading the Sonic 1 sample, then the
// Sonic 2 sample, with the three scroll bars moved, as the window's own pixels.
TEST_F(Win32WindowTest, Screenshot) {
    ASSERT_TRUE(levelart::LoadSaveState(vars, Sample(LoadAs::Sonic1), "Sonic 1 Save State"));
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
// and 256 pixels, 32 bits a pixel, every pixel opaque.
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
        const auto icon = static_cast<HICON>(
            ::LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon, &info)) << size;
        BITMAPINFO bitmap{};
        bitmap.bmiHeader = ui::win32::TopDownDib(size, size, 32);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
        const HDC screen = ::GetDC(nullptr);
        EXPECT_EQ(::GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(),
                              &bitmap, DIB_RGB_COLORS),
                  size);
        ::ReleaseDC(nullptr, screen);
        const std::vector<std::uint32_t> art = forms::WindowIconPixels(size);
        int unlike = 0;
        for (std::size_t n = 0; n < pixels.size(); ++n)
            unlike += pixels[n] != (art[n] | 0xFF000000u);
        EXPECT_EQ(unlike, 0) << size;
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

// The system's dialogs: a message box with the application's title when it has none, and its
// buttons; the file dialogs with their title, filters, initial folder, the name as typed and the
// type chosen; the colour dialog's colour packed.
TEST_F(Win32WindowTest, TheSystemsDialogs) {
    ui::win32::Win32Dialogs system;
    for (const auto& [title, buttons] : {std::pair{std::string(), platform::Buttons::YesNo},
                                         std::pair{std::string("Error!"), platform::Buttons::Ok}}) {
        const std::wstring shownTitle = Wide(title.empty() ? "Kestova Ripping Tool" : title);
        bool seen = false;
        Soon soon(
            [&] {
                const HWND box = ThreadWindow(L"#32770", shownTitle);
                ASSERT_NE(box, nullptr);
                seen = true;
                const bool yesNo = buttons == platform::Buttons::YesNo;
                EXPECT_EQ(::GetDlgItem(box, IDYES) != nullptr, yesNo);
                EXPECT_EQ(::GetDlgItem(box, IDNO) != nullptr, yesNo);
                ::PostMessageW(box, WM_COMMAND, yesNo ? IDYES : IDOK, 0);
            },
            [&] { return ThreadWindow(L"#32770", shownTitle) != nullptr; });
        const platform::Answer answer =
            system.MessageBox("Some words.", title, platform::Icon::Error, buttons);
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, buttons == platform::Buttons::YesNo ? platform::Answer::Yes
                                                              : platform::Answer::Ok);
    }

    // A name without an extension comes back as typed, in the initial folder, with the type
    // chosen.
    const std::string inFolder = folder->path();
    std::vector<std::string> filters;
    Soon soon(
        [&] {
            const HWND dialog = ThreadWindow(L"#32770", L"Dump the sheet");
            ASSERT_NE(dialog, nullptr);
            const HWND types = ::GetDlgItem(dialog, 0x470);  // the file type list
            for (int i = 0; i < ::SendMessageW(types, CB_GETCOUNT, 0, 0); ++i) {
                wchar_t text[128] = {};
                ::SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                filters.push_back(platform::win32::Narrow(text));
            }
            ::SendMessageW(types, CB_SETCURSEL, 1, 0);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK),
                           reinterpret_cast<LPARAM>(types));
            HWND name = ::GetDlgItem(dialog, 0x47C);  // the file name box
            if (name == nullptr) name = ::GetDlgItem(dialog, 0x480);
            ::SetWindowTextW(name, L"sheet");
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return ThreadWindow(L"#32770", L"Dump the sheet") != nullptr; });
    const platform::SaveChoice choice = system.SaveFileAs(
        {inFolder, "Dump the sheet", {{"Windows Bitmap", "*.bmp"}, {"PNG image", "*.png"}}});
    const std::string& saved = choice.path;
    EXPECT_EQ(filters, (std::vector<std::string>{"Windows Bitmap", "PNG image"}));
    EXPECT_EQ(choice.filter, 1u);
    std::string expected = inFolder + "\\sheet";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    std::string got = saved;
    std::replace(got.begin(), got.end(), '/', '\\');
    EXPECT_STRCASEEQ(got.c_str(), expected.c_str());

    Soon cancel(
        [&] {
            const HWND dialog = ThreadWindow(L"#32770", L"Pick one");
            ASSERT_NE(dialog, nullptr);
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [] { return ThreadWindow(L"#32770", L"Pick one") != nullptr; });
    EXPECT_EQ(system.OpenFile({inFolder, "Pick one", {{"Gens Savestate", "*.gs?"}}}), "");

    Soon color(
        [&] {
            const HWND dialog = ThreadWindow(L"#32770");
            ASSERT_NE(dialog, nullptr);
            // The red, green and blue boxes of the custom colour.
            ::SetDlgItemInt(dialog, 0x2C2, 0x11, FALSE);
            ::SetDlgItemInt(dialog, 0x2C3, 0x22, FALSE);
            ::SetDlgItemInt(dialog, 0x2C4, 0x33, FALSE);
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return ThreadWindow(L"#32770") != nullptr; });
    const platform::ColorChoice chosen = system.ChooseColor();
    EXPECT_TRUE(chosen.confirmed);
    EXPECT_EQ(chosen.color, 0x11u + 256u * 0x22 + 65536u * 0x33);
}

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

// Every control of the three forms can be seen: no frame lies over what it holds, and nothing
// over a control but the edges the tables overlap by.
TEST_F(Win32WindowAtAnyDpi, EveryControlIsSeenWhereItStands) {
    ui::win32::MainWindow main(vars);
    main.Open();
    main.Show();
    Pump();
    CheckEveryControlIsSeen(main);

    vars.context.SaveStatePath = "C:\\somewhere\\state.gs1";
    ui::win32::LoadWindow load(vars);
    load.Open(main.hwnd());
    ::ShowWindow(load.hwnd(), SW_SHOW);
    ::SetFocus(load.Control("cmdLoad"));
    Pump();
    CheckEveryControlIsSeen(load);
    ::ShowWindow(load.hwnd(), SW_HIDE);

    ui::win32::AboutWindow about;
    about.Open(main.hwnd());
    ::ShowWindow(about.hwnd(), SW_SHOW);
    Pump();
    CheckEveryControlIsSeen(about);
    ::ShowWindow(about.hwnd(), SW_HIDE);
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
    ASSERT_TRUE(levelart::LoadSaveState(vars, state, "Sonic 2 Save State"));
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

int main(int argc, char** argv) {
    ::SetProcessDPIAware();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            g_screenshot = argv[i] + 13;
        else if (std::strncmp(argv[i], "--dpi=", 6) == 0)
            g_dpi = std::atoi(argv[i] + 6);
    return RUN_ALL_TESTS();
}
