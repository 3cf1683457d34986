#include "ui/win32/form_window.h"

#include <algorithm>

#include "platform/win32/text.h"
#include "ui/win32/picture_box.h"
#include "ui/win32/window_icon.h"

namespace ripper::ui::win32 {

namespace {

using forms::ControlKind;
using forms::Scaled;

// Control identifiers: the place in the table past this. IDOK and IDCANCEL (1 and 2) stay free
// for what the keyboard sends a dialog.
constexpr int kFirstId = 100;

// Room for the list of a drop-down combo box below its field, in items.
constexpr int kListItems = 8;

// The tab order first, then the controls the Tab key never visits, each group in table order.
std::vector<const forms::Control*> MakingOrder(const forms::FormTable& table) {
    std::vector<const forms::Control*> order;
    for (const forms::Control& control : table.controls) order.push_back(&control);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        const auto key = [](const forms::Control* c) {
            return c->tabIndex == forms::kNoTab ? 1 << 30 : c->tabIndex;
        };
        return key(a) < key(b);
    });
    return order;
}

int ControlId(const forms::FormTable& table, const forms::Control& control) {
    return kFirstId + static_cast<int>(&control - table.controls.data());
}

// Makes a drop-down combo box's field as high as the table says; the window's height is the
// field's and the list's, and the field's follows the font unless it is set.
void FitComboField(HWND combo, int height) {
    LRESULT asked = ::SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (asked == CB_ERR) return;
    // The field's height and the window's differ by the frame, and Wine reports back another
    // height than the one set: the one asked for is adjusted until the window fits.
    for (int attempt = 0; attempt < 4; ++attempt) {
        RECT shown;
        ::GetWindowRect(combo, &shown);
        const int off = height - (shown.bottom - shown.top);
        if (off == 0 || asked + off <= 0) return;
        asked += off;
        ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), asked);
    }
}

}  // namespace

const wchar_t* ControlClass(forms::ControlKind kind) {
    switch (kind) {
        case ControlKind::Frame:
        case ControlKind::Button:
            return L"Button";
        case ControlKind::TextBox:
            return L"Edit";
        case ControlKind::ComboBox:
            return L"ComboBox";
        case ControlKind::Label:
        case ControlKind::Shape:
            return L"Static";
        case ControlKind::ScrollBar:
            return L"ScrollBar";
        case ControlKind::PictureBox:
            return kPictureBoxClass;
        case ControlKind::Option:
            return L"Button";
        case ControlKind::List:
            return L"ComboBox";
    }
    return L"Static";
}

