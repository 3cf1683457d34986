#include "ui/win32/window_icon.h"

#include <cstring>
#include <map>
#include <vector>

#include "core/color.h"
#include "forms/window_icon_art.h"

namespace ripper::ui::win32 {

HICON WindowIcon(int size) {
    static std::map<int, HICON> made;
    if (auto it = made.find(size); it != made.end()) return it->second;
    const std::vector<std::uint32_t> pixels = forms::WindowIconPixels(size);
    if (pixels.empty()) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader = TopDownDib(size, size, 32);
    void* bits = nullptr;
    const HBITMAP color = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (color == nullptr) return nullptr;
    // Every pixel opaque: the alpha byte is set, and the mask (all zero) lets everything show.
    auto* words = static_cast<std::uint32_t*>(bits);
    for (std::size_t n = 0; n < pixels.size(); ++n)
        words[n] = color::ToArgb32(color::FromRgb32(pixels[n]));
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>((size + 15) / 16 * 2) * size);
    const HBITMAP mask = ::CreateBitmap(size, size, 1, 1, zeros.data());
    ICONINFO icon{};
    icon.fIcon = TRUE;
    icon.hbmColor = color;
    icon.hbmMask = mask;
    const HICON handle = ::CreateIconIndirect(&icon);
    ::DeleteObject(color);
    ::DeleteObject(mask);
    made[size] = handle;
    return handle;
}

void SetWindowIcon(HWND window) {
    ::SendMessageW(window, WM_SETICON, ICON_BIG,
                   reinterpret_cast<LPARAM>(WindowIcon(::GetSystemMetrics(SM_CXICON))));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(WindowIcon(::GetSystemMetrics(SM_CXSMICON))));
}

}  // namespace ripper::ui::win32
