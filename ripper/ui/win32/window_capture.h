// The pixels a window shows, for the window's tests and its screenshot: the window and each of
// its children, bottom first, drawn by themselves (WM_PRINT) into a bitmap of our own. Windows'
// PrintWindow does the same; Wine's leaves the children out, so it is done here.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/win32/windows_api.h"

namespace ripper::ui::win32 {

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The window's client area with all that lies in it.
WindowPixels CaptureClient(HWND window);

}  // namespace ripper::ui::win32
