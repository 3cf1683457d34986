#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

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
    const Result<void> written = WriteFileSafely(path, Bytes("new"));
    ASSERT_TRUE(written) << written.error().what;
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

    const std::string missing = folder / "no-such-folder/x.bmp";
    Result<void> written = WriteFileSafely(missing, Bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().file, missing);
    EXPECT_NE(written.error().what.find("No such file or directory"), std::string::npos)
        << written.error().what;
    written = WriteFileSafely(folder.path(), Bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().what, "This is a folder, not a file.");
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"keep.bmp"});
}

TEST(SafeFileWriter, NewFilesGetTheUsualModeAndOldFilesKeepTheirs) {
    TempFolder folder;
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileSafely(folder / "new.bmp", Bytes("x")));
    const std::string old = folder.Write("old.bmp", Bytes("x"));
    ::chmod(old.c_str(), 0640);
    ASSERT_TRUE(WriteFileSafely(old, Bytes("y")));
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
    ASSERT_TRUE(WriteFileSafely(folder / "link.bmp", Bytes("new")));
    EXPECT_EQ(ReadWholeFile(target), Bytes("new"));
    struct stat st;
    ASSERT_EQ(::lstat((folder / "link.bmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(Files, TestsOnPaths) {
    TempFolder folder;
    const std::string file = folder.Write("state.gs0", Bytes("0123456789"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder.path()));
    EXPECT_TRUE(IsFolder(folder.path()));
    EXPECT_TRUE(PathMissing(folder / "missing"));
    EXPECT_FALSE(PathMissing(file));
}

TEST(InputFile, ReadsAtPositionsAndSaysWhereTheFileEnds) {
    TempFolder folder;
    const std::string path = folder.Write("state.gs0", Bytes("0123456789"));
    Result<InputFile> file = InputFile::Open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 10u);
    std::uint8_t four[4];
    ASSERT_TRUE(file->ReadAt(6, four));
    EXPECT_EQ(four[0], '6');
    EXPECT_EQ(four[3], '9');
    const Result<void> past = file->ReadAt(8, four);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error(),
              (Error{path, "This file is 10 bytes long; bytes up to 12 are needed."}));
}

TEST(InputFile, ReadStartReadsAWholeShortFileOrTheFirstBytesOfALongOne) {
    TempFolder folder;
    std::vector<std::uint8_t> big(200000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    const std::string file = folder.Write("big.map", big);
    Result<std::vector<std::uint8_t>> bytes = ReadFileStart(file, 1000000);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, big);
    bytes = ReadFileStart(file, 70001);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::vector<std::uint8_t>(big.begin(), big.begin() + 70001));
    bytes = ReadFileStart(folder.Write("empty.map", {}), 10);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->empty());
}

TEST(InputFile, TakesRegularFilesOnlyAndNeverWaitsOnAPipe) {
    TempFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct Case {
        std::string path;
        const char* what;
    } cases[] = {
        {folder / "missing", "This file does not exist."},
        {folder.path(), "This is a folder, not a file."},
        {fifo,
         "This is not a regular file (it is a device, a pipe or a socket); only regular "
         "files are read."},
        {"/dev/null",
         "This is not a regular file (it is a device, a pipe or a socket); only "
         "regular files are read."},
        {"", "No file name was given."},
    };
    for (const Case& c : cases) {
        const Result<InputFile> file = InputFile::Open(c.path);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error(), (Error{c.path, c.what}));
    }
}

TEST(Files, ProgramFolderHoldsTheRunningProgram) {
    EXPECT_TRUE(FileExists(ProgramFolder() + "/platform_test"));
}

}  // namespace
}  // namespace ripper::platform
