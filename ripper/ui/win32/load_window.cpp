/*
 * Runs the load dialog in Win32, with controls taken from LoadTable and bound to LoadForm's
 * commands. Its LoadView methods read and write the named controls. Open makes the window, then
 * the preview surface at picScreen's size, and accepts dropped files before it starts the form, so
 * the form starts with a surface to draw in. Handle defers kind-list picks through a posted
 * message. It recognises the file box's text once typing pauses, using a timer, or once the box
 * loses the focus.
 */
#include "ui/win32/load_window.h"

#include "platform/win32/text.h"
#include "ui/win32/picture_box.h"

namespace ripper::ui::win32 {

namespace {

constexpr UINT_PTR kSettleTimer = 1;  // restarted by every change of the file box
// Posted when an item is picked in the kind list: the list's text is the item's only once the
// notification has been handled.
constexpr UINT kKindPicked = WM_APP + 1;

}  // namespace

// The length excludes the terminator, so one extra character is allocated; the string is then
// trimmed to the count actually copied. An empty or failing window gives an empty string.
std::string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return platform::win32::Narrow(text);
}

// The form is built after the FormWindow base and gets this window as its view.
LoadWindow::LoadWindow(levelart::ModVars& vars, const std::string& dropped)
    : FormWindow(forms::LoadTable()), form_(vars, *this, dropped) {
    Bind(form_.Commands());
}

LoadWindow::~LoadWindow() { platform::ReleaseTargetSurface(screen_); }

void LoadWindow::Open(HWND owner) {
    Create(owner);
    const forms::Control& box = *forms::FindControl(table(), "picScreen");
    screen_ =
        platform::CreateTargetSurface(forms::Px(box.place.width), forms::Px(box.place.height));
    SetPictureSurface(Control("picScreen"), screen_);
    AcceptDroppedFiles();
    // The form is started only after the preview surface is attached, since it may draw into it at
    // once.
    form_.Form_Load();
}

std::string LoadWindow::FileText() const { return WindowText(Control("txtFile")); }

void LoadWindow::SetFileText(const std::string& text) {
    ::SetWindowTextW(Control("txtFile"), platform::win32::Widen(text).c_str());
}

// The field's text as it stands, typed or chosen: a drop-down combo box's window text.
std::string LoadWindow::KindText() const { return WindowText(Control("cmbLoadAs")); }

// The list is rebuilt from scratch; shown is an index into items, and −1 leaves nothing selected.
void LoadWindow::SetKindList(const std::vector<std::string>& items, int shown) {
    const HWND list = Control("cmbLoadAs");
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        ::SendMessageW(list, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(platform::win32::Widen(item).c_str()));
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
}

// Only the disc image and ROM fields have boxes. For LoadField::None, FieldText gives an empty
// string and SetFieldText does nothing.
HWND LoadWindow::FieldBox(forms::LoadField field) const {
    return field == forms::LoadField::DiscImage ? Control("txtDisc")
           : field == forms::LoadField::Rom     ? Control("txtRom")
                                                : nullptr;
}

std::string LoadWindow::FieldText(forms::LoadField field) const {
    const HWND box = FieldBox(field);
    return box ? WindowText(box) : std::string();
}

void LoadWindow::SetFieldText(forms::LoadField field, const std::string& text) {
    if (const HWND box = FieldBox(field))
        ::SetWindowTextW(box, platform::win32::Widen(text).c_str());
}

// SW_SHOWNA shows a box without activating it, so the focus stays where it was.
void LoadWindow::ShowField(forms::LoadField field) {
    const auto show = [this](const char* name, bool shown) {
        ::ShowWindow(Control(name), shown ? SW_SHOWNA : SW_HIDE);
    };
    show("cmdDisc", field == forms::LoadField::DiscImage);
    show("txtDisc", field == forms::LoadField::DiscImage);
    show("cmdRom", field == forms::LoadField::Rom);
    show("txtRom", field == forms::LoadField::Rom);
    // With no field shown, the dialog is kLoadFieldRow shorter, dropping the row the boxes sit in.
    SetClientSize(table().width,
                  table().height - (field == forms::LoadField::None ? forms::kLoadFieldRow : 0));
}

LRESULT LoadWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && lParam != 0 &&
        reinterpret_cast<HWND>(lParam) == Control("cmbLoadAs")) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            ::PostMessageW(hwnd(), kKindPicked, 0, 0);
        else if (HIWORD(wParam) == CBN_EDITCHANGE)
            form_.KindTextChanged();
    }
    if (message == kKindPicked) {
        form_.KindTextChanged();
        return 0;
    }
    if (message == WM_COMMAND && lParam != 0 &&
        reinterpret_cast<HWND>(lParam) == Control("txtFile")) {
        // Each keystroke restarts the same timer, so the path is recognised kRecogniseAfterPause
        // milliseconds after the last change.
        if (HIWORD(wParam) == EN_CHANGE)
            ::SetTimer(hwnd(), kSettleTimer, forms::kRecogniseAfterPause, nullptr);
        else if (HIWORD(wParam) == EN_KILLFOCUS)
            FileTextSettled();
        return 0;
    }
    if (message == WM_TIMER && wParam == kSettleTimer) {
        FileTextSettled();
        return 0;
    }
    return FormWindow::Handle(message, wParam, lParam);
}

// Killing the timer first stops a pending tick from recognising the same text again after a focus
// loss has already done so.
void LoadWindow::FileTextSettled() {
    ::KillTimer(hwnd(), kSettleTimer);
    form_.FileTextSettled();
}

void LoadWindow::RepaintScreen() {
    if (const HWND box = Control("picScreen")) ::InvalidateRect(box, nullptr, FALSE);
}

void LoadWindow::Close(bool loaded) {
    // loaded_ is set before the modal loop ends, so loaded() is ready once RunModal returns.
    loaded_ = loaded;
    EndModal();
}

}  // namespace ripper::ui::win32
