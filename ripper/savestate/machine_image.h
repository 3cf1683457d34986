// What every emulator's save state holds that the level art comes from: the 68000's work RAM,
// the video RAM, the colour RAM and the Z80's RAM, in one form whatever wrote them; and that
// image laid out as a Gens save state, whose offsets the decoders name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ripper::savestate {

inline constexpr std::uint32_t kWorkRamBytes = 0x10000;
inline constexpr std::uint32_t kVramBytes = 0x10000;
inline constexpr std::uint32_t kCramColors = 64;
inline constexpr std::uint32_t kZ80RamBytes = 0x2000;

struct MachineImage {
    // As the 68000 addresses it from 0xFF0000: every word high byte first.
    std::array<std::uint8_t, kWorkRamBytes> workRam{};
    // As the VDP addresses it: the word at an even address high byte first.
    std::array<std::uint8_t, kVramBytes> vram{};
    // The colours as the 68000 writes them to the VDP: 0000BBB0GGG0RRR0.
    std::array<std::uint16_t, kCramColors> cram{};
    std::array<std::uint8_t, kZ80RamBytes> z80Ram{};
    // The Mega CD's Word RAM (savestate/word_ram.h); empty when the state holds none.
    std::vector<std::uint8_t> wordRam{};
};

// Where a Gens save state keeps each part. Its colours are little-endian words.
inline constexpr std::uint32_t kGensCram = 0x112;
inline constexpr std::uint32_t kGensZ80Ram = 0x474;
inline constexpr std::uint32_t kGensWorkRam = 0x2478;
inline constexpr std::uint32_t kGensVram = 0x12478;
inline constexpr std::uint32_t kGensBytes = kGensVram + kVramBytes;

// The image as a Gens save state: its header, the four parts at their offsets, zeros elsewhere.
std::vector<std::uint8_t> GensLayout(const MachineImage& image);

// The colour words in a Gens layout's colour RAM, as the 68000 wrote them; zeros where the bytes
// end before them.
std::array<std::uint16_t, kCramColors> GensCram(std::span<const std::uint8_t> gens);

}  // namespace ripper::savestate
