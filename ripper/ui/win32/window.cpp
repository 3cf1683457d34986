#include "ui/win32/window.h"

#include <utility>

#include "forms/form_table.h"
#include "platform/win32/text.h"

namespace ripper::ui::win32 {

int ScreenDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HFONT MakeFormFont(int dpi) {
    const forms::FontFace face = forms::kWindowsFormFont;
    return ::CreateFontW(-::MulDiv(face.points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, platform::win32::Widen(face.family).c_str());
}

Window::~Window() {
    Destroy();
    if (font_ != nullptr) ::DeleteObject(font_);
}

void Window::Destroy() {
    if (hwnd_ == nullptr) return;
    // The window may go before its owner's showing ends: the modal state ends with it, and no
    // message of its going reaches an object that is half gone.
    modal_ = false;
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(std::exchange(hwnd_, nullptr));
}

void Window::Register(const wchar_t* className, LPCWSTR cursor, HBRUSH background) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.hInstance = ::GetModuleHandleW(nullptr);
    if (::GetClassInfoExW(type.hInstance, className, &type)) return;
    type.lpfnWndProc = &Window::Procedure;
    type.hCursor = ::LoadCursorW(nullptr, cursor);
    type.hbrBackground = background;
    type.lpszClassName = className;
    ::RegisterClassExW(&type);
}

void Window::Create(const wchar_t* className, const std::string& title, DWORD style, DWORD exStyle,
                    const RECT& place, HWND parent, INT_PTR id) {
    dpi_ = ScreenDpi();
    font_ = MakeFormFont(dpi_);
    ::CreateWindowExW(exStyle, className, platform::win32::Widen(title).c_str(), style, place.left,
                      place.top, place.right - place.left, place.bottom - place.top, parent,
                      reinterpret_cast<HMENU>(id), ::GetModuleHandleW(nullptr), this);
}

HWND Window::MakeControl(const wchar_t* className, const std::string& caption, DWORD style,
                         DWORD exStyle, const RECT& place, INT_PTR id) {
    const HWND control =
        ::CreateWindowExW(exStyle, className, platform::win32::Widen(caption).c_str(), style,
                          place.left, place.top, place.right - place.left, place.bottom - place.top,
                          hwnd_, reinterpret_cast<HMENU>(id), ::GetModuleHandleW(nullptr), nullptr);
    if (control != nullptr)
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
}

Window* Window::Of(HWND hwnd) {
    if (hwnd == nullptr ||
        ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Window::Procedure))
        return nullptr;
    return reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window =
            static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        window->Destroyed();
        window->hwnd_ = nullptr;
        window->modal_ = false;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window->Handle(message, wParam, lParam);
}

LRESULT Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Window::RunModal() {
    if (hwnd_ == nullptr) return;
    const HWND window = hwnd_;
    modal_ = true;
    const HWND owner = ::GetWindow(window, GW_OWNER);
    const bool ownerEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    if (ownerEnabled) ::EnableWindow(owner, FALSE);
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
    if (const HWND focus = FirstFocus()) ::SetFocus(focus);
    MSG message;
    while (modal_ && ::IsWindow(window)) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: the loop that waits for the quit gets it too.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        if (message.message == WM_MOUSEWHEEL || message.message == WM_MOUSEHWHEEL) {
            const POINT at{static_cast<short>(LOWORD(message.lParam)),
                           static_cast<short>(HIWORD(message.lParam))};
            if (const HWND target = WheelTarget(at)) message.hwnd = target;
        }
        if (::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    modal_ = false;
    // The owner comes back before the dialog goes, so that it is the window activated then.
    if (ownerEnabled) ::EnableWindow(owner, TRUE);
    if (::IsWindow(window)) ::ShowWindow(window, SW_HIDE);
    if (ownerEnabled && ::IsWindowVisible(owner)) ::SetActiveWindow(owner);
}

void Window::EndModal() {
    modal_ = false;
    // The loop waits for a message before it looks again; one is sent, so that the dialog goes
    // now and not when the mouse next moves.
    if (hwnd_ != nullptr) ::PostMessageW(hwnd_, WM_NULL, 0, 0);
}

int RunMessageLoop(const Window& main) {
    MSG message;
    BOOL got;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got < 0) return 1;
        if (main.hwnd() != nullptr && ::IsDialogMessageW(main.hwnd(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace ripper::ui::win32
