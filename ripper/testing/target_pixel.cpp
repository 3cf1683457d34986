/*
 * Reads one pixel of a target's 32-bit pixel buffer through ViewTarget and converts it to a packed
 * colour.
 */
#include "testing/target_pixel.h"

#include "core/color.h"

namespace ripper::platform {

std::uint32_t GetTargetPixel(HDC target, std::int32_t x, std::int32_t y) {
    const TargetView view = ViewTarget(target);
    // The signed check rejects negative positions before they are cast to size_t.
    if (x < 0 || y < 0 || x >= view.width || y >= view.height) return kInvalidColor;
    const std::uint32_t pixel =
        view.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) +
                    static_cast<std::size_t>(x)];
    return color::ToColorRef(color::FromRgb32(pixel));
}

}  // namespace ripper::platform
