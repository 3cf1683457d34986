#include "ui/win32/window_icon.h"

#include <cstring>
#include <map>
#include <vector>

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
    // The art's words are a DIB's, alpha and all; the mask (rows of whole 16-bit words) is set
    // where the art is transparent, for whatever draws the icon without its alpha.
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
    const std::size_t stride = static_cast<std::size_t>((size + 15) / 16 * 2);
    std::vector<std::uint8_t> masked(stride * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (pixels[static_cast<std::size_t>(y) * size + x] >> 24 == 0)
                masked[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    const HBITMAP mask = ::CreateBitmap(size, size, 1, 1, masked.data());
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
