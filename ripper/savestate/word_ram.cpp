#include "savestate/word_ram.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ripper::savestate {

namespace {

constexpr std::uint32_t kHeaderBytes = 0x100;
constexpr std::uint32_t kHeaderFields = 0x14;  // up to the V-blank routine's address
constexpr std::uint32_t kBankBytes = kWordRamBytes / 2;
constexpr std::uint32_t kPrgRamBytes = 0x80000;

std::uint32_t Long(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

bool InWordRam(std::uint32_t address) {
    return address % 2 == 0 && address >= kWordRamAddress + kHeaderBytes &&
           address < kWordRamAddress + kWordRamBytes;
}

// Word RAM made high byte first from words stored low byte first: in 2M mode whole, in 1M mode
// as two banks, bank 0 holding the even words and bank 1 the odd ones. `bytes` holds
// kWordRamBytes or more.
std::vector<std::uint8_t> Unswapped(std::span<const std::uint8_t> bytes, bool oneMegabit) {
    std::vector<std::uint8_t> ram(kWordRamBytes);
    for (std::uint32_t word = 0; word < kWordRamBytes / 2; ++word) {
        const std::uint32_t from = oneMegabit ? (word % 2) * kBankBytes + (word / 2) * 2 : word * 2;
        ram[2 * word] = bytes[from + 1];
        ram[2 * word + 1] = bytes[from];
    }
    return ram;
}

}  // namespace

bool RunsFromWordRam(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderFields) return false;
    if (!std::all_of(bytes.begin() + 2, bytes.begin() + 8, [](auto b) { return b == 0; }))
        return false;
    if (!InWordRam(Long(bytes, 8))) return false;
    for (std::size_t at : {0xC, 0x10})
        if (const std::uint32_t routine = Long(bytes, at); routine != 0 && !InWordRam(routine))
            return false;
    return true;
}

std::vector<std::uint8_t> GensWordRam(std::span<const std::uint8_t> state) {
    // The Genesis part's length by version, from Gens' own save code.
    constexpr std::uint8_t kVersionAt = 0x50;
    std::size_t cd = 0;
    if (state.size() > kVersionAt) switch (state[kVersionAt]) {
            case 7:
                cd = 0x3434E;
                break;
            case 8:
                cd = 0x34353;
                break;
            case 9:
                cd = 0x34380;
                break;
            default:
                return {};
        }
    constexpr std::size_t kModeAt = 0xF00, kWordRamAt = 0x81000;
    if (cd == 0 || state.size() < cd + kWordRamAt + kWordRamBytes) return {};
    // The mode word, little-endian: 2 and up for 1M mode.
    const std::uint32_t mode = state[cd + kModeAt] | state[cd + kModeAt + 1] << 8 |
                               state[cd + kModeAt + 2] << 16 |
                               static_cast<std::uint32_t>(state[cd + kModeAt + 3]) << 24;
    return Unswapped(state.subspan(cd + kWordRamAt), mode >= 2);
}

std::vector<std::uint8_t> GenesisPlusGXWordRam(std::span<const std::uint8_t> state,
                                               std::size_t from) {
    constexpr std::string_view kMarker = "SCD!";
    if (from >= state.size()) return {};
    const auto found =
        std::search(state.begin() + from, state.end(), kMarker.begin(), kMarker.end());
    if (found == state.end()) return {};
    const std::size_t part = static_cast<std::size_t>(found - state.begin()) + kMarker.size();
    // The gate array's registers come first, each word low byte first: bit 2 of the memory
    // mode register (0x03) set is 1M mode.
    if (part + 4 > state.size()) return {};
    const bool oneMegabit = (state[part + 2] & 0x04) != 0;
    for (std::size_t at = part + kPrgRamBytes;
         at < part + kPrgRamBytes + kWordRamBytes && at + kWordRamBytes <= state.size(); ++at) {
        // The header's first words, made high byte first, before the whole is.
        std::uint8_t header[kHeaderFields];
        for (std::uint32_t word = 0; word < kHeaderFields / 2; ++word) {
            const std::size_t w =
                at + (oneMegabit ? (word % 2) * kBankBytes + (word / 2) * 2 : word * 2);
            header[2 * word] = state[w + 1];
            header[2 * word + 1] = state[w];
        }
        if (RunsFromWordRam(header)) return Unswapped(state.subspan(at), oneMegabit);
    }
    return {};
}

}  // namespace ripper::savestate
