#include "levelart/mmd_file.h"

#include <algorithm>
#include <cstring>

#include "levelart/kind_description.h"
#include "savestate/word_ram.h"

namespace ripper::levelart {

namespace {

constexpr std::uint32_t kEntryAt = 8, kHBlankAt = 0xC, kVBlankAt = 0x10;

void PutLong(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

bool HasAt(std::span<const std::uint8_t> bytes, std::size_t at, const char* text) {
    const std::size_t length = std::strlen(text);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

}  // namespace

std::array<std::uint8_t, kMmdHeaderBytes> LevelMmdHeader() {
    std::array<std::uint8_t, kMmdHeaderBytes> header{};
    // Three jumps follow the header: to the start, the H-blank and the V-blank routines.
    PutLong(header, kEntryAt, kWordRamAddress + kMmdHeaderBytes);
    PutLong(header, kHBlankAt, kWordRamAddress + kMmdHeaderBytes + 6);
    PutLong(header, kVBlankAt, kWordRamAddress + kMmdHeaderBytes + 12);
    return header;
}

bool IsLevelMmdHeader(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kMmdHeaderBytes && savestate::RunsFromWordRam(bytes);
}

bool LooksLikeDiscImage(std::span<const std::uint8_t> bytes) {
    // The primary (1) or any volume descriptor's "CD001" at sector 16, as data of 2048-byte
    // sectors or after the 16-byte sync and header of a raw mode-1 sector (24 for mode 2).
    for (std::size_t at : {16 * 2048 + 1, 16 * 2352 + 16 + 1, 16 * 2352 + 24 + 1})
        if (HasAt(bytes, at, "CD001")) return true;
    // A Mega CD disc's system area names it, at the start or after a raw sector's header.
    return HasAt(bytes, 0, "SEGADISCSYSTEM") || HasAt(bytes, 16, "SEGADISCSYSTEM");
}

Result<void> CheckMmdHeader(std::span<const std::uint8_t> bytes, const std::string& file) {
    if (LooksLikeDiscImage(bytes))
        return Error{file,
                     "This is a disc image, not an MMD file: give it with --disc, and the "
                     "level's MMD file is taken from it."};
    if (!IsLevelMmdHeader(bytes))
        return Error{file,
                     "This is not a Sonic CD level's MMD file: its header does not run a "
                     "program from Word RAM. Give the level's file (such as R11A__.MMD) with "
                     "--mmd, or the game's disc image with --disc."};
    return {};
}

std::optional<std::string> CdStageFileName(std::span<const std::uint8_t> gens) {
    const auto at = [&](std::uint32_t address) -> std::optional<std::uint8_t> {
        const std::uint32_t offset = GensOffset(address);
        if (offset >= gens.size()) return std::nullopt;
        return gens[offset];
    };
    const auto zone = at(kCdZone), act = at(kCdAct), time = at(kCdTimeZone),
               good = at(kCdGoodFuture);
    if (!zone || !act || !time || !good || *zone > 6 || *act > 2) return std::nullopt;
    static constexpr char kRounds[] = {'1', '3', '4', '5', '6', '7', '8'};
    const int timeZone = *time & 0x7F;
    char letter;
    if (*act == 2 || timeZone == 2)
        letter = *good ? 'C' : 'D';
    else if (timeZone == 1)
        letter = 'A';
    else if (timeZone == 0)
        letter = 'B';
    else
        return std::nullopt;
    return std::string{'R', kRounds[*zone], static_cast<char>('1' + *act), letter} + "__.MMD";
}

}  // namespace ripper::levelart
