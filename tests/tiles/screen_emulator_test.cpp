// The screen drawn from a state that a real emulator saved, as the screen command writes it
// (screen.png), against the screenshot that same emulator took of that screen
// (tests/savestate/screen_fixtures, whose README says how they were made and why each emulator's
// picture looks as it does).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "savestate/inflate.h"
#include "savestate/machine_image.h"
#include "savestate/state_file.h"
#include "support/memory_sink.h"
#include "support/png_image.h"
#include "support/temp_folder.h"
#include "tiles/screen.h"

namespace ripper::tiles {
namespace {

// The 8-bit value an emulator shows for each step of the console's brightness scale: a 3-bit
// channel value c is step c in shadow, 2c at normal brightness and c + highlightFrom in highlight
// (c + 7 on the console; Mednafen shows highlight one step brighter).
using Steps = std::array<std::uint8_t, 16>;

struct Emulator {
    const char* name;
    Steps red, green, blue;
    std::uint32_t highlightFrom;
    // The screenshot's border: the columns left of the screen and the lines above it.
    std::uint32_t left, top;
    // The screenshot holds every lineStep-th line of the emulator's frame (border included).
    std::uint32_t lineStep;
};

// Genesis Plus GX hands out RGB565; the host that saved its frame widened each channel by
// repeating its top bits.
constexpr Steps GenesisPlusSteps(int bits) {
    Steps steps{};
    for (int step = 0; step < 16; ++step) {
        const int value = bits == 5 ? (step << 1) | (step >> 3) : (step << 2) | (step >> 2);
        steps[step] = static_cast<std::uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
    }
    return steps;
}

constexpr Steps MednafenSteps() {
    Steps steps{};
    for (int step = 0; step < 16; ++step) steps[step] = static_cast<std::uint8_t>(step * 17);
    return steps;
}

// BlastEm's own table of the 15 steps, not evenly spaced; the 16th is never reached.
constexpr Steps kBlastEmSteps = {0,   27,  49,  71,  87,  103, 119, 130,
                                 146, 157, 174, 190, 206, 228, 255, 255};

const Emulator kGenesisPlus = {
    "Genesis Plus GX", GenesisPlusSteps(5), GenesisPlusSteps(6), GenesisPlusSteps(5), 7, 0, 0, 1};
const Emulator kMednafen = {"Mednafen", MednafenSteps(), MednafenSteps(), MednafenSteps(), 8, 0, 0,
                            1};
// BlastEm 0.6.3's screenshot holds its border and every other line of its frame (row r is line
// 2r - 11 of the screen): only the odd lines of the screen can be compared.
const Emulator kBlastEm = {"BlastEm", kBlastEmSteps, kBlastEmSteps, kBlastEmSteps, 7, 13, 11, 2};

struct ScreenFixture {
    const char* state;  // ".gz" ones are gzip'ed for size only
    const char* screenshot;
    const Emulator* emulator;
    // In H40 with per-two-cell vertical scroll, a horizontal scroll that is not a multiple of 16
    // shows part of a column left of the first one, which no scroll word belongs to. The screen
    // scrolls it by the last column's two words ANDed together, as Genesis Plus GX does after a
    // real console; Mednafen does not scroll it, BlastEm scrolls it by plane B's last word. For
    // those two the pixels left of x = 16 are not compared.
    bool ownLeftColumn;

