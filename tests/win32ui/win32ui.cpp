/*
 * Helpers for the Win32 window tests: they find windows on the test thread, send clicks and keys,
 * pump messages, check a FormWindow against its FormTable and check a form's screen capture pixel
 * by pixel. CheckAgainstTable compares caption, client size, styles, each control's class, style,
 * place, font and caption fit, and then walks the Tab order forwards and backwards.
 * CheckEveryControlIsSeen compares the child windows' stacking with the table. It then compares
 * each visible control's uncovered pixels with the same control painted on its own, through
 * PaintedAlone. WritePng saves a capture as a palette PNG, and main reads --screenshot= and --dpi=
 * into the globals before running the tests.
 */
#include "win32ui.h"

namespace ripper::win32ui_test {

// The path given by --screenshot=; it stays empty when the flag is absent.
std::string g_screenshot;
// Set from --dpi= through atoi, so a value that is not a number gives 0.
int g_dpi = 96;

// Widen takes a std::string, so the view is copied first.
std::wstring Wide(std::string_view text) { return platform::win32::Widen(std::string(text)); }

// Only 63 characters and the terminator fit, so a longer class name comes back cut short.
std::string ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return platform::win32::Narrow(name);
}

// Searches the calling thread's top-level windows for a visible, modal FormWindow whose table has
// this name, and returns null when none matches.
FormWindow* ModalForm(std::string_view name) {
    struct Search {
        std::string_view name;
        FormWindow* found = nullptr;
    } search{name};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            // Windows that are not forms give no FormWindow and are skipped by the test below.
            FormWindow* form = FormWindow::FromHandle(hwnd);
            if (form && form->isModal() && ::IsWindowVisible(hwnd) && form->table().name == s->name)
                s->found = form;
            // Returning FALSE stops EnumThreadWindows at the first match, so the earliest window
            // enumerated wins.
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Finds a visible top-level window of this thread with this class; an empty title matches any
// title, and otherwise the title must match exactly.
HWND ThreadWindow(const wchar_t* className, const std::wstring& title) {
    struct Search {
        const wchar_t* className;
        std::wstring title;
        HWND found = nullptr;
    } search{className, title};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            // The title is read into 256 characters, so a title of 256 characters or more can
            // never equal the one sought.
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

// SendMessage waits, so the button's click handling has run when this returns.
void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }

// Dispatches whatever is queued on this thread without waiting, and returns once the queue is
// empty.
void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Builds a key-down for the focused window and offers it to IsDialogMessage first, so Tab moves
// focus as in a dialog; it is dispatched normally only if the form does not take it.
void Key(HWND form, UINT key) {
    MSG message{::GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
    if (!::IsDialogMessageW(form, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Red goes in the low byte and blue in the high byte: R=0x11, G=0x22, B=0x33 gives 0x332211.
std::uint32_t Packed(const levelart::PalColor& c) { return c.R + 256u * c.G + 65536u * c.B; }

// Maps the control's screen rectangle, as two points, into the form's client coordinates.
RECT PlaceIn(HWND form, HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Table positions divided by 15 give pixels, and a control in a frame is offset by the frame's
// place: left 1200 in a frame at left 300 gives 80 + 20 = 100. Only one level of parent is added.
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

// Gives the window class, the style bits to look at and their expected value: a TextBox must have
// neither ES_MULTILINE nor ES_READONLY, and mask 3 picks out a combo box's type. A kind not listed
// gives an empty Made.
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

// Measures the caption with the control's own font selected into its DC, against the control's
// placed size. The DC's old font is put back and the DC released at the end.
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
        // 6 is 3 pixels on each side of a button; 16 is 8 before and 8 after a frame's title.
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
        // The text field is the width less the drop button, taken as a scroll bar's width, and 6
        // more pixels; every item must fit in what is left.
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

// Controls with a tab index, frames left out, sorted by that index. std::sort is not stable, so
// controls with equal indexes may come in either order.
std::vector<const forms::Control*> TabStops(const forms::FormTable& table) {
    std::vector<const forms::Control*> order;
    for (const forms::Control& c : table.controls)
        if (c.tabIndex != forms::kNoTab && c.kind != forms::ControlKind::Frame) order.push_back(&c);
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

// Gives "(none)" when the focused window is not one of the form's controls.
std::string FocusedName(const FormWindow& form) {
    const forms::Control* c = form.ControlOf(::GetFocus());
    return c ? forms::ControlName(*c) : "(none)";
}

// A negative height means the table's own height is expected for the client area. ASSERT failures
// return from this function at once, leaving the later checks unrun.
void CheckAgainstTable(FormWindow& form, int height) {
    const forms::FormTable& table = form.table();
    ASSERT_NE(form.hwnd(), nullptr);
    EXPECT_EQ(ui::win32::WindowText(form.hwnd()), table.caption);
    RECT client;
    ::GetClientRect(form.hwnd(), &client);
    EXPECT_EQ(client.right, table.width / 15) << table.name;
    EXPECT_EQ(client.bottom, (height < 0 ? table.height : height) / 15) << table.name;
    const LONG style = ::GetWindowLongW(form.hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) << table.name;

    int children = 0;
    for (HWND child = ::GetWindow(form.hwnd(), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
        ++children;
    // Every direct child is counted, so one window more than the table has also fails.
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

        // Scroll bars, picture boxes and shapes show no text, so they skip the font and fit
        // checks.
        const bool text = c.kind != forms::ControlKind::ScrollBar &&
                          c.kind != forms::ControlKind::PictureBox &&
                          c.kind != forms::ControlKind::Shape;
        if (!text) continue;
        // The form font, which the system must really have: the face drawn is the one asked for.
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << name;
        LOGFONTW logical{};
        ::GetObjectW(font, sizeof logical, &logical);
        // A negative lfHeight is the character height; points are turned into pixels at 96 per
        // inch, so 8 points would give -MulDiv(8, 96, 72) = -11.
        EXPECT_EQ(logical.lfHeight, -::MulDiv(forms::kWindowsFormFont.points, 96, 72)) << name;
        const HDC dc = ::GetDC(control);
        const HGDIOBJ before = ::SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        ::GetTextFaceW(dc, LF_FACESIZE, face);
        ::SelectObject(dc, before);
        ::ReleaseDC(control, dc);
        const std::string drawn = platform::win32::Narrow(face);
        // GetTextFace reports the face actually selected, so a font the system stands in for fails
        // unless it is the one named for Wine.
        EXPECT_TRUE(drawn == forms::kWindowsFormFont.family ||
                    drawn == forms::kWindowsFormFontUnderWine)
            << name << " is drawn in " << drawn;
        CheckCaptionFits(control, c, place);
    }
    // Scroll bars must start at 0, at a range of 0 to the table's max.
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

    // Tab and Shift+Tab walk the tab stops in the table's order, round to the start, past the
    // controls the form hides.
    std::vector<const forms::Control*> stops = TabStops(table);
    // Tab skips hidden controls, so stops whose windows lack WS_VISIBLE are dropped; the style bit
    // is read because the form itself is not shown yet.
    std::erase_if(stops, [&form](const forms::Control* c) {
        return !(::GetWindowLongW(form.Control(c->name, c->index), GWL_STYLE) & WS_VISIBLE);
    });
    // The form is shown and activated below so that focus can be set on the first stop and moved
    // by Tab.
    ASSERT_FALSE(stops.empty());
    ::ShowWindow(form.hwnd(), SW_SHOW);
    ::SetForegroundWindow(form.hwnd());
    ::SetActiveWindow(form.hwnd());
    ::SetFocus(form.Control(stops.front()->name));
    std::vector<std::string> expected, forward, backward;
    for (const forms::Control* c : stops) expected.push_back(forms::ControlName(*c));
    // Focus is read before each press, so each stop is recorded once; after the last press focus
    // must be back on the first, as checked below.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        forward.push_back(FocusedName(form));
        Key(form.hwnd(), VK_TAB);
    }
    EXPECT_EQ(forward, expected) << table.name;
    EXPECT_EQ(FocusedName(form), expected.front()) << table.name;
    ::keybd_event(VK_SHIFT, 0, 0, 0);
    // The thread's own key state is marked with Shift down as well, so the Tab presses below go
    // backwards.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    // From the first stop, Shift+Tab visits the last, then the one before it, and ends on the
    // first again; inserting each name at the front turns that walk back into table order.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        Key(form.hwnd(), VK_TAB);
        backward.insert(backward.begin(), FocusedName(form));
    }
    // Only the thread's key state is cleared here.
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(backward, expected) << table.name;
    ::ShowWindow(form.hwnd(), SW_HIDE);
}

// Pixels of r from the capture, row by row.
std::vector<std::uint32_t> Area(const WindowPixels& shot, const RECT& r) {
    std::vector<std::uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(shot.At(x, y));
    return pixels;
}

// Renders one window's client area by itself. A scroll bar gets a twin of the same style and
// scroll info on a popup stand of the same size, with black rectangles where other windows cover
// it, and the stand is captured from the screen. Other windows are printed over the backdrop
// colour.
WindowPixels PaintedAlone(HWND window, std::uint32_t backdrop, const std::vector<RECT>& covered) {
    RECT client;
    ::GetClientRect(window, &client);
    WindowPixels alone{client.right, client.bottom, {}};
    if (ClassOf(window) == "ScrollBar") {
        // The stand's class is registered once per process, on the first scroll bar.
        static const bool registered = [] {
            WNDCLASSEXW stand{};
            stand.cbSize = sizeof stand;
            stand.lpfnWndProc = ::DefWindowProcW;
            stand.hInstance = ::GetModuleHandleW(nullptr);
            // A system colour index plus 1 is the Win32 way of giving a system colour as a class
            // brush.
            stand.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            stand.lpszClassName = L"KestovaTestStand";
            return ::RegisterClassExW(&stand) != 0;
        }();
        EXPECT_TRUE(registered);
        const HWND stand = ::CreateWindowExW(
            WS_EX_TOOLWINDOW, L"KestovaTestStand", L"", WS_POPUP | WS_VISIBLE, 0, 0, alone.width,
            alone.height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The covered rectangles are already in the control's own coordinates, which are the
        // stand's, since the stand sits at 0,0 with the control's size.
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
        // Lets the stand and its children paint before the capture; the Pump after DestroyWindow
        // handles the teardown messages.
        Pump();
        alone = ui::win32::CaptureClient(stand);
        ::DestroyWindow(stand);
        Pump();
        return alone;
    }
    return ui::win32::PrintedClient(window, backdrop);
}

// COLORREF keeps red in the low byte; this reorders it to 0xRRGGBB, so RGB(1, 2, 3) gives
// 0x010203.
std::uint32_t Rgb(COLORREF color) {
    return std::uint32_t{GetRValue(color)} << 16 | std::uint32_t{GetGValue(color)} << 8 |
           GetBValue(color);
}

// Half-open: the right and bottom edges are outside.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Non-table children are listed by class, so any extra window also breaks the stacking comparison.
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
    // The caret is hidden so a blink does not land in the capture.
    const WindowPixels shot = ui::win32::CaptureClient(form.hwnd());
    ::ShowCaret(nullptr);
    // A pixel that comes out differently on the black and white backdrops is see-through, so the
    // form's button face is expected there.
    const std::uint32_t face = Rgb(::GetSysColor(COLOR_BTNFACE));
    // It grows as the loop goes down the stacking order, so each control is judged only where no
    // higher window covers it.
    std::vector<RECT> over;  // the windows over the next control, in the form's client area
    // The covering rectangles that meet the part are cut to it and shifted into its own
    // coordinates, the frame PaintedAlone draws in.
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
        // If the painted width differed from the placed width, the offsets ax and ay would not
        // line up.
        ASSERT_EQ(dark.width, place.right - place.left) << name;
        int seen = 0, unlike = 0;
        std::string first;
        // Clipped to the capture, since a control may reach past the form's client area.
        for (int y = std::max<int>(place.top, 0); y < std::min<int>(place.bottom, shot.height); ++y)
            for (int x = std::max<int>(place.left, 0); x < std::min<int>(place.right, shot.width);
                 ++x) {
                if (std::any_of(above.begin(), above.end(),
                                [&](const RECT& r) { return Inside(r, x, y); }))
                    continue;
                ++seen;
                const int ax = x - place.left, ay = y - place.top;
                const std::uint32_t painted = dark.At(ax, ay);
                // A pixel painted 0x000000 on black and 0xFFFFFF on white is backdrop showing
                // through, so the face colour is expected; one painted the same on both must match
                // exactly.
                const std::uint32_t expected = painted == light.At(ax, ay) ? painted : face;
                if (shot.At(x, y) == expected) continue;
                // Every mismatch is counted, but only the first is described.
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
        if (!::IsWindowVisible(control)) continue;  // hidden by the form (the load dialog's row)
        // The control's own children are checked first, each covered by those before it, and then
        // the control itself with all of them covering it.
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

// width × height pixels as 0xRRGGBB; alpha is dropped, and places outside the bitmap come out
// black.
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

// Colours get palette indexes in the order first seen, and rows of indexes go unfiltered into
// memory before being written to path. It gives false for more than 256 colours, a row the encoder
// refuses or a failed write.
bool WritePng(const WindowPixels& shot, const std::string& path) {
    std::map<std::uint32_t, std::uint8_t> index;
    raster::PngPalette palette;
    for (std::uint32_t pixel : shot.pixels) {
        if (index.count(pixel)) continue;
        // A 257th distinct colour ends the attempt before anything is encoded or written.
        if (index.size() == 256) return false;
        const auto n = static_cast<std::uint8_t>(index.size());
        index[pixel] = n;
        palette.rgb[n] = {static_cast<std::uint8_t>(pixel >> 16),
                          static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)};
    }
    palette.count = static_cast<int>(index.size());
    ripper::testing::MemorySink sink;
    raster::PngEncoder encoder(static_cast<std::uint32_t>(shot.width),
                               static_cast<std::uint32_t>(shot.height), palette,
                               raster::RowFilter::None, sink);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(shot.width));
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x)
            row[static_cast<std::size_t>(x)] = index[shot.At(x, y)];
        if (!encoder.Row(row)) return false;
    }
    return static_cast<bool>(platform::WriteFileSafely(path, sink.bytes));
}

// Starts null; the dialog test reads folder->path(), so it must point at a folder by then.
ripper::testing::SampleFolder* Win32WindowTest::folder = nullptr;

}  // namespace ripper::win32ui_test

int main(int argc, char** argv) {
    ::SetProcessDPIAware();
    // Registers the standard control classes the forms create.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv; 13 and 6 are the lengths of the
    // two prefixes.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            ripper::win32ui_test::g_screenshot = argv[i] + 13;
        else if (std::strncmp(argv[i], "--dpi=", 6) == 0)
            ripper::win32ui_test::g_dpi = std::atoi(argv[i] + 6);
    return RUN_ALL_TESTS();
}
