// The picture of the program's window icon, drawn by our own code and free of any toolkit, so
// that every window (and the icon files of the packages) shows the same one: a 16x16 tile of
// four patterns, scaled up by whole pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace ripper::forms {

// The icon at size x size pixels as 0xAARRGGBB, top row first: every pixel opaque (alpha 255)
// but the four cut corners, which are transparent (0), so that the title bar shows through them.
// Each pixel of the 16x16 tile becomes a block (nearest neighbour), so the pixels stay sharp at
// any size.
std::vector<std::uint32_t> WindowIconPixels(int size);

}  // namespace ripper::forms
