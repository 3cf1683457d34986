#include <gtest/gtest.h>

#include <string>

#include "levelart/bit_routines.h"
#include "platform/library.h"
#include "platform/scripted_dialogs.h"

namespace ripper::levelart {
namespace {

TEST(ShiftRoutines, BindsVexbitByNameFromTheProgramFolder) {
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope(dialogs);
    ShiftRoutines routines;
    EXPECT_TRUE(routines.UsesLibrary());
    const std::string path = routines.LibraryPath();
    EXPECT_EQ(path.substr(path.find_last_of("/\\") + 1), platform::SharedLibraryFileName("Vexbit"));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ShiftRoutines, WithoutTheLibraryTheBuiltInShiftsGiveTheSameResultsAndSaySoOnce) {
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope(dialogs);
    ShiftRoutines library;
    ShiftRoutines builtIn("NoSuchVexbitLibrary");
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
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Information");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Information);
    EXPECT_NE(dialogs.shown[0].text.find("NoSuchVexbitLibrary"), std::string::npos);
}

TEST(BitRoutines, KnownValues) {
    EXPECT_EQ(ExpandNibble(15), 255);
    EXPECT_EQ(ExpandNibble(1), 17);
    EXPECT_EQ(ExpandNibble(0), 0);
    EXPECT_EQ(ShiftRight(0xB4, 7), 1);
    EXPECT_EQ(ShiftLeft(3, 8), 768);
    EXPECT_EQ(ShiftLeft(1, 40), 256);  // 40 mod 32
    EXPECT_EQ(ShiftRight(-1, 28), 15);  // logical
    EXPECT_EQ(ShiftLeft(1, 31), INT32_MIN);
}

}  // namespace
}  // namespace ripper::levelart
