// What the window keeps between runs, in a configuration folder of the test's own.
#include "forms/settings.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/config_folder.h"

namespace ripper::forms {
namespace {

using testing::ReadWholeFile;
using testing::ScopedConfigFolder;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Settings, AreKeptByNameInTheUsersConfigurationFolder) {
    const ScopedConfigFolder config;
#if defined(_WIN32)
    EXPECT_EQ(SettingsFile(), config.path() + "\\Kestova Ripper\\settings.ini");
#else
    EXPECT_EQ(SettingsFile(), config.path() + "/kestova-ripper/settings.ini");
#endif
    EXPECT_EQ(GetSetting("DiscImage"), "");
    SaveSetting("DiscImage", "/discs/Sönic CD.cue");
    SaveSetting("Rom", "C:\\roms\\s1.bin");
    SaveSetting("Rom", "/roms/s1 two-eight.bin");  // replaces, and keeps the other
    EXPECT_EQ(GetSetting("DiscImage"), "/discs/Sönic CD.cue");
    EXPECT_EQ(GetSetting("Rom"), "/roms/s1 two-eight.bin");
    const std::vector<std::uint8_t> file = ReadWholeFile(SettingsFile());
    EXPECT_EQ(std::string(file.begin(), file.end()),
              "# Kept by the Kestova Ripping Tool between runs.\n"
              "DiscImage=/discs/Sönic CD.cue\nRom=/roms/s1 two-eight.bin\n");

    // A text with a line break keeps its first line; a name that is not letters and digits is
    // not kept, so that nothing written can make another setting.
    SaveSetting("Rom", "/roms/a.bin\nDiscImage=/elsewhere.iso");
    SaveSetting("Dis=c", "x");
    EXPECT_EQ(GetSetting("Rom"), "/roms/a.bin");
    EXPECT_EQ(GetSetting("DiscImage"), "/discs/Sönic CD.cue");
}

TEST(Settings, AFileOfOtherLinesOrNoneToBeMadeLosesNothingAndStopsNothing) {
    const ScopedConfigFolder config;
    SaveSetting("Rom", "first");  // makes the folder
    // Written by hand: Windows line ends, comments, lines without a name, an empty value.
    ASSERT_TRUE(platform::WriteFileSafely(
        SettingsFile(),
        Bytes("# mine\r\nRom=/roms/s2.bin\r\n=nameless\r\njunk\r\nDiscImage=\r\nOther=a=b\r\n")));
    EXPECT_EQ(GetSetting("Rom"), "/roms/s2.bin");
    EXPECT_EQ(GetSetting("DiscImage"), "");
    EXPECT_EQ(GetSetting("Other"), "a=b");
    SaveSetting("DiscImage", "/d.iso");
    EXPECT_EQ(GetSetting("Other"), "a=b");
    EXPECT_EQ(GetSetting("Rom"), "/roms/s2.bin");

    // A configuration folder that is a file: nothing is kept, and nothing fails.
    const ScopedConfigFolder blocked;
    testing::TempFolder holder;
    testing::UseConfigFolder(holder.Write("not-a-folder", Bytes("x")));
    SaveSetting("Rom", "/roms/s3.bin");
    EXPECT_EQ(GetSetting("Rom"), "");
}

}  // namespace
}  // namespace ripper::forms
