// The save states that real emulators wrote while running our test ROM
// (tests/savestate/fixtures), and what that ROM puts in each memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "savestate/machine_image.h"
#include "savestate/state_file.h"
#include "support/temp_folder.h"

namespace ripper::testing {

struct StateFixture {
    const char* file;  // in the fixtures folder; ".gz" ones are gzip'ed for size only
    savestate::Format format;
    bool hasZ80Ram;
};

inline constexpr std::array<StateFixture, 8> kStateFixtures = {{
    {"blastem.gst", savestate::Format::Gens, true},
    {"blastem.state", savestate::Format::BlastEm, true},
    {"mednafen.mc0", savestate::Format::Mednafen, true},
    {"mednafen-raw.mc0.gz", savestate::Format::Mednafen, true},
    {"mednafen.mca", savestate::Format::Mednafen, true},
    {"retroarch.state", savestate::Format::RetroArch, true},
    {"retroarch-raw.state.gz", savestate::Format::RetroArch, true},
    {"genplus.gpgx.gz", savestate::Format::GenesisPlusGX, true},
}};

// The file's bytes as the emulator wrote them (a ".gz" fixture inflated).
std::vector<std::uint8_t> FixtureBytes(const std::string& file);
// The fixture written into folder under its own name without ".gz"; gives the path.
std::string FixtureFile(const TempFolder& folder, const std::string& file);

// What the test ROM leaves in memory, its VDP registers and vertical scroll RAM.
savestate::MachineImage TestRomImage();

}  // namespace ripper::testing
