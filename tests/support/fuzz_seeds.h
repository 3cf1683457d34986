// Tests that make small, meaningful input files also hand them to the fuzz targets as seeds.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ripper::testing {

// Writes bytes as seed `name` of fuzz target `target` (into build/fuzz-seeds/<target>/).
void WriteFuzzSeed(const std::string& target, const std::string& name,
                   std::span<const std::uint8_t> bytes);

}  // namespace ripper::testing
