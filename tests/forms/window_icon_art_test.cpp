// The window icon's picture: opaque but for its four cut corners, at every size it is made in.
#include "forms/window_icon_art.h"

#include <gtest/gtest.h>

namespace ripper::forms {
namespace {

TEST(WindowIconArt, OpaqueButForTheFourCutCorners) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint32_t> pixels = WindowIconPixels(size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size) * size);
        const auto at = [&](int x, int y) {
            return pixels[static_cast<std::size_t>(y) * size + x];
        };
        // A cut corner is a triangle of six tile pixels (three, two and one a row).
        const int block = size / 16;
        int transparent = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint32_t alpha = at(x, y) >> 24;
                ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
                const int cx = std::min(x, size - 1 - x) / block;
                const int cy = std::min(y, size - 1 - y) / block;
                EXPECT_EQ(alpha == 0, cx + cy <= 2) << x << "," << y;
                transparent += alpha == 0;
            }
        EXPECT_EQ(transparent, 4 * 6 * block * block);
        EXPECT_EQ(at(0, 0), 0u);  // nothing of a colour shows through the corner
        EXPECT_EQ(at(size / 2 + 1, size / 2 + 1) >> 24, 255u);
    }
}

}  // namespace
}  // namespace ripper::forms