DWORD ControlStyle(const forms::Control& control) {
    const DWORD base = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    const DWORD tab = control.tabIndex != forms::kNoTab ? WS_TABSTOP : 0;
    switch (control.kind) {
        case ControlKind::Frame:
            return base | BS_GROUPBOX;
        case ControlKind::Button:
            return base | tab | (control.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        case ControlKind::TextBox:
            return base | tab | ES_AUTOHSCROLL | ES_LEFT;
        case ControlKind::ComboBox:
            // Editable, and what is typed stays as typed: no sorting, no completion.
            return base | tab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
        case ControlKind::Label:
            return base | SS_LEFT | SS_NOPREFIX;
        case ControlKind::ScrollBar:
            return base | tab | SBS_VERT;
        case ControlKind::PictureBox:
            return base | tab;
        case ControlKind::Shape:
            return base | SS_OWNERDRAW;
        case ControlKind::Option:
            // The group's first option is its tab stop, and starts it.
            return base | tab | BS_AUTORADIOBUTTON | (tab ? WS_GROUP : 0);
        case ControlKind::List:
            return base | tab | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP;
    }
    return base;
}

DWORD ControlExStyle(const forms::Control& control) {
    switch (control.kind) {
        case ControlKind::TextBox:
            return WS_EX_CLIENTEDGE;
        case ControlKind::Frame:
            // A frame paints its edge and title only: the form, which leaves out its other
            // controls (WS_CLIPCHILDREN), must paint the inside, and does only where the frame
            // is not left out with them.
            return WS_EX_TRANSPARENT;
        default:
            return 0;
    }
}

int WindowHeight(const forms::Control& control, int height) {
    const bool list = control.kind == ControlKind::ComboBox || control.kind == ControlKind::List;
    return list ? height * (1 + kListItems) : height;
}

RECT ControlRect(const forms::FormTable& table, const forms::Control& control) {
    int left = forms::Px(control.place.left), top = forms::Px(control.place.top);
    if (!control.parent.empty()) {
        if (const forms::Control* frame = forms::FindControl(table, control.parent)) {
            const RECT outer = ControlRect(table, *frame);
            left += outer.left;
            top += outer.top;
        }
    }
    return {left, top, left + forms::Px(control.place.width),
            top + forms::Px(control.place.height)};
}

FormWindow::FormWindow(const forms::FormTable& table) : table_(table) {}

void FormWindow::Create(HWND owner) {
    Register(kFormClass, IDC_ARROW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    RegisterPictureBoxClass();
    // A fixed-size window with a title bar and a close box, neither minimised nor maximised.
    const int dpi = ScreenDpi();
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (owner ? WS_POPUP : 0);
    const DWORD exStyle = owner ? WS_EX_DLGMODALFRAME : 0;
    RECT outer{0, 0, Scaled(forms::Px(table_.width), dpi), Scaled(forms::Px(table_.height), dpi)};
    ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (table_.place) {
        x = Scaled(forms::Px(table_.place->left), dpi);
        y = Scaled(forms::Px(table_.place->top), dpi);
    } else if (owner != nullptr) {
        // In the middle of the owner, or of the screen while the owner is not shown yet.
        RECT around;
        if (::IsWindowVisible(owner))
            ::GetWindowRect(owner, &around);
        else
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
        x = std::max<int>(around.left,
                          (around.left + around.right - (outer.right - outer.left)) / 2);
        y = std::max<int>(around.top,
                          (around.top + around.bottom - (outer.bottom - outer.top)) / 2);
    }
    Window::Create(kFormClass, std::string(table_.caption), style, exStyle,
                   {x, y, x + outer.right - outer.left, y + outer.bottom - outer.top}, owner);
    if (hwnd() == nullptr) return;
    SetWindowIcon(hwnd());
    MakeControls();
}

void FormWindow::SetClientSize(int width, int height) {
    RECT outer{0, 0, Scaled(forms::Px(width), dpi()), Scaled(forms::Px(height), dpi())};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(hwnd(), GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)));
    // Before it is shown, the window keeps its middle where Create put it (on its owner); once
    // shown, its top stays and it grows or shrinks at the foot.
    RECT now;
    ::GetWindowRect(hwnd(), &now);
    const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    const bool shown = ::IsWindowVisible(hwnd()) != FALSE;
    const int x = shown ? now.left : (now.left + now.right - outerWidth) / 2;
    const int y = shown ? now.top : (now.top + now.bottom - outerHeight) / 2;
    ::SetWindowPos(hwnd(), nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::MakeControls() {
    for (const forms::Control* control : MakingOrder(table_)) {
        const RECT place = ControlRect(table_, *control);
        const int left = Scaled(place.left, dpi()), top = Scaled(place.top, dpi());
        const int width = Scaled(place.right - place.left, dpi());
        const int height = WindowHeight(*control, Scaled(place.bottom - place.top, dpi()));
        const HWND hwnd =
            MakeControl(ControlClass(control->kind), std::string(control->caption),
                        ControlStyle(*control), ControlExStyle(*control),
                        {left, top, left + width, top + height}, ControlId(table_, *control));
        if (hwnd == nullptr) continue;
        if (control->kind == ControlKind::ScrollBar) {
            // 0 to the table's maximum, one step for an arrow and for a page.
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMax = control->max;
            ::SetScrollInfo(hwnd, SB_CTL, &info, FALSE);
        }
        if (control->kind == ControlKind::ComboBox)
            FitComboField(hwnd, Scaled(place.bottom - place.top, dpi()));
        controls_.push_back({control, hwnd});
    }
    // Which control lies over which is set here, not left to the order of making, where a frame
    // made before what it holds would lie over it, and the controls that clip themselves where
    // a sibling is over them would show nothing there. The Tab key walks this order, which keeps
    // the tab stops in tab order.
    HWND above = HWND_TOP;
    for (const forms::Control* control : forms::StackingOrder(table_)) {
        const HWND hwnd = Control(control->name, control->index);
        if (hwnd == nullptr) continue;
        ::SetWindowPos(hwnd, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = hwnd;
    }
}

HWND FormWindow::Control(std::string_view name, int index) const {
    for (const Made& made : controls_)
        if (made.control->name == name && made.control->index == index) return made.hwnd;
    return nullptr;
}

const forms::Control* FormWindow::ControlOf(HWND control) const {
    if (control == nullptr) return nullptr;
    for (const Made& made : controls_)
        if (made.hwnd == control || ::IsChild(made.hwnd, control)) return made.control;
    return nullptr;
}

HWND FormWindow::FirstTabStop() const {
    for (const Made& made : controls_)
        if ((::GetWindowLongW(made.hwnd, GWL_STYLE) & WS_TABSTOP) && ::IsWindowEnabled(made.hwnd))
            return made.hwnd;
    return nullptr;
}

void FormWindow::VerticalScroll(HWND bar, int request, int position) {
    const forms::Control* control = ControlOf(bar);
    if (control == nullptr || control->kind != ControlKind::ScrollBar) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(bar, SB_CTL, &info);
    int value = info.nPos;
    switch (request) {
        case SB_LINEUP:
        case SB_PAGEUP:
            --value;
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            ++value;
            break;
        case SB_TOP:
            value = info.nMin;
            break;
        case SB_BOTTOM:
            value = info.nMax;
            break;
        // The thumb reports once, where it is let go; not while it is dragged.
        // (Every range here fits the message's 16 bits.)
        case SB_THUMBPOSITION:
            value = position;
            break;
        default:
            return;
    }
    value = std::clamp(value, info.nMin, info.nMax);
    if (value == info.nPos) return;
    ::SetScrollPos(bar, SB_CTL, value, TRUE);
    if (const forms::Command* command = forms::FindCommand(commands_, control->name))
        if (command->change) command->change(value);
}

void RunCommand(const std::vector<forms::Command>& commands, std::string_view control, HWND from,
                WORD code) {
    const forms::Command* command = forms::FindCommand(commands, control);
    if (command && command->click && code == BN_CLICKED) command->click();
    if (command && command->change && code == CBN_SELCHANGE)
        command->change(static_cast<int>(::SendMessageW(from, CB_GETCURSEL, 0, 0)));
}

void FormWindow::AcceptDroppedFiles() { ::DragAcceptFiles(hwnd(), TRUE); }

LRESULT FormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = hwnd();
    switch (message) {
        case WM_COMMAND: {
            const auto from = reinterpret_cast<HWND>(lParam);
            if (const forms::Control* control = from ? ControlOf(from) : nullptr) {
                if (control->kind == ControlKind::Button)
                    RunCommand(commands_, control->name, from, HIWORD(wParam));
                return 0;
            }
            // Escape in a dialog; Enter without a default button does nothing.
            if (LOWORD(wParam) == IDCANCEL && ::GetWindow(window, GW_OWNER) != nullptr)
                CloseRequested();
            return 0;
        }
        case DM_GETDEFID:
            for (const Made& made : controls_)
                if (made.control->isDefault)
                    return MAKELRESULT(ControlId(table_, *made.control), DC_HASDEFID);
            return 0;
        case WM_VSCROLL:
            if (lParam != 0)
                VerticalScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam),
                               static_cast<short>(HIWORD(wParam)));
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (const forms::Control* control = ControlOf(item.hwndItem))
                DrawControl(*control, item);
            return TRUE;
        }
        case WM_CONTEXTMENU: {
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            auto target = reinterpret_cast<HWND>(wParam);
            if (lParam == -1) {
                // The keyboard's menu key: the control with the focus, at its middle.
                target = ::GetFocus();
                RECT r{};
                ::GetWindowRect(target, &r);
                at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            } else if (target == window) {
                // Controls that let the mouse through (the swatches): the one under the click.
                POINT client = at;
                ::ScreenToClient(window, &client);
                target = ::ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
            }
            if (const forms::Control* control = ControlOf(target)) ContextMenu(*control, at);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = ::GetFocus();
                if (focus != nullptr && ::IsChild(window, focus)) lastFocus_ = focus;
            }
            return ::DefWindowProcW(window, message, wParam, lParam);
        case WM_SETFOCUS: {
            // A window that is not a dialog keeps the focus itself; give it to the control that
            // had it, or to the first in tab order.
            HWND to = lastFocus_ != nullptr && ::IsWindow(lastFocus_) ? lastFocus_ : FirstTabStop();
            if (to != nullptr) ::SetFocus(to);
            return 0;
        }
        case WM_CLOSE:
            CloseRequested();
            return 0;
        case WM_DROPFILES: {
            const auto drop = reinterpret_cast<HDROP>(wParam);
            std::wstring path;
            if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
                path.resize(::DragQueryFileW(drop, 0, nullptr, 0) + 1);
                path.resize(::DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
            }
            ::DragFinish(drop);
            if (!path.empty()) FileDropped(platform::win32::Narrow(path));
            return 0;
        }
    }
    return Window::Handle(message, wParam, lParam);
}

}  // namespace ripper::ui::win32
