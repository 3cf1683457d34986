// ripper.exe: the Windows window program. The main window's start-up shows the load dialog
// before the window itself appears.
#include "forms/load_form.h"
#include "levelart/tables.h"
#include "platform/dialogs.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_dialogs.h"
#include "ui/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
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
