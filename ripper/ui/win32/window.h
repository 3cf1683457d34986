// What every window of the Windows window program shares: a Win32 window of a class of ours,
// whose procedure hands each message to the object that made it, for as long as both live; the
// screen's DPI and the forms' font at it; the modal showing over an owner.
#pragma once

#include <string>

#include "ui/win32/windows_api.h"

namespace ripper::ui::win32 {

// The dots per inch the forms are drawn at: the screen's (the program is DPI aware).
int ScreenDpi();

// The forms' font at `dpi`; the caller deletes it.
HFONT MakeFormFont(int dpi);

class Window {
public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return hwnd_; }
    int dpi() const { return dpi_; }
    HFONT font() const { return font_; }

    // Shows the window over its owner, disabling the owner and giving FirstFocus the focus, and
    // returns once EndModal was called or the window was closed; hides the window then.
    void RunModal();
    void EndModal();
    bool isModal() const { return modal_; }

protected:
    Window() = default;

    // Registers a window class of ours, once per name, whose windows this class runs.
    static void Register(const wchar_t* className, LPCWSTR cursor, HBRUSH background);
    // Makes the window, its messages reaching Handle from the first on; the DPI and the font
    // are taken first. `parent` is the owner of a top-level window, the parent of a child.
    void Create(const wchar_t* className, const std::string& title, DWORD style, DWORD exStyle,
                const RECT& place, HWND parent, INT_PTR id = 0);
    // A control of a system class inside the window, in the forms' font.
    HWND MakeControl(const wchar_t* className, const std::string& caption, DWORD style,
                     DWORD exStyle, const RECT& place, INT_PTR id = 0);

    // The window of ours a handle belongs to; nullptr for any other window.
    static Window* Of(HWND hwnd);
    // Lets the window go now, its messages no longer reaching this object. The destructor does;
    // a class whose members the messages use does it first, from its own destructor.
    void Destroy();

    // The messages the window does not leave to the system; DefWindowProc by default.
    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The control given the focus when the window is shown modally.
    virtual HWND FirstFocus() const { return nullptr; }
    // Where a turn of the wheel with the pointer at `at` (screen) goes while the window is shown
    // modally, in place of the window with the focus, which Windows gives it to; nullptr leaves
    // it there.
    virtual HWND WheelTarget(POINT at) const {
        (void)at;
        return nullptr;
    }
    // The window is going (WM_NCDESTROY): whatever holds its handles lets them go.
    virtual void Destroyed() {}

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    bool modal_ = false;
};

// The program's message loop around a main window: keyboard navigation for the window, until
// WM_QUIT. Returns the quit code.
int RunMessageLoop(const Window& main);

}  // namespace ripper::ui::win32
