// The pixels a window shows, for the window's tests and its screenshot: the window's client area
// with its children, as the window drew them. On Windows PrintWindow has the window draw itself
// into a bitmap of ours; Wine's PrintWindow leaves the children out, so there the pixels are
// read from the window's own surface, which Wine keeps in the program for every shown window.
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

// The shown window's client area with all that lies in it, painted afresh first.
WindowPixels CaptureClient(HWND window);

// What a window without children paints in its client area (PrintWindow), whether shown or not
// and whatever covers it, over a backdrop of that colour (0x00RRGGBB) where it paints nothing.
WindowPixels PrintedClient(HWND window, std::uint32_t backdrop = 0);

}  // namespace ripper::ui::win32
