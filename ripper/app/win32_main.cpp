// ripper.exe: the Windows window program. The main window's start-up shows the load dialog
// before the window itself appears.
#include <cstdlib>

#include "app/window_arguments.h"
#include "forms/load_form.h"
#include "levelart/tables.h"
#include "platform/dialogs.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_dialogs.h"
#include "ui/win32/windows_api.h"

namespace {

// A window program has no console of its own: the text goes where its output was sent, if it
// was, or else to the console of the program that started it, if that has one.
bool PrintToParent(const std::string& text) {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    bool attached = false;
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return true;  // nowhere to print
        attached = true;
        out = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
        if (out == INVALID_HANDLE_VALUE) return false;
    }
    DWORD written = 0;
    const bool ok =
        ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size();
    if (attached) {
        ::CloseHandle(out);
        ::FreeConsole();
    }
    return ok;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (const std::optional<std::string> text =
            ripper::app::PrintedInstead(__argc, __argv, RIPPER_VERSION))
        return PrintToParent(*text) ? 0 : 1;
    // The manifest says so too; this covers a copy of the program that has lost it.
    ::SetProcessDPIAware();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    ripper::ui::win32::Win32Dialogs dialogs;
    const ripper::platform::ScopedDialogs scope(dialogs);
    ripper::ui::win32::MainWindow window(ripper::levelart::RunModVars());
    window.Open();
    if (window.hwnd() == nullptr) return 1;
    ripper::forms::AddFolderKinds();
    window.Form_Load();
    window.Show();
    return ripper::ui::win32::RunMessageLoop(window);
}
