#include "platform/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/special_files.h"
#include "support/temp_folder.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/text.h"
#else
#include <sys/stat.h>
#endif

namespace ripper::platform {
namespace {

using testing::FolderEntries;
using testing::NullDevice;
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

#if !defined(_WIN32)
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
#endif

#if defined(_WIN32)
DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesW(win32::Widen(path).c_str());
}

TEST(SafeFileWriter, ReadOnlyTargetsAreRefusedAndOldFilesKeepTheirAttributes) {
    TempFolder folder;
    const std::string locked = folder.Write("locked.bmp", Bytes("old"));
    ASSERT_TRUE(::SetFileAttributesW(win32::Widen(locked).c_str(), FILE_ATTRIBUTE_READONLY));
    const Result<void> refused = WriteFileSafely(locked, Bytes("new"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(
        refused.error(),
        (Error{locked, "This file is read-only. An earlier file of this name is left as it was."}));
    EXPECT_EQ(ReadWholeFile(locked), Bytes("old"));
    ::SetFileAttributesW(win32::Widen(locked).c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::string hidden = folder.Write("hidden.bmp", Bytes("old"));
    ASSERT_TRUE(::SetFileAttributesW(win32::Widen(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteFileSafely(hidden, Bytes("new"), Durability::Synced));
    EXPECT_EQ(ReadWholeFile(hidden), Bytes("new"));
    EXPECT_NE(AttributesOf(hidden) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"hidden.bmp", "locked.bmp"}));
}

TEST(SafeFileWriter, DevicesAreWrittenInPlace) {
    ASSERT_TRUE(WriteFileSafely(NullDevice(), Bytes("into the void")));
}

// Set in the copy of the test program that the next test starts: the folder it writes in.
constexpr const wchar_t* kKilledWriterFolder = L"RIPPER_KILLED_WRITER_FOLDER";

// The temporary file is marked for deletion while it is written, so that a program killed part
// way through a save leaves nothing behind: the test program starts a copy of itself that writes
// half a file and is then killed.
TEST(SafeFileWriter, AKilledProgramLeavesNoTemporaryFile) {
    wchar_t given[MAX_PATH + 1];
    if (::GetEnvironmentVariableW(kKilledWriterFolder, given, MAX_PATH + 1) > 0) {
        SafeFileWriter writer(win32::Narrow(given) + "/sheet.bmp");
        writer.Write(Bytes("half"));
        ::TerminateProcess(::GetCurrentProcess(), 9);
    }
    TempFolder folder;
    wchar_t program[MAX_PATH + 1];
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH + 1), 0u);
    std::wstring line = std::wstring(L"\"") + program +
                        L"\" --gtest_filter=SafeFileWriter.AKilledProgramLeavesNoTemporaryFile";
    ASSERT_TRUE(
        ::SetEnvironmentVariableW(kKilledWriterFolder, win32::Widen(folder.path()).c_str()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &process);
    ::SetEnvironmentVariableW(kKilledWriterFolder, nullptr);
    ASSERT_TRUE(started);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(status, 9u);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{});
}
#endif

// Names are UTF-8 on every platform.
TEST(Files, NamesAreUtf8) {
    TempFolder folder;
    const std::string name = "Gr\u00fc\u00dfe-\u65e5.bmp";
    const std::string path = folder / name;
    ASSERT_TRUE(WriteFileSafely(path, Bytes("abc")));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{name});
    const Result<std::vector<std::uint8_t>> bytes = ReadFileStart(path, 100);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, Bytes("abc"));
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
    const testing::Pipe pipe(folder);
    const std::string fifo = pipe.path();
    const struct Case {
        std::string path;
        const char* what;
    } cases[] = {
        {folder / "missing", "This file does not exist."},
        {folder.path(), "This is a folder, not a file."},
        {fifo,
         "This is not a regular file (it is a device, a pipe or a socket); only regular "
         "files are read."},
        {NullDevice(),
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
#if defined(_WIN32)
    EXPECT_TRUE(FileExists(ProgramFolder() + "\\platform_test.exe"));
#else
    EXPECT_TRUE(FileExists(ProgramFolder() + "/platform_test"));
#endif
}

}  // namespace
}  // namespace ripper::platform
