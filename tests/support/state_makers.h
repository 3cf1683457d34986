// Making and breaking save states in tests: the containers around a state (gzip, RetroArch's
// rzip and blocks) and the places of a BlastEm state's sections.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ripper::testing {

using Bytes = std::vector<std::uint8_t>;

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value, bool bigEndian);
std::uint32_t U32(const Bytes& bytes, std::size_t at, bool bigEndian);

// Deflates bytes whole, as zlib (windowBits 15) or gzip (31) wraps them.
Bytes Deflate(std::span<const std::uint8_t> bytes, int windowBits);

// RetroArch's rzip around inner, in chunks of chunkSize bytes.
Bytes Rzip(const Bytes& inner, std::uint32_t chunkSize);

// RetroArch's blocks: the magic, then each (id, data) padded to 8 bytes, then END.
Bytes Blocks(const std::vector<std::pair<std::string, Bytes>>& blocks);

// Where each BlastEm section's header starts.
std::vector<std::size_t> BlastEmSections(const Bytes& state);

// A Mednafen state of one MAIN section holding `count` variables of one-letter names and no
// data, and nothing else: what costs a reader most for its size.
Bytes MednafenOfTinyVariables(std::size_t count);

}  // namespace ripper::testing
