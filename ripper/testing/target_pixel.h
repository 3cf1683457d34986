// One pixel of a target surface as a packed colour, for tests that check what was drawn there.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace ripper::platform {

// Returned by GetTargetPixel for a position or handle that holds no pixel.
inline constexpr std::uint32_t kInvalidColor = 0xFFFFFFFF;

// The packed colour (R + 256 x G + 65536 x B) of one pixel, kInvalidColor outside the surface.
std::uint32_t GetTargetPixel(HDC target, std::int32_t x, std::int32_t y);

}  // namespace ripper::platform
