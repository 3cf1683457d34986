#include "ui/win32/picture_box.h"

#include "ui/win32/form_window.h"

namespace ripper::ui::win32 {

namespace {

LRESULT CALLBACK PictureBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return TRUE;  // the picture covers the box
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = ::BeginPaint(hwnd, &paint);
            RECT client;
            ::GetClientRect(hwnd, &client);
            PaintSurface(dc, client, PictureSurfaceOf(hwnd));
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client;
            ::GetClientRect(hwnd, &client);
            PaintSurface(reinterpret_cast<HDC>(wParam), client, PictureSurfaceOf(hwnd));
            return 0;
        }
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterPictureBoxClass() {
    static const bool registered = [] {
        WNDCLASSEXW box{};
        box.cbSize = sizeof box;
        box.lpfnWndProc = PictureBoxProcedure;
        box.hInstance = ::GetModuleHandleW(nullptr);
        box.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        box.lpszClassName = kPictureBoxClass;
        return ::RegisterClassExW(&box) != 0;
    }();
    (void)registered;
}

void SetPictureSurface(HWND box, platform::HDC surface) {
    ::SetWindowLongPtrW(box, GWLP_USERDATA, static_cast<LONG_PTR>(surface));
    ::InvalidateRect(box, nullptr, FALSE);
}

platform::HDC PictureSurfaceOf(HWND box) {
    return static_cast<platform::HDC>(::GetWindowLongPtrW(box, GWLP_USERDATA));
}

void PaintSurface(HDC dc, const RECT& area, platform::HDC surface) {
    const platform::TargetView view = platform::ViewTarget(surface);
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (view.pixels.empty()) {
        ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        return;
    }
    // The surface's words are 0x00RRGGBB, top row first: a top-down 32-bit DIB's pixels.
    ::BITMAPINFO info{};
    info.bmiHeader = TopDownDib(view.width, view.height, 32);
    if (width == view.width && height == view.height) {
        ::SetDIBitsToDevice(dc, area.left, area.top, view.width, view.height, 0, 0, 0,
                            static_cast<UINT>(view.height), view.pixels.data(), &info,
                            DIB_RGB_COLORS);
        return;
    }
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, area.left, area.top, width, height, 0, 0, view.width, view.height,
                    view.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace ripper::ui::win32
