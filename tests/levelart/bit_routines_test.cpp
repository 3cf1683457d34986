/*
 * Checks the shift routines two ways. A ShiftRoutines built with no name must bind the Vexbit
 * shared library found by its platform file name. One given a name that cannot be found must fall
 * back to built-in shifts that agree with the library for every count from 0 to 255, and it must
 * report that fallback exactly once. The free functions are pinned to known values: counts wrap
 * mod 32, and right shifts are logical.
 */
#include "levelart/bit_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/library.h"

namespace ripper::levelart {
namespace {

TEST(ShiftRoutines, BindsVexbitByNameFromTheProgramFolder) {
    ShiftRoutines routines;
    EXPECT_TRUE(routines.UsesLibrary());
    const std::string path = routines.LibraryPath();
    EXPECT_EQ(path.substr(path.find_last_of("/\\") + 1), platform::SharedLibraryFileName("Vexbit"));
    EXPECT_FALSE(routines.TakeFallbackNotice());
}

TEST(ShiftRoutines, WithoutTheLibraryTheBuiltInShiftsGiveTheSameResultsAndSaySoOnce) {
    ShiftRoutines library;
    ShiftRoutines builtIn("NoSuchVexbitLibrary");
    // The values cover zero, both signs, both extremes and mixed bits, so any difference between
    // arithmetic and logical shifting, or in how counts of 32 and over wrap, shows up.
    const std::int32_t values[] = {0, 1, -1, 3, 0xB4, INT32_MIN, INT32_MAX, 0x12345678};
    for (std::int32_t value : values) {
        for (int count = 0; count < 256; ++count) {
            const auto c = static_cast<std::uint8_t>(count);
            ASSERT_EQ(builtIn.ShiftLeft(value, c), library.ShiftLeft(value, c));
            ASSERT_EQ(builtIn.ShiftRight(value, c), library.ShiftRight(value, c));
        }
    }
    EXPECT_TRUE(library.UsesLibrary());
    EXPECT_FALSE(builtIn.UsesLibrary());
    EXPECT_FALSE(library.TakeFallbackNotice());
    const std::optional<std::string> notice = builtIn.TakeFallbackNotice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("NoSuchVexbitLibrary"), std::string::npos) << *notice;
    // The notice is taken rather than read, so a second call after the first gets nothing.
    EXPECT_FALSE(builtIn.TakeFallbackNotice());
}

TEST(BitRoutines, KnownValues) {
    // ExpandNibble repeats a nibble in both halves of a byte: 1 gives 0x11 (17), and 15 gives
    // 0xFF.
    EXPECT_EQ(ExpandNibble(15), 255);
    EXPECT_EQ(ExpandNibble(1), 17);
    EXPECT_EQ(ExpandNibble(0), 0);
    EXPECT_EQ(ShiftRight(0xB4, 7), 1);
    EXPECT_EQ(ShiftLeft(3, 8), 768);
    EXPECT_EQ(ShiftLeft(1, 40), 256);   // 40 mod 32
    EXPECT_EQ(ShiftRight(-1, 28), 15);  // logical
    EXPECT_EQ(ShiftLeft(1, 31), INT32_MIN);
}

}  // namespace
}  // namespace ripper::levelart
