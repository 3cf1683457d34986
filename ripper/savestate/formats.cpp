#include "savestate/formats.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/color.h"
#include "savestate/byte_reader.h"
#include "savestate/word_ram.h"

namespace ripper::savestate {

namespace {

constexpr std::string_view kBlastEmMagic = "BLSTSZ\x01\x07";
constexpr std::string_view kMednafenMagic = "MDFNSVST";
constexpr std::string_view kGenesisPlusGXMagic = "GENPLUS-GX 1.7.";
constexpr std::string_view kKGen98Magic = "KSS\x01";
constexpr std::string_view kGensMagic = "GST";

ImageRead Failed(std::string failure) { return {std::move(failure), false}; }

// For the formats at fixed places, whose colours come last: what is wrong with bytes too short
// to hold them, or nothing.
std::optional<ImageRead> ShortOfColors(std::span<const std::uint8_t> bytes, std::size_t colors,
                                       std::string_view sizeWords) {
    const std::size_t end = colors + 2 * kCramColors;
    if (bytes.size() >= end) return std::nullopt;
    return Failed(std::string(sizeWords) + " " + std::to_string(bytes.size()) +
                  " bytes long, too short to hold the video RAM and colours, which end at " +
                  std::to_string(end));
}

template <std::size_t N>
void CopyBytes(std::span<const std::uint8_t> from, std::array<std::uint8_t, N>& to) {
    std::copy_n(from.begin(), N, to.begin());
}

// Bytes whose every word has its two bytes the other way round.
template <std::size_t N>
void CopySwapped(std::span<const std::uint8_t> from, std::array<std::uint8_t, N>& to) {
    for (std::size_t i = 0; i + 1 < N; i += 2) {
        to[i] = from[i + 1];
        to[i + 1] = from[i];
    }
}

// 64 colours of two bytes each, read by word(first byte, second byte).
template <typename Decode>
void CopyColors(std::span<const std::uint8_t> from, std::array<std::uint16_t, kCramColors>& to,
                Decode word) {
    for (std::size_t i = 0; i < kCramColors; ++i) to[i] = word(from[2 * i], from[2 * i + 1]);
}

// The 24 registers from their bytes, and the first 40 words of the vertical scroll RAM from
// theirs in the given byte order (some emulators keep 64 words, the rest never shown).
VdpState VdpFrom(std::span<const std::uint8_t> registers, std::span<const std::uint8_t> vsram,
                 bool bigEndian) {
    VdpState vdp;
    std::copy_n(registers.begin(), kVdpRegisters, vdp.registers.begin());
    for (std::size_t i = 0; i < kVsramWords; ++i) {
        const std::uint8_t first = vsram[2 * i], second = vsram[2 * i + 1];
        vdp.vsram[i] =
            static_cast<std::uint16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return vdp;
}

// ---- BlastEm ---------------------------------------------------------------------------------
//
// The magic, then sections to the end of the file: a u16 id, a u32 size (both big-endian) and
// the data. All is big-endian.

constexpr std::uint16_t kBlastEmVdp = 3;
constexpr std::uint16_t kBlastEmMainRam = 10;
constexpr std::uint16_t kBlastEmSoundRam = 11;

// A RAM section: its size in KB, then the bytes.
std::optional<std::span<const std::uint8_t>> BlastEmRam(std::span<const std::uint8_t> data,
                                                        std::size_t bytes) {
    if (data.size() < 1 + bytes || data[0] * 1024u != bytes) return std::nullopt;
    return data.subspan(1, bytes);
}

ImageRead ReadBlastEm(std::span<const std::uint8_t> bytes, MachineImage& image) {
    ByteReader reader(bytes, kBlastEmMagic.size());
    bool ram = false, vdp = false, z80 = false;
    while (reader.left() > 0) {
        const std::size_t at = reader.at();
        const std::uint16_t id = reader.U16BE();
        const std::uint32_t size = reader.U32BE();
        const auto data = reader.Take(size);
        // Made only for what is said: a file may hold a million sections.
        const auto section = [id] { return "section " + std::to_string(id); };
        if (!reader.ok()) return Failed(section() + " runs past the end of the file");
        // Which of two would count is anyone's guess: BlastEm writes each section once.
        const char* twice = id == kBlastEmMainRam    ? (ram ? "main RAM" : nullptr)
                            : id == kBlastEmSoundRam ? (z80 ? "Z80 RAM" : nullptr)
                            : id == kBlastEmVdp      ? (vdp ? "VDP" : nullptr)
                                                     : nullptr;
        if (twice)
            return Failed(std::string("its ") + twice + " (" + section() +
                          ") is given twice, the second time at offset " + std::to_string(at));
        if (id == kBlastEmMainRam) {
            const auto found = BlastEmRam(data, kWorkRamBytes);
            if (!found) return Failed("its main RAM (" + section() + ") is not 64 KB");
            CopyBytes(*found, image.workRam);
            ram = true;
        } else if (id == kBlastEmSoundRam) {
            const auto found = BlastEmRam(data, kZ80RamBytes);
            if (!found) return Failed("its Z80 RAM (" + section() + ") is not 8 KB");
            CopyBytes(*found, image.z80Ram);
            z80 = true;
        } else if (id == kBlastEmVdp) {
            // A version byte, the video RAM's size in KB, the video RAM, the colours, the
            // vertical scroll RAM (64 words from version 2, 40 before), the sprite cache of 80
            // sprites x 4 bytes, the 24 registers.
            constexpr std::size_t kColors = 2 + kVramBytes;
            if (data.size() < kColors + 2 * kCramColors || data[1] != kVramBytes / 1024)
                return Failed("its VDP (" + section() +
                              ") holds no 64 KB of video RAM and colours");
            CopyBytes(data.subspan(2), image.vram);
            CopyColors(data.subspan(kColors), image.cram, [](std::uint8_t hi, std::uint8_t lo) {
                return std::uint16_t(hi << 8 | lo);
            });
            const std::size_t vsram = kColors + 2 * kCramColors;
            const std::size_t registers = vsram + 2 * (data[0] > 1 ? 64 : kVsramWords) + 80 * 4;
            // BlastEm writes the section whole; a shorter one loses only what draws the screen.
            if (data.size() >= registers + kVdpRegisters)
                image.vdp = VdpFrom(data.subspan(registers), data.subspan(vsram), true);
            vdp = true;
        }
    }
    // BlastEm writes the Z80 RAM after the sections read here: a file without it was cut short.
    if (!ram) return Failed("it holds no main RAM (section 10)");
    if (!vdp) return Failed("it holds no VDP (section 3)");
    if (!z80) return Failed("it holds no Z80 RAM (section 11)");
    return {{}, true};
}

// ---- Mednafen --------------------------------------------------------------------------------
//
// A 32-byte header (the magic, a u64 time, a u32 version, a u32 length whose bit 31 marks a
// big-endian host, the preview's u32 width and height), the preview (width x height x 3 bytes),
// then sections: a 32-byte name, a u32 size, and the variables, each a u8 name length, the name,
// a u32 size and the data. All little-endian.

std::string TrimmedName(std::span<const std::uint8_t> field) {
    std::string name(field.begin(), field.end());
    return name.substr(0, name.find('\0'));
}

ImageRead ReadMednafen(std::span<const std::uint8_t> bytes, MachineImage& image) {
    ByteReader reader(bytes, kMednafenMagic.size());
    reader.Skip(8 + 4);
    const std::uint32_t length = reader.U32LE() & 0x7FFFFFFF;
    const std::uint64_t width = reader.U32LE();
    const std::uint64_t height = reader.U32LE();
    if (!reader.ok()) return Failed("its header ends early");
    if (length != bytes.size())
        return Failed("its header says it is " + std::to_string(length) +
                      " bytes long, but it is " + std::to_string(bytes.size()));
    // Each side fits in 32 bits, so the product of the two does in 64.
    const std::uint64_t pixels = width * height;
    if (pixels > reader.left() / 3)
        return Failed("its preview picture (" + std::to_string(width) + " x " +
                      std::to_string(height) + ") runs past the end of the file");
    reader.Skip(static_cast<std::size_t>(pixels * 3));

    // The variables the image takes, the first of each name and size; every other one is passed
    // over as it is read, so that a file of a great many costs no more than its bytes.
    using Found = std::optional<std::span<const std::uint8_t>>;
    Found ram, vram, cram, z80, vsram, registers;
    const auto take = [](Found& found, std::string_view name,
                         std::initializer_list<std::string_view> names,
                         std::span<const std::uint8_t> data, std::size_t size) {
        if (!found && data.size() == size &&
            std::find(names.begin(), names.end(), name) != names.end())
            found = data;
    };
    while (reader.left() > 0) {
        const std::string section = TrimmedName(reader.Take(32));
        const std::uint32_t size = reader.U32LE();
        const auto contents = reader.Take(size);
        if (!reader.ok())
            return Failed("its section " + (section.empty() ? "header" : section) +
                          " runs past the end of the file");
        const bool main = section == "MAIN", video = section == "VDP";
        ByteReader inner(contents);
        while (inner.left() > 0) {
            const auto nameBytes = inner.Take(inner.U8());
            const std::uint32_t length = inner.U32LE();
            const auto data = inner.Take(length);
            if (!inner.ok())
                return Failed("a variable of its section " + section +
                              " runs past the end of the section");
            const std::string_view name(reinterpret_cast<const char*>(nameBytes.data()),
                                        nameBytes.size());
            if (main) {
                take(ram, name, {"work_ram", "WorkRAM"}, data, kWorkRamBytes);
                take(z80, name, {"zram", "z80_ram", "Z80RAM"}, data, kZ80RamBytes);
            } else if (video) {
                take(vram, name, {"vram", "VRAM"}, data, kVramBytes);
                take(cram, name, {"cram", "CRAM"}, data, 2 * kCramColors);
                // 64 words and 32 bytes, of which the VDP has 40 and 24.
                take(vsram, name, {"vsram", "VSRAM"}, data, 2 * 64);
                take(registers, name, {"reg"}, data, 32);
            }
        }
    }
    if (!ram) return Failed("it holds no work RAM (MAIN, work_ram, 64 KB)");
    if (!vram) return Failed("it holds no video RAM (VDP, vram, 64 KB)");
    if (!cram) return Failed("it holds no colours (VDP, cram, 128 bytes)");
    CopyBytes(*ram, image.workRam);
    CopySwapped(*vram, image.vram);
    CopyColors(*cram, image.cram, [](std::uint8_t lo, std::uint8_t hi) {
        return color::WordFromRgb333(static_cast<std::uint16_t>(hi << 8 | lo));
    });
    if (z80) CopyBytes(*z80, image.z80Ram);
    if (vsram && registers) image.vdp = VdpFrom(*registers, *vsram, false);
    return {{}, z80.has_value()};
}

// ---- Genesis Plus GX -------------------------------------------------------------------------
//
// The core's own state, at fixed places for the 1.7 versions: the version string, the work RAM
// and the Z80 RAM, ..., the video RAM and the colours. A little-endian build (every PC) keeps the
// RAM and video RAM with the bytes of each word swapped, and the colours as u16 in its own order.

constexpr std::size_t kGpgxWorkRam = 0x10;
constexpr std::size_t kGpgxZ80Ram = 0x10010;
constexpr std::size_t kGpgxVram = 0x12425;
constexpr std::size_t kGpgxCram = 0x22425;
// 64 words of vertical scroll RAM in the build's order, then 32 bytes of registers.
constexpr std::size_t kGpgxVsram = 0x224A5;
constexpr std::size_t kGpgxRegisters = 0x22525;

ImageRead ReadGenesisPlusGX(std::span<const std::uint8_t> bytes, MachineImage& image,
                            std::string_view sizeWords) {
    if (auto failed = ShortOfColors(bytes, kGpgxCram, sizeWords)) return *failed;
    CopySwapped(bytes.subspan(kGpgxWorkRam), image.workRam);
    CopyBytes(bytes.subspan(kGpgxZ80Ram), image.z80Ram);
    CopySwapped(bytes.subspan(kGpgxVram), image.vram);
    image.wordRam = GenesisPlusGXWordRam(bytes, kGpgxCram + 2 * kCramColors);
    CopyColors(bytes.subspan(kGpgxCram), image.cram, [](std::uint8_t lo, std::uint8_t hi) {
        return color::WordFromBgr333(static_cast<std::uint16_t>(hi << 8 | lo));
    });
    // A state cut after the colours is read all the same (a container says it was cut); what
    // it lost of the VDP's registers, it has none of.
    if (bytes.size() >= kGpgxRegisters + kVdpRegisters)
        image.vdp = VdpFrom(bytes.subspan(kGpgxRegisters), bytes.subspan(kGpgxVsram), false);
    return {{}, true};
}

// ---- KGen98 ----------------------------------------------------------------------------------

constexpr std::size_t kKGenWorkRam = 0x2098;
constexpr std::size_t kKGenVram = 0x12098;
constexpr std::size_t kKGenCram = 0x22098;
// As the format's public description gives them (no emulator here writes it): the vertical
// scroll RAM high byte first, the registers a byte each.
constexpr std::size_t kKGenVsram = 0x22298;
constexpr std::size_t kKGenRegisters = 0x223AE;

ImageRead ReadKGen98(std::span<const std::uint8_t> bytes, MachineImage& image,
                     std::string_view sizeWords) {
    if (auto failed = ShortOfColors(bytes, kKGenCram, sizeWords)) return *failed;
    CopyBytes(bytes.subspan(kKGenWorkRam), image.workRam);
    CopyBytes(bytes.subspan(kKGenVram), image.vram);
    CopyColors(bytes.subspan(kKGenCram), image.cram,
               [](std::uint8_t hi, std::uint8_t lo) { return std::uint16_t(hi << 8 | lo); });
    if (bytes.size() >= kKGenRegisters + kVdpRegisters)
        image.vdp = VdpFrom(bytes.subspan(kKGenRegisters), bytes.subspan(kKGenVsram), true);
    return {{}, false};
}

}  // namespace

Format FormatOf(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, kGensMagic)) return Format::Gens;
    if (StartsWith(bytes, kBlastEmMagic)) return Format::BlastEm;
    if (StartsWith(bytes, kMednafenMagic)) return Format::Mednafen;
    if (StartsWith(bytes, kGenesisPlusGXMagic)) return Format::GenesisPlusGX;
    if (StartsWith(bytes, kKGen98Magic)) return Format::KGen98;
    return Format::Unknown;
}

ImageRead ReadMachineImage(Format format, std::span<const std::uint8_t> bytes, MachineImage& image,
                           std::string_view sizeWords) {
    switch (format) {
        case Format::BlastEm:
            return ReadBlastEm(bytes, image);
        case Format::Mednafen:
            return ReadMednafen(bytes, image);
        case Format::GenesisPlusGX:
        case Format::RetroArch:
            return ReadGenesisPlusGX(bytes, image, sizeWords);
        case Format::KGen98:
            return ReadKGen98(bytes, image, sizeWords);
        case Format::Gens:
        case Format::Unknown:
            break;
    }
    return Failed("it is read as it stands");
}

}  // namespace ripper::savestate
