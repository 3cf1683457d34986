// Where each emulator's own format keeps the work RAM, the video RAM, the colours and the Z80's
// RAM, and in which byte order: each read into one machine image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "savestate/machine_image.h"
#include "savestate/state_file.h"

namespace ripper::savestate {

// The format whose magic bytes start bytes (with no container around them); Unknown for none.
Format FormatOf(std::span<const std::uint8_t> bytes);

// What reading a format gave: the parts found go into the image, or failure says what is wrong
// (a phrase: "its VDP section (3) holds 12 bytes, too few for the video RAM").
struct ImageRead {
    std::string failure;
    bool hasZ80Ram = false;
    bool ok() const { return failure.empty(); }
};

// Reads bytes of a format that FormatOf recognised, other than Gens and Unknown. A failure that
// says how long the bytes are starts with sizeWords ("it is", "its MEM block is"), so that it
// names what is short when the bytes came out of a container.
ImageRead ReadMachineImage(Format format, std::span<const std::uint8_t> bytes, MachineImage& image,
                           std::string_view sizeWords = "it is");

}  // namespace ripper::savestate
