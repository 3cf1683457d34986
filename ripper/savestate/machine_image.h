// What every emulator's save state holds that the level art comes from: the 68000's work RAM,
// the video RAM, the colour RAM and the Z80's RAM, in one form whatever wrote them; and that
// image laid out as a Gens save state, whose offsets the decoders name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ripper::savestate {

inline constexpr std::uint32_t kWorkRamBytes = 0x10000;
inline constexpr std::uint32_t kVramBytes = 0x10000;
inline constexpr std::uint32_t kCramColors = 64;
inline constexpr std::uint32_t kZ80RamBytes = 0x2000;
inline constexpr std::uint32_t kVdpRegisters = 24;
inline constexpr std::uint32_t kVsramWords = 40;

// What the VDP draws the screen by besides its memories: its registers (the name tables' places,
// the plane size, the scroll modes, the backdrop colour...) and the vertical scroll RAM.
struct VdpState {
    std::array<std::uint8_t, kVdpRegisters> registers{};
    // One scroll word per two-cell column, foreground and background in turn, as the VDP keeps
    // them: 0000 00yy yyyy yyyy.
    std::array<std::uint16_t, kVsramWords> vsram{};
};

struct MachineImage {
    // As the 68000 addresses it from 0xFF0000: every word high byte first.
    std::array<std::uint8_t, kWorkRamBytes> workRam{};
    // As the VDP addresses it: the word at an even address high byte first.
    std::array<std::uint8_t, kVramBytes> vram{};
    // The colours as the 68000 writes them to the VDP: 0000BBB0GGG0RRR0.
    std::array<std::uint16_t, kCramColors> cram{};
    std::array<std::uint8_t, kZ80RamBytes> z80Ram{};
    // Where the state's format keeps them; a format without them leaves none.
    std::optional<VdpState> vdp;
    // The Mega CD's Word RAM (savestate/word_ram.h); empty when the state holds none.
    std::vector<std::uint8_t> wordRam{};
};

// Where a Gens save state keeps each part. Its colours are little-endian words.
inline constexpr std::uint32_t kGensVdpRegisters = 0xFA;
inline constexpr std::uint32_t kGensCram = 0x112;
inline constexpr std::uint32_t kGensVsram = 0x192;
inline constexpr std::uint32_t kGensZ80Ram = 0x474;
inline constexpr std::uint32_t kGensWorkRam = 0x2478;
inline constexpr std::uint32_t kGensVram = 0x12478;
inline constexpr std::uint32_t kGensBytes = kGensVram + kVramBytes;

// The image as a Gens save state: its header, the parts it holds at their offsets, zeros
// elsewhere.
std::vector<std::uint8_t> GensLayout(const MachineImage& image);

// The colour words in a Gens layout's colour RAM, as the 68000 wrote them; zeros where the bytes
// end before them.
std::array<std::uint16_t, kCramColors> GensCram(std::span<const std::uint8_t> gens);

// The VDP's registers and vertical scroll RAM in a Gens layout; none where the bytes end before
// them.
std::optional<VdpState> GensVdp(std::span<const std::uint8_t> gens);

}  // namespace ripper::savestate
