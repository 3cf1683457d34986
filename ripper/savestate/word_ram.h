// The Mega CD's Word RAM in the save states that hold it, as the main 68000 sees it in 2M mode
// from 0x200000: 256 KB, every word high byte first. A program the main 68000 runs from there
// (a Sonic CD level) starts with a header that says so, which also tells where Word RAM lies
// in a Genesis Plus GX state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ripper::savestate {

inline constexpr std::uint32_t kWordRamAddress = 0x200000;
inline constexpr std::uint32_t kWordRamBytes = 0x40000;

// True when the bytes (high byte first) begin with the header of a program run from Word RAM:
// a flags word, no address to copy it to and no size (it runs where it was loaded), then its
// entry, and H-blank and V-blank routines (or zero), in Word RAM past the 256-byte header.
bool RunsFromWordRam(std::span<const std::uint8_t> bytes);

// A Gens save state's Word RAM: its Mega CD part follows the Genesis part, whose length depends
// on the state's version (byte 0x50: 7, 8 or 9); Word RAM lies 0x81000 into it, its words low
// byte first, as two 128 KB banks when the mode word at 0xF00 says 1M mode. Empty when the state
// is of another version or too short to hold it.
std::vector<std::uint8_t> GensWordRam(std::span<const std::uint8_t> state);
// How much of a Gens state holds its Word RAM, at most.
inline constexpr std::size_t kGensWordRamEnd = 0x34380 + 0x81000 + kWordRamBytes;

// A Genesis Plus GX state's Word RAM: its Mega CD part follows the marker "SCD!" (searched for
// from `from` on), the memory mode register (1M or 2M) first; Word RAM follows the 512 KB of
// PRG-RAM after parts whose size differs between versions and builds, so it is taken where a
// program run from Word RAM starts, up to 256 KB after the PRG-RAM's earliest place. Its words
// are low byte first, as two 128 KB banks (the even and the odd words) in 1M mode. Empty when
// there is no Mega CD part or no such program.
std::vector<std::uint8_t> GenesisPlusGXWordRam(std::span<const std::uint8_t> state,
                                               std::size_t from);

}  // namespace ripper::savestate
