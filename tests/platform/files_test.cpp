#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace ripper::platform {
namespace {

using testing::FolderEntries;
using testing::ReadWholeFile;
using testing::TempFolder;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SafeFileWriter, ReplacesAWholeFileAndCutsItToItsNewLength) {
    TempFolder folder;
    const std::string path = folder.Write("sheet.bmp", Bytes("a much longer old content"));
    std::string error;
    ASSERT_TRUE(WriteFileSafely(path, Bytes("new"), error)) << error;
    EXPECT_EQ(ReadWholeFile(path), Bytes("new"));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"sheet.bmp"});
}

TEST(SafeFileWriter, AFailedOrAbandonedWriteLeavesTheOldFileAndNoLitter) {
    TempFolder folder;
    const std::string path = folder.Write("keep.bmp", Bytes("old"));
    {
        SafeFileWriter writer(path);
        ASSERT_TRUE(writer.Write(Bytes("half")));
        // Destroyed without Commit, as when the writing code gives up part way.
    }
    EXPECT_EQ(ReadWholeFile(path), Bytes("old"));

    std::string error;
    EXPECT_FALSE(WriteFileSafely(folder / "no-such-folder/x.bmp", Bytes("x"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(WriteFileSafely(folder.path(), Bytes("x"), error));
    EXPECT_EQ(error, "it is a folder");
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"keep.bmp"});
}

TEST(SafeFileWriter, NewFilesGetTheUsualModeAndOldFilesKeepTheirs) {
    TempFolder folder;
    const mode_t mask = ::umask(022);
    std::string error;
    ASSERT_TRUE(WriteFileSafely(folder / "new.bmp", Bytes("x"), error));
    const std::string old = folder.Write("old.bmp", Bytes("x"));
    ::chmod(old.c_str(), 0640);
    ASSERT_TRUE(WriteFileSafely(old, Bytes("y"), error));
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat((folder / "new.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeFileWriter, WritingThroughALinkReplacesTheFileItPointsTo) {
    TempFolder folder;
    const std::string target = folder.Write("real.bmp", Bytes("old"));
    ASSERT_EQ(::symlink(target.c_str(), (folder / "link.bmp").c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileSafely(folder / "link.bmp", Bytes("new"), error));
    EXPECT_EQ(ReadWholeFile(target), Bytes("new"));
    struct stat st;
    ASSERT_EQ(::lstat((folder / "link.bmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(Files, TestsAndReads) {
    TempFolder folder;
    const std::string file = folder.Write("state.gs0", Bytes("0123456789"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder.path()));
    EXPECT_TRUE(IsFolder(folder.path()));
    EXPECT_TRUE(PathMissing(folder / "missing"));
    EXPECT_FALSE(PathMissing(file));
    EXPECT_EQ(FileSize(file), 10u);

    std::uint8_t four[4];
    std::string error;
    ASSERT_TRUE(ReadBytesAt(file, 6, four, error));
    EXPECT_EQ(four[0], '6');
    EXPECT_EQ(four[3], '9');
    EXPECT_FALSE(ReadBytesAt(file, 8, four, error));
    EXPECT_EQ(error, "ends before byte 12, which is needed");
    EXPECT_FALSE(ReadBytesAt(folder / "missing", 0, four, error));
    EXPECT_EQ(error, "cannot be opened (No such file or directory)");
}

TEST(Files, ReadFileStartReadsAWholeShortFileOrTheFirstBytesOfALongOne) {
    TempFolder folder;
    std::vector<std::uint8_t> big(200000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    const std::string file = folder.Write("big.map", big);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadFileStart(file, 1000000, bytes, error)) << error;
    EXPECT_EQ(bytes, big);
    ASSERT_TRUE(ReadFileStart(file, 70001, bytes, error)) << error;
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(big.begin(), big.begin() + 70001));
    ASSERT_TRUE(ReadFileStart(folder.Write("empty.map", {}), 10, bytes, error));
    EXPECT_TRUE(bytes.empty());

    EXPECT_FALSE(ReadFileStart(folder / "missing", 10, bytes, error));
    EXPECT_EQ(error, "cannot be opened (No such file or directory)");
    EXPECT_FALSE(ReadFileStart(folder.path(), 10, bytes, error));
    EXPECT_EQ(error, "cannot be read (Is a directory)");
}

TEST(Files, ProgramFolderHoldsTheRunningProgram) {
    EXPECT_TRUE(FileExists(ProgramFolder() + "/platform_test"));
}

}  // namespace
}  // namespace ripper::platform
