// Save states with a level layout, for the tests of the level window: the sample art as a Sonic 2
// save state whose layout holds the planes given.
#pragma once

#include <cstdint>
#include <vector>

#include "levelart/level_layout.h"

namespace ripper::testing {

// The planes stand at the top left of the layout's 128 x 16 cells; every other cell is 0.
std::vector<std::uint8_t> Sonic2StateWithLayout(const levelart::LayoutPlane& foreground,
                                                const levelart::LayoutPlane& background);

}  // namespace ripper::testing
