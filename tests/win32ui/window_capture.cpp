/*
 * Captures a window's client area as 0x00RRGGBB pixels: a drawing step paints into a 32-bit DIB
 * section the size of the client area, then the bits are copied out. CaptureClient repaints the
 * window, then has it print itself or, under Wine, copies from its screen DC. PrintedClient fills
 * a backdrop colour first and lets the window print over it. An empty client area or a failed
 * bitmap gives an empty result.
 */
#include "window_capture.h"

#include "core/color.h"

namespace ripper::ui::win32 {

namespace {

// Wine is recognised by ntdll exporting wine_get_version, which Windows' ntdll lacks.
bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Fills `shot` from a 32-bit bitmap the size of the window's client area that `draw` paints.
template <typename Draw>
WindowPixels Capture(HWND window, Draw draw) {
    WindowPixels shot;
    RECT client;
    if (!::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return shot;
    shot.width = client.right;
    shot.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader = TopDownDib(shot.width, shot.height, 32);
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        ::DeleteDC(dc);
        return {};
    }
    // The previous object is kept so it can be selected back, because a selected bitmap cannot be
    // deleted.
    const HGDIOBJ before = ::SelectObject(dc, bitmap);
    draw(dc, shot.width, shot.height);
    ::GdiFlush();
    // GdiFlush makes GDI finish drawing before the bits are read.
    const auto* words = static_cast<const std::uint32_t*>(bits);
    shot.pixels.assign(words, words + static_cast<std::size_t>(shot.width) * shot.height);
    // The top byte is cleared so only red, green and blue remain.
    for (std::uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFF;
    ::SelectObject(dc, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return shot;
}

}  // namespace

WindowPixels CaptureClient(HWND window) {
    // RDW_UPDATENOW paints the window and its children before the copy, so the pixels are current.
    return Capture(window, [window](HDC dc, int width, int height) {
        ::RedrawWindow(window, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (UnderWine()) {
            const HDC source = ::GetDC(window);
            ::BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
            ::ReleaseDC(window, source);
        } else {
            // PW_RENDERFULLCONTENT: the window as composed, children and all.
            constexpr UINT kRenderFullContent = 2;
            ::PrintWindow(window, dc, PW_CLIENTONLY | kRenderFullContent);
        }
    });
}

WindowPixels PrintedClient(HWND window, std::uint32_t backdrop) {
    return Capture(window, [window, backdrop](HDC dc, int width, int height) {
        const RECT all{0, 0, width, height};
        const HBRUSH brush = ::CreateSolidBrush(color::ToColorRef(color::FromRgb32(backdrop)));
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        ::PrintWindow(window, dc, PW_CLIENTONLY);
    });
}

}  // namespace ripper::ui::win32
