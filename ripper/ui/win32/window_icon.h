// The icon of the Windows window, drawn with GDI from the same picture as the Qt window's.
#pragma once

#include "ui/win32/windows_api.h"

namespace ripper::ui::win32 {

// Gives the window the icon at the system's two icon sizes.
void SetWindowIcon(HWND window);

// The icon at size x size pixels; made once per size and kept until the program ends.
HICON WindowIcon(int size);

}  // namespace ripper::ui::win32
