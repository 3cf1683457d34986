// The size of the largest single allocation the program made since the last reset, kept by the
// map tests' own operator new, to show what a file's counts make the reader allocate.
#pragma once

#include <cstddef>

namespace ripper::testing {

void ResetLargestAllocation();
std::size_t LargestAllocation();

}  // namespace ripper::testing
