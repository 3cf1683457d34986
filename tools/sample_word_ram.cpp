#include "sample_word_ram.h"

#include <algorithm>
#include <string_view>

#include "savestate/machine_image.h"
#include "savestate/word_ram.h"

namespace ripper::samples {

namespace {

constexpr std::size_t kBank = savestate::kWordRamBytes / 2;

// Word RAM as the emulators keep it: words low byte first, in 1M mode as two banks.
std::vector<std::uint8_t> Stored(std::span<const std::uint8_t> wordRam, bool oneMegabit) {
    std::vector<std::uint8_t> out(savestate::kWordRamBytes, 0);
    for (std::size_t word = 0; 2 * word + 1 < wordRam.size() && word < out.size() / 2; ++word) {
        const std::size_t to = oneMegabit ? (word % 2) * kBank + (word / 2) * 2 : word * 2;
        out[to] = wordRam[2 * word + 1];
        out[to + 1] = wordRam[2 * word];
    }
    return out;
}

// Copies `length` bytes of gens from `from` into out at `to`, each word's two bytes swapped.
void CopySwapped(std::span<const std::uint8_t> gens, std::size_t from,
                 std::vector<std::uint8_t>& out, std::size_t to, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        out[to + i] = gens[from + i + 1];
        out[to + i + 1] = gens[from + i];
    }
}

}  // namespace

std::vector<std::uint8_t> GensCdState(std::span<const std::uint8_t> gens,
                                      std::span<const std::uint8_t> wordRam, bool oneMegabit) {
    constexpr std::size_t kGenesisPart = 0x3434E, kCdPart = 0xE19A4 + 0x1238B;
    std::vector<std::uint8_t> state(kGenesisPart + kCdPart, 0);
    std::copy_n(gens.begin(), std::min(gens.size(), kGenesisPart), state.begin());
    state[0x50] = 7;
    state[kGenesisPart + 0xF00] = oneMegabit ? 2 : 0;
    const std::vector<std::uint8_t> stored = Stored(wordRam, oneMegabit);
    std::copy(stored.begin(), stored.end(), state.begin() + kGenesisPart + 0x81000);
    return state;
}

std::vector<std::uint8_t> GenesisPlusGXCdState(std::span<const std::uint8_t> genesisPart,
                                               std::span<const std::uint8_t> gens,
                                               std::span<const std::uint8_t> wordRam,
                                               bool oneMegabit, std::size_t between,
                                               std::size_t padTo) {
    std::vector<std::uint8_t> state(genesisPart.begin(), genesisPart.end());
    // The core keeps the 68000 RAM at 0x10 and the video RAM at 0x12425, words low byte first.
    CopySwapped(gens, savestate::kGensWorkRam, state, 0x10, savestate::kWorkRamBytes);
    CopySwapped(gens, savestate::kGensVram, state, 0x12425, savestate::kVramBytes);
    constexpr std::string_view kMarker = "SCD!";
    state.insert(state.end(), kMarker.begin(), kMarker.end());
    std::vector<std::uint8_t> registers(0x100, 0);
    registers[2] = oneMegabit ? 0x05 : 0x01;  // memory mode, low byte first
    state.insert(state.end(), registers.begin(), registers.end());
    // The counters and the other parts: bytes of no meaning here, but no zeros.
    for (std::size_t i = 0; i < between; ++i) state.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    state.resize(state.size() + 0x80000, 0);  // PRG-RAM
    const std::vector<std::uint8_t> stored = Stored(wordRam, oneMegabit);
    state.insert(state.end(), stored.begin(), stored.end());
    state.resize(state.size() + 116, 0x11);  // the sub 68000's registers and state
    if (state.size() < padTo) state.resize(padTo, 0);
    return state;
}

}  // namespace ripper::samples
