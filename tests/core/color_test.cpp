// The colour header's conversions, each over every colour the console can show and back: the
// expected forms are worked out here by plain arithmetic, not by the header's shifts and masks.
#include "core/color.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace ripper::color {
namespace {

// The 512 colours of the console's 9-bit colour RAM: three bits of red, green and blue each.
TEST(Color, EveryConsoleColourInEveryForm) {
    for (unsigned r = 0; r < 8; ++r)
        for (unsigned g = 0; g < 8; ++g)
            for (unsigned b = 0; b < 8; ++b) {
                SCOPED_TRACE(::testing::Message() << r << g << b);
                // The colour RAM's word 0000BBB0GGG0RRR0, from either packed form emulators keep.
                const unsigned word = b * 512 + g * 32 + r * 2;
                EXPECT_EQ(WordFromBgr333(static_cast<std::uint16_t>(b * 64 + g * 8 + r)), word);
                EXPECT_EQ(WordFromRgb333(static_cast<std::uint16_t>(r * 64 + g * 8 + b)), word);

                // Read as a palette word, each nibble (twice the component) times 17, and back.
                const Rgb rgb{static_cast<std::uint8_t>(34 * r), static_cast<std::uint8_t>(34 * g),
                              static_cast<std::uint8_t>(34 * b)};
                EXPECT_EQ(FromPaletteWord(static_cast<std::int32_t>(word / 256),
                                          static_cast<std::int32_t>(word % 256)),
                          rgb);
                EXPECT_EQ(ToPaletteWord(rgb), word);

                // The 5-5-5 word holds each intensity to a multiple of 8.
                const unsigned r5 = 34 * r / 8, g5 = 34 * g / 8, b5 = 34 * b / 8;
                EXPECT_EQ(ToRgb555(rgb), r5 * 1024 + g5 * 32 + b5);
                EXPECT_EQ(FromRgb555(ToRgb555(rgb)),
                          (Rgb{static_cast<std::uint8_t>(8 * r5), static_cast<std::uint8_t>(8 * g5),
                               static_cast<std::uint8_t>(8 * b5)}));

                std::array<std::uint8_t, 3> bytes{};
                StoreBgr(bytes.data(), rgb);
                EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{rgb.B, rgb.G, rgb.R}));
                EXPECT_EQ(LoadBgr(bytes.data()), rgb);

                const std::uint32_t colorRef = rgb.R + 256u * rgb.G + 65536u * rgb.B;
                EXPECT_EQ(ToColorRef(rgb), colorRef);
                EXPECT_EQ(FromColorRef(colorRef), rgb);
                const std::uint32_t rgb32 = rgb.R * 65536u + rgb.G * 256u + rgb.B;
                EXPECT_EQ(ToRgb32(rgb), rgb32);
                EXPECT_EQ(FromRgb32(rgb32), rgb);
                EXPECT_EQ(ToArgb32(rgb), 0xFF000000u + rgb32);
                EXPECT_EQ(ToArgb32(rgb, 0x80), 0x80000000u + rgb32);

                // The top byte of a packed form is no part of the colour.
                EXPECT_EQ(FromColorRef(0xAB000000u + colorRef), rgb);
                EXPECT_EQ(FromRgb32(0xAB000000u + rgb32), rgb);
            }
}

// What only other intensities show: the colour command stores any, and the 5-5-5 word drops the
// three low bits of each; a palette word's top nibble is ignored and its odd nibbles are kept.
TEST(Color, IntensitiesTheConsoleCannotShow) {
    for (unsigned v = 0; v < 256; ++v) {
        const auto i = static_cast<std::uint8_t>(v), cut = static_cast<std::uint8_t>(v / 8 * 8);
        EXPECT_EQ(FromRgb555(ToRgb555({i, 0, 0})), (Rgb{cut, 0, 0})) << v;
        EXPECT_EQ(FromRgb555(ToRgb555({0, i, 0})), (Rgb{0, cut, 0})) << v;
        EXPECT_EQ(FromRgb555(ToRgb555({0, 0, i})), (Rgb{0, 0, cut})) << v;
        EXPECT_EQ(ToRgb555({i, i, i}) / 32768, 0u) << v;
    }
    EXPECT_EQ(FromPaletteWord(0xFF, 0xFF), (Rgb{255, 255, 255}));
    EXPECT_EQ(FromPaletteWord(0xF0, 0x00), (Rgb{0, 0, 0}));
    EXPECT_EQ(FromPaletteWord(0x01, 0x23), (Rgb{3 * 17, 2 * 17, 1 * 17}));
}

// The palette word and the packed colour are unpacked with the shifts they are given, so that
// the load and the colour command make theirs through the program's bit routines.
TEST(Color, ConversionsShiftWithTheShiftsTheyAreGiven) {
    struct Counting {
        mutable int right = 0;
        mutable int expand = 0;
        std::int32_t ShiftRight(std::int32_t value, std::uint8_t count) const {
            ++right;
            return BuiltInShifts::ShiftRight(value, count);
        }
        std::int32_t ExpandNibble(std::int32_t value) const {
            ++expand;
            return BuiltInShifts::ExpandNibble(value);
        }
    } shifts;
    EXPECT_EQ(FromPaletteWord(0x0A, 0xBC, shifts), (Rgb{0xC * 17, 0xB * 17, 0xA * 17}));
    EXPECT_EQ(shifts.right, 1);
    EXPECT_EQ(shifts.expand, 3);
    EXPECT_EQ(FromColorRef(0x00336699, shifts), (Rgb{0x99, 0x66, 0x33}));
    EXPECT_EQ(shifts.right, 3);
}

}  // namespace
}  // namespace ripper::color
