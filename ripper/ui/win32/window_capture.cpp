#include "ui/win32/window_capture.h"

#include <algorithm>

namespace ripper::ui::win32 {

namespace {

// Draws the window's client area with its origin at `origin` of the context, then its children
// over it, clipped to `clip` (in the context's coordinates).
void PrintClient(HDC dc, HWND window, POINT origin, RECT clip) {
    RECT client;
    ::GetClientRect(window, &client);
    RECT area{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    ::IntersectRect(&area, &area, &clip);
    if (::IsRectEmpty(&area)) return;

    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    ::SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ::RestoreDC(dc, saved);

    // GW_CHILD is the top of the order: the children are drawn from the bottom up.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    std::reverse(children.begin(), children.end());
    for (HWND child : children) {
        if (!::IsWindowVisible(child)) continue;
        RECT outer;
        ::GetWindowRect(child, &outer);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&outer), 2);
        const POINT at{origin.x + outer.left, origin.y + outer.top};
        RECT frame{at.x, at.y, at.x + outer.right - outer.left, at.y + outer.bottom - outer.top};
        ::IntersectRect(&frame, &frame, &area);
        if (::IsRectEmpty(&frame)) continue;
        // The frame (borders, scroll bars), then the client area and what lies in it.
        const int state = ::SaveDC(dc);
        ::IntersectClipRect(dc, frame.left, frame.top, frame.right, frame.bottom);
        ::SetViewportOrgEx(dc, at.x, at.y, nullptr);
        ::SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT);
        ::RestoreDC(dc, state);
        POINT inner{0, 0};
        ::MapWindowPoints(child, window, &inner, 1);
        PrintClient(dc, child, {origin.x + inner.x, origin.y + inner.y}, frame);
    }
}

}  // namespace

WindowPixels CaptureClient(HWND window) {
    WindowPixels shot;
    RECT client;
    if (!::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return shot;
    shot.width = client.right;
    shot.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        ::DeleteDC(dc);
        return {};
    }
    const HGDIOBJ before = ::SelectObject(dc, bitmap);
    PrintClient(dc, window, {0, 0}, client);
    ::GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    shot.pixels.assign(words, words + static_cast<std::size_t>(shot.width) * shot.height);
    for (std::uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFF;
    ::SelectObject(dc, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return shot;
}

}  // namespace ripper::ui::win32