    friend void PrintTo(const ScreenFixture& fixture, std::ostream* out) { *out << fixture.state; }
};

const ScreenFixture kScreens[] = {
    {"genplus-h40.gpgx.gz", "genplus-h40.png", &kGenesisPlus, false},
    {"genplus-h32.gpgx.gz", "genplus-h32.png", &kGenesisPlus, false},
    {"retroarch-h40.state", "retroarch-h40.png", &kGenesisPlus, false},
    {"retroarch-h32.state", "retroarch-h32.png", &kGenesisPlus, false},
    {"mednafen-h40.mc0", "mednafen-h40.png", &kMednafen, true},
    {"mednafen-h32.mc0", "mednafen-h32.png", &kMednafen, false},
    {"blastem-h40.state.gz", "blastem-h40.png", &kBlastEm, true},
    {"blastem-h32.state.gz", "blastem-h32.png", &kBlastEm, false},
};

std::vector<std::uint8_t> FixtureBytes(const std::string& file) {
    std::vector<std::uint8_t> bytes =
        testing::ReadWholeFile(std::string(RIPPER_SCREEN_FIXTURES) + "/" + file);
    if (file.size() < 3 || file.compare(file.size() - 3, 3, ".gz") != 0) return bytes;
    savestate::Inflated inflated =
        savestate::Inflate(bytes, savestate::Wrapping::Gzip, savestate::kMostStateBytes);
    EXPECT_TRUE(inflated.ok()) << file << ": " << inflated.failure;
    return std::move(inflated.bytes).ToVector();
}

std::array<std::uint8_t, 3> Shown(const Emulator& emulator, std::uint16_t color, Light light) {
    std::array<std::uint8_t, 3> rgb{};
    const Steps* channels[3] = {&emulator.red, &emulator.green, &emulator.blue};
    for (int channel = 0; channel < 3; ++channel) {
        const std::uint32_t c = (color >> (4 * channel + 1)) & 7;
        const std::uint32_t step = light == Light::Shadow   ? c
                                   : light == Light::Normal ? 2 * c
                                                            : c + emulator.highlightFrom;
        rgb[channel] = (*channels[channel])[step];
    }
    return rgb;
}

const char* LightName(Light light) {
    return light == Light::Shadow ? "shadow" : light == Light::Normal ? "normal" : "highlight";
}

class ScreenAgainstEmulator : public ::testing::TestWithParam<ScreenFixture> {};

TEST_P(ScreenAgainstEmulator, ScreenPngAsTheEmulatorShowedIt) {
    const ScreenFixture& fixture = GetParam();
    const Emulator& emulator = *fixture.emulator;
    Result<savestate::StateImage> state = savestate::DecodeStateFile(
        FixtureBytes(fixture.state), savestate::kGensBytes, fixture.state);
    ASSERT_TRUE(state.ok()) << state.error().what;
    Result<ScreenFrame> frame = DrawScreen(*state);
    ASSERT_TRUE(frame.ok()) << frame.error().what;
    const bool h40 = std::string(fixture.state).find("h40") != std::string::npos;
    ASSERT_EQ(frame->width, h40 ? 320u : 256u);
    ASSERT_EQ(frame->height, 224u);
    // screen.png: a pixel's index is its colour's place in colour RAM, plus 64 in shadow and 128
    // in highlight.
    const std::array<std::uint16_t, 64> cram = savestate::GensCram(state->gens);
    testing::MemorySink file;
    ASSERT_TRUE(WriteScreenPng(*frame, cram, file).ok());
    const testing::PngImage png = testing::ReadPng(file.bytes);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, frame->width);
    ASSERT_EQ(png.height, frame->height);

    const testing::RgbaImage shot = testing::ReadPngRgba(FixtureBytes(fixture.screenshot));
    ASSERT_TRUE(shot.ok) << fixture.screenshot;
    ASSERT_GE(shot.width, emulator.left + frame->width);
    ASSERT_GE(shot.height * emulator.lineStep, emulator.top + frame->height);

    std::size_t compared = 0, differing = 0;
    std::ostringstream first;
    for (std::uint32_t y = 0; y < frame->height; ++y) {
        const std::uint32_t line = emulator.top + y;
        if (line % emulator.lineStep != 0) continue;
        const std::uint32_t row = line / emulator.lineStep;
        for (std::uint32_t x = fixture.ownLeftColumn ? 16 : 0; x < frame->width; ++x) {
            const std::uint8_t index = png.At(x, y);
            const std::uint16_t color = cram[index & 63];
            const Light light = index < 64    ? Light::Normal
                                : index < 128 ? Light::Shadow
                                              : Light::Highlight;
            const std::array<std::uint8_t, 3> expected = Shown(emulator, color, light);
            const std::uint8_t* shown =
                &shot.rgba[(std::size_t{row} * shot.width + emulator.left + x) * 4];
            ++compared;
            if (shown[0] == expected[0] && shown[1] == expected[1] && shown[2] == expected[2])
                continue;
            if (++differing <= 8)
                first << " (" << x << ", " << y << "): colour " << std::hex << color << std::dec
                      << " " << LightName(light) << " should show " << int{expected[0]} << ","
                      << int{expected[1]} << "," << int{expected[2]} << ", shown " << int{shown[0]}
                      << "," << int{shown[1]} << "," << int{shown[2]} << ";";
        }
    }
    EXPECT_GT(compared, std::size_t{frame->width - 16} * frame->height / emulator.lineStep / 2);
    EXPECT_EQ(differing, 0u) << emulator.name << ", " << fixture.state << ", of " << compared
                             << " pixels:" << first.str();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScreenAgainstEmulator, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenFixture>& info) {
                             std::string name = info.param.state;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace ripper::tiles
