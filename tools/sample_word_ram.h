// Mega CD save states of our own that hold Word RAM, laid out as the emulators' own save code
// writes them: Gens' (version 7, Gens/GS r7) and Genesis Plus GX's (after the marker "SCD!").
// Word RAM is given as the main 68000 sees it in 2M mode (high byte first); each emulator keeps
// its words low byte first, whole in 2M mode or as two 128 KB banks (even and odd words) in 1M
// mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ripper::samples {

// A Gens state of the Mega CD: the Genesis part (gens, a Gens layout, then zeros up to its
// version-7 length 0x3434E, version byte 7), then the Mega CD part: the mode word at 0xF00
// (2 in 1M mode), PRG-RAM at 0x1000, Word RAM at 0x81000, the rest zero.
std::vector<std::uint8_t> GensCdState(std::span<const std::uint8_t> gens,
                                      std::span<const std::uint8_t> wordRam, bool oneMegabit);

// A Genesis Plus GX state of the Mega CD: genesisPart (the core's state up to its Mega CD part)
// with the 68000 RAM and video RAM of gens (a Gens layout) put in, then "SCD!" and the Mega CD
// part: the gate array's registers (the memory mode's 1M bit in the second), `between` bytes
// standing for the counters and the graphics, CD controller, CD drive and PCM parts (whose
// size differs between versions and builds), PRG-RAM, Word RAM, and the sub 68000's registers;
// zeros up to `padTo` bytes (RetroArch's 0xFD000), when larger.
std::vector<std::uint8_t> GenesisPlusGXCdState(std::span<const std::uint8_t> genesisPart,
                                               std::span<const std::uint8_t> gens,
                                               std::span<const std::uint8_t> wordRam,
                                               bool oneMegabit, std::size_t between,
                                               std::size_t padTo);

}  // namespace ripper::samples
