/*
 * Runs the level window in Win32. Open registers two window classes and fits the window to the
 * owner's monitor. It then makes one child for each entry of forms::kLevelControls, using the
 * Canvas for the picture box, lays them out and brings them in line with the form. The form drives
 * the view back through PictureChanged and Scrolled. The Canvas turns paint, size, scroll-bar,
 * key, wheel and mouse messages into calls on the form, and paints the part of the rendered
 * picture under the dirty rectangle as an 8-bit DIB. The outer Handle places the controls on
 * WM_SIZE and hands each control's notifications to the form's commands by the control's name.
 */
#include "ui/win32/level_window.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/text.h"
#include "ui/win32/form_window.h"
#include "ui/win32/window_icon.h"

namespace ripper::ui::win32 {

namespace {

using forms::ControlKind;
using forms::Scaled;
using Side = forms::LevelForm::Side;
using Step = forms::LevelForm::Step;

// The keys and the scroll bars' requests that scroll the picture.
constexpr struct {
    WPARAM key;
    Side side;
    Step step;
} kKeys[] = {{VK_LEFT, Side::Across, Step::LineBack}, {VK_RIGHT, Side::Across, Step::LineOn},
             {VK_UP, Side::Down, Step::LineBack},     {VK_DOWN, Side::Down, Step::LineOn},
             {VK_PRIOR, Side::Down, Step::PageBack},  {VK_NEXT, Side::Down, Step::PageOn}};
// SB_LINELEFT, SB_PAGERIGHT and the other horizontal codes share these values, so one table serves
// both bars. Thumb drags are not listed here and are read through GetScrollInfo instead.
constexpr std::pair<int, Step> kBarSteps[] = {
    {SB_LINEUP, Step::LineBack}, {SB_LINEDOWN, Step::LineOn}, {SB_PAGEUP, Step::PageBack},
    {SB_PAGEDOWN, Step::PageOn}, {SB_TOP, Step::Start},       {SB_BOTTOM, Step::End}};

// The picture's colour numbers (line x 16 + colour) with their colours as a DIB's table.
struct IndexedInfo {
    // The header is followed directly by the 256 entries, which is the layout of a BITMAPINFO with
    // a full colour table, so the struct's address can be passed as one.
    BITMAPINFOHEADER header;
    std::array<RGBQUAD, 256> colors;
};

}  // namespace

// commands_ is declared after form_, so it is filled from a form that is already built; the form
// is given this window as its view.
LevelWindow::LevelWindow(const levelart::LevelArt& art, forms::LevelSource source)
    : form_(art, std::move(source), *this), commands_(form_.Commands()) {}

void LevelWindow::Open(HWND owner) {
    // The canvas class has no background brush, because its Paint covers every pixel it is asked
    // for and it answers WM_ERASEBKGND itself.
    Register(kLevelClass, IDC_ARROW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    Register(kLevelCanvasClass, IDC_HAND, nullptr);
    // Its size at 96 DPI grows with the DPI past many screens (1440 pixels wide at 150%): it is
    // kept inside the work area of the owner's monitor, centred on the owner.
    const int dpi = ScreenDpi();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT around = monitor.rcWork;
    // Without an owner the window is centred on the primary monitor's work area instead.
    if (owner != nullptr) ::GetWindowRect(owner, &around);
    const auto rect = [](const RECT& r) {
        return forms::ScreenRect{r.left, r.top, r.right, r.bottom};
    };
    const forms::ScreenRect place = forms::LevelWindowPlace(Scaled(forms::kLevelWindowSize.x, dpi),
                                                            Scaled(forms::kLevelWindowSize.y, dpi),
                                                            rect(around), rect(monitor.rcWork));
    // Capping the minimum at the placed size keeps the minimum track size from exceeding the size
    // the window opens at on a small work area.
    smallest_ = {std::min(Scaled(forms::kLevelWindowSmallest.x, dpi), place.Width()),
                 std::min(Scaled(forms::kLevelWindowSmallest.y, dpi), place.Height())};
    Create(kLevelClass, forms::kLevelTitle,
           (WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX) | WS_CLIPCHILDREN, 0,
           {place.left, place.top, place.right, place.bottom}, owner);
    if (hwnd() == nullptr) return;
    SetWindowIcon(hwnd());
    // controls_ is filled in kLevelControls' order, with the canvas standing in for the picture
    // box; every control starts with an empty rectangle and is placed by the WM_SIZE call below.
    for (int n = 0; n < forms::kLevelControlCount; ++n) {
        const forms::Control& control = forms::kLevelControls[n];
        if (control.kind == ControlKind::PictureBox)
            canvas_.Create(kLevelCanvasClass, "", ControlStyle(control) | WS_HSCROLL | WS_VSCROLL,
                           WS_EX_CLIENTEDGE, {}, hwnd());
        controls_[n] = control.kind == ControlKind::PictureBox
                           ? canvas_.hwnd()
                           : MakeControl(ControlClass(control.kind), std::string(control.caption),
                                         ControlStyle(control), ControlExStyle(control), {});
    }
    // The list holds the steps in kZoomSteps' order, so PictureChanged can select the form's zoom
    // directly as a list index.
    for (const forms::ZoomStep& step : forms::kZoomSteps)
        ::SendMessageW(Control("cmbZoom"), CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(platform::win32::Widen(step.caption).c_str()));
    // The WM_SIZE handler reads the client rectangle itself, so calling it with zero arguments
    // lays the controls out now.
    Handle(WM_SIZE, 0, 0);
    PictureChanged();
}

// Linear search by name; before Open, or after Destroyed clears controls_, it returns a null
// handle even for a known name.
HWND LevelWindow::Control(std::string_view name) const {
    for (int n = 0; n < forms::kLevelControlCount; ++n)
        if (forms::kLevelControls[n].name == name) return controls_[n];
    return nullptr;
}

void LevelWindow::FollowScrollBars() {
    RECT view;
    ::GetClientRect(canvas_.hwnd(), &view);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    // The range is 0 to size − 1 with a page of the client size. For example, a 1000-pixel picture
    // in a 400-pixel view gives a range of 0 to 999 and positions 0 to 600. SIF_DISABLENOSCROLL
    // greys a bar instead of hiding it when the picture fits.
    info.nMax = std::max(0, form_.ShownWidth() - 1);
    info.nPage = static_cast<UINT>(view.right);
    info.nPos = form_.scroll().x;
    ::SetScrollInfo(canvas_.hwnd(), SB_HORZ, &info, TRUE);
    info.nMax = std::max(0, form_.ShownHeight() - 1);
    info.nPage = static_cast<UINT>(view.bottom);
    info.nPos = form_.scroll().y;
    ::SetScrollInfo(canvas_.hwnd(), SB_VERT, &info, TRUE);
}

void LevelWindow::PictureChanged() {
    // The form can report a change before Open has made the canvas; nothing is updated then.
    if (canvas_.hwnd() == nullptr) return;
    const std::pair<const char*, forms::LevelPlane> planes[] = {
        {"optForeground", forms::LevelPlane::Foreground},
        {"optBackground", forms::LevelPlane::Background},
        {"optBoth", forms::LevelPlane::Both}};
    // Exactly one of the three option buttons ends up checked: the one matching the form's plane.
    for (const auto& [name, plane] : planes)
        ::SendMessageW(Control(name), BM_SETCHECK,
                       form_.plane() == plane ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(Control("cmbZoom"), CB_SETCURSEL, static_cast<WPARAM>(form_.zoom()), 0);
    ::SetWindowTextW(Control("lblSize"), platform::win32::Widen(form_.Description()).c_str());
    FollowScrollBars();
    ::InvalidateRect(canvas_.hwnd(), nullptr, FALSE);
}

// dx and dy are how far the view moved, so the contents move the opposite way. Scrolling 16 pixels
// right shifts the pixels 16 left, and SW_INVALIDATE marks only the 16-pixel strip on the right
// for painting.
void LevelWindow::Scrolled(int dx, int dy) {
    // What stays in view is moved, not drawn again; only the uncovered strips are painted.
    ::ScrollWindowEx(canvas_.hwnd(), -dx, -dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    ::SetScrollPos(canvas_.hwnd(), SB_HORZ, form_.scroll().x, TRUE);
    ::SetScrollPos(canvas_.hwnd(), SB_VERT, form_.scroll().y, TRUE);
}

LRESULT LevelWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE: {
            RECT client;
            ::GetClientRect(hwnd(), &client);
            // places holds one rectangle per control, in kLevelControls' order, which is why it is
            // indexed like controls_.
            const auto places = forms::ArrangeLevelWindow(client.right, client.bottom, dpi());
            for (int n = 0; n < forms::kLevelControlCount; ++n) {
                const forms::ScreenRect& r = places[n];
                ::MoveWindow(controls_[n], r.left, r.top, r.Width(),
                             WindowHeight(forms::kLevelControls[n], r.Height()), TRUE);
            }
            return 0;
        }
        case WM_GETMINMAXINFO:
            // Windows will not let the frame be dragged smaller than smallest_.
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = smallest_;
            return 0;
        case WM_COMMAND: {
            const auto from = reinterpret_cast<HWND>(lParam);
            // A cancel command that comes from no control ends the modal showing, the same as the
            // close box does.
            if (from == nullptr && LOWORD(wParam) == IDCANCEL) EndModal();
            // Only notifications from a control are matched; menu and accelerator commands (from
            // == nullptr) skip the search.
            for (int n = 0; from != nullptr && n < forms::kLevelControlCount; ++n)
                if (controls_[n] == from)
                    RunCommand(commands_, forms::kLevelControls[n].name, from, HIWORD(wParam));
            return 0;
        }
        case WM_CLOSE:
            // The close box ends the modal loop rather than destroying the window here; the
            // destructor's Destroy takes care of the window.
            EndModal();
            return 0;
    }
    return Window::Handle(message, wParam, lParam);
}

void LevelWindow::Canvas::Paint(HDC dc, const RECT& area) {
    forms::LevelForm& form = level_.form_;
    const forms::ScreenRect picture =
        form.PictureUnder({area.left, area.top, area.right, area.bottom});
    const int saved = ::SaveDC(dc);
    if (!picture.Empty()) {
        const int width = picture.Width(), height = picture.Height();
        // DIB rows must start on 4-byte boundaries; a 10-pixel-wide part takes 12 bytes per row.
        const std::ptrdiff_t stride = (width + 3) / 4 * 4;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
        form.Render(picture.left, picture.top, width, height, pixels, stride);
        IndexedInfo info{};
        info.header = TopDownDib(width, height, 8);
        info.header.biClrUsed = 256;
        // Each colour's 0xRRGGBB word is, byte for byte, a colour table's blue, green, red and 0.
        const std::vector<std::uint32_t> colors = form.ShownColors();
        // Table entries beyond the form's colours stay zero from the value-initialised info.
        std::memcpy(info.colors.data(), colors.data(), colors.size() * sizeof colors[0]);
        // The picture's coordinates are moved into client coordinates: a part starting at 300 with
        // the view scrolled to 250 is drawn at x = 50.
        const int x = picture.left - form.scroll().x, y = picture.top - form.scroll().y;
        ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0,
                            0, static_cast<UINT>(height), pixels.data(),
                            reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
        // The backdrop round the picture, without flicker: outside the picture only.
        ::ExcludeClipRect(dc, x, y, x + width, y + height);
    }
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    ::RestoreDC(dc, saved);
}

LRESULT LevelWindow::Canvas::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    forms::LevelForm& form = level_.form_;
    // Reading the halves as signed keeps positions left of or above the window negative while the
    // mouse is captured, so a raw 0xFFF6 becomes −10. For WM_SIZE the two halves are the new
    // client width and height instead.
    const forms::ScreenPoint at{static_cast<short>(LOWORD(lParam)),
                                static_cast<short>(HIWORD(lParam))};
    switch (message) {
        case WM_ERASEBKGND:
            // Nothing is erased beforehand; Paint covers the whole area itself, which avoids
            // flicker.
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            Paint(::BeginPaint(hwnd(), &paint), paint.rcPaint);
            ::EndPaint(hwnd(), &paint);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client;
            ::GetClientRect(hwnd(), &client);
            Paint(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_SIZE:
            // at holds the new client width and height here, and the scroll bars are then refitted
            // to the new page size.
            form.SetViewSize(at.x, at.y);
            level_.FollowScrollBars();
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL: {
            const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
            const Side side = bar == SB_HORZ ? Side::Across : Side::Down;
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            // Thumb positions come from nTrackPos, which holds a full 32-bit position, rather than
            // the 16-bit one in wParam. The thumb codes are not in kBarSteps, so only one of the
            // two paths acts; SB_ENDSCROLL matches neither.
            if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION)
                if (::GetScrollInfo(hwnd(), bar, &info)) form.ScrollTo(side, info.nTrackPos);
            for (const auto& [request, step] : kBarSteps)
                if (request == LOWORD(wParam)) form.Scroll(side, step);
            return 0;
        }
        case WM_GETDLGCODE:
            // Without this, dialog-style navigation would take the arrow keys away from the
            // canvas.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            // Keys outside kKeys leave the switch and go to Window::Handle.
            for (const auto& key : kKeys)
                if (key.key == wParam) {
                    form.Scroll(key.side, key.step);
                    return 0;
                }
            break;
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            const WORD keys = GET_KEYSTATE_WPARAM(wParam);
            if (keys & MK_CONTROL) {
                // Ctrl with the wheel moves one zoom step per message whatever the size of the
                // turn; only its sign counts. Shift makes the plain wheel scroll across.
                if (delta != 0) form.Zoom(delta > 0 ? 1 : -1);
            } else {
                form.Wheel(delta, keys & MK_SHIFT ? Side::Across : Side::Down);
            }
            return 0;
        }
        case WM_MOUSEHWHEEL:
            // A turn to the right is positive here, and scrolls to the right.
            form.Wheel(-GET_WHEEL_DELTA_WPARAM(wParam), Side::Across);
            return TRUE;
        case WM_LBUTTONDOWN:
            ::SetFocus(hwnd());
            ::SetCapture(hwnd());
            dragging_ = true;
            form.StartDrag(at);
            return 0;
        case WM_MOUSEMOVE:
            if (dragging_) form.DragTo(at);
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            // The capture is released only on button up; when the capture changes, it is already
            // gone. ReleaseCapture itself sends WM_CAPTURECHANGED, which comes back here and
            // clears dragging_ again.
            if (dragging_ && message == WM_LBUTTONUP) ::ReleaseCapture();
            dragging_ = false;
            return 0;
    }
    return Window::Handle(message, wParam, lParam);
}

}  // namespace ripper::ui::win32
