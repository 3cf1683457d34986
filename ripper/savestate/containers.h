// The wrappings a save state may come in, apart from the formats inside them: gzip (Mednafen's
// states), RetroArch's rzip (zlib chunks) and RetroArch's blocks (the core's state in a MEM
// block beside others). Each is told from its first bytes and taken off whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "savestate/byte_buffer.h"

namespace ripper::savestate {

enum class Container { Gzip, Rzip, RetroArchBlocks };

// The container whose magic bytes start bytes, if any.
std::optional<Container> ContainerOf(std::span<const std::uint8_t> bytes);

// What a container held, or what is wrong with it (a phrase: "its MEM block runs past the end
// of the file").
struct Unwrapped {
    ByteBuffer bytes;
    std::string failure;
    // What a user should know of a container that was taken off all the same (a sentence: data
    // after the end of its compressed stream, a block cut short), or nothing.
    std::string notice;
    bool cut = false;  // the notice is that the file was cut short
    bool ok() const { return failure.empty(); }
};

// Takes the container off bytes that start with its magic; nothing inflates past limit.
Unwrapped Unwrap(Container container, ByteBuffer bytes, std::size_t limit);

}  // namespace ripper::savestate
