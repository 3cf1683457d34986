/*
 * Converts between a MachineImage and the Gens save-state layout. GensLayout writes every part at
 * its Gens offset over a zero-filled buffer, with colour and scroll words low byte first. GensCram
 * and GensVdp read those words back from a layout that may be short.
 */
#include "savestate/machine_image.h"

#include <algorithm>

namespace ripper::savestate {

std::vector<std::uint8_t> GensLayout(const MachineImage& image) {
    std::vector<std::uint8_t> gens(kGensBytes, 0);
    // It starts with the Gens magic, so FormatOf takes the result for a Gens state.
    static constexpr std::uint8_t kHeader[] = {'G', 'S', 'T', 0x40, 0xE0};
    std::copy(std::begin(kHeader), std::end(kHeader), gens.begin());
    for (std::uint32_t i = 0; i < kCramColors; ++i) {
        // Low byte first: a colour 0x0EEE is written as EE then 0E.
        gens[kGensCram + 2 * i] = static_cast<std::uint8_t>(image.cram[i]);
        gens[kGensCram + 2 * i + 1] = static_cast<std::uint8_t>(image.cram[i] >> 8);
    }
    // With no VDP state, the registers and scroll RAM stay zero.
    if (image.vdp) {
        std::copy(image.vdp->registers.begin(), image.vdp->registers.end(),
                  gens.begin() + kGensVdpRegisters);
        for (std::uint32_t i = 0; i < kVsramWords; ++i) {
            gens[kGensVsram + 2 * i] = static_cast<std::uint8_t>(image.vdp->vsram[i]);
            gens[kGensVsram + 2 * i + 1] = static_cast<std::uint8_t>(image.vdp->vsram[i] >> 8);
        }
    }
    std::copy(image.z80Ram.begin(), image.z80Ram.end(), gens.begin() + kGensZ80Ram);
    std::copy(image.workRam.begin(), image.workRam.end(), gens.begin() + kGensWorkRam);
    std::copy(image.vram.begin(), image.vram.end(), gens.begin() + kGensVram);
    return gens;
}

std::array<std::uint16_t, kCramColors> GensCram(std::span<const std::uint8_t> gens) {
    std::array<std::uint16_t, kCramColors> cram{};
    // Stops at the first colour whose second byte lies past the end. For example, with 0x113 bytes
    // even colour 0 is left zero.
    for (std::uint32_t i = 0; i < kCramColors && kGensCram + 2 * i + 1 < gens.size(); ++i)
        cram[i] =
            static_cast<std::uint16_t>(gens[kGensCram + 2 * i] | gens[kGensCram + 2 * i + 1] << 8);
    return cram;
}

std::optional<VdpState> GensVdp(std::span<const std::uint8_t> gens) {
    // The registers at 0xFA lie before the scroll RAM, so reaching its end covers both.
    if (gens.size() < kGensVsram + 2 * kVsramWords) return std::nullopt;
    VdpState vdp;
    std::copy_n(gens.begin() + kGensVdpRegisters, kVdpRegisters, vdp.registers.begin());
    for (std::uint32_t i = 0; i < kVsramWords; ++i)
        vdp.vsram[i] = static_cast<std::uint16_t>(gens[kGensVsram + 2 * i] |
                                                  gens[kGensVsram + 2 * i + 1] << 8);
    return vdp;
}

}  // namespace ripper::savestate
