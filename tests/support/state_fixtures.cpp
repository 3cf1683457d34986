#include "support/state_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "savestate/inflate.h"

namespace ripper::testing {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<std::uint8_t> FixtureBytes(const std::string& file) {
    std::vector<std::uint8_t> bytes =
        ReadWholeFile(std::string(RIPPER_STATE_FIXTURES) + "/" + file);
    EXPECT_FALSE(bytes.empty()) << file;
    if (!EndsWith(file, ".gz")) return bytes;
    savestate::Inflated inflated =
        savestate::Inflate(bytes, savestate::Wrapping::Gzip, savestate::kMostStateBytes);
    EXPECT_TRUE(inflated.ok()) << file << ": " << inflated.failure;
    return std::move(inflated.bytes).ToVector();
}

std::string FixtureFile(const TempFolder& folder, const std::string& file) {
    const std::string name = EndsWith(file, ".gz") ? file.substr(0, file.size() - 3) : file;
    return folder.Write(name, FixtureBytes(file));
}

savestate::MachineImage TestRomImage() {
    savestate::MachineImage image;
    for (std::uint32_t i = 0; i < savestate::kWorkRamBytes / 2; ++i) {
        const std::uint32_t word = ((i * 0x0206) ^ 0xA5C3) & 0xFFFF;
        image.workRam[2 * i] = static_cast<std::uint8_t>(word >> 8);
        image.workRam[2 * i + 1] = static_cast<std::uint8_t>(word);
    }
    for (std::uint32_t i = 0; i < savestate::kVramBytes / 2; ++i) {
        const std::uint32_t word = (i * 0x0B05 + 0x1357) & 0xFFFF;
        image.vram[2 * i] = static_cast<std::uint8_t>(word >> 8);
        image.vram[2 * i + 1] = static_cast<std::uint8_t>(word);
    }
    for (std::uint32_t i = 0; i < savestate::kCramColors; ++i)
        image.cram[i] = static_cast<std::uint16_t>((i * 0x0123 + 0x0246) & 0x0EEE);
    for (std::uint32_t a = 0; a < savestate::kZ80RamBytes; ++a)
        image.z80Ram[a] = static_cast<std::uint8_t>((a * 7 + (a >> 8) + 0x3C) & 0xFF);
    // The registers the ROM sets (the rest stay 0), and its vertical scroll words.
    savestate::VdpState vdp;
    const std::uint8_t registers[] = {0x04, 0x04, 0x30, 0x3C, 0x07, 0x6C, 0x00, 0x00, 0x00,
                                      0x00, 0xFF, 0x00, 0x81, 0x3F, 0x00, 0x02, 0x01};
    std::ranges::copy(registers, vdp.registers.begin());
    for (std::uint32_t i = 0; i < savestate::kVsramWords; ++i)
        vdp.vsram[i] = static_cast<std::uint16_t>((i * 0x0011 + 0x0100) & 0x07FF);
    image.vdp = vdp;
    return image;
}

}  // namespace ripper::testing
