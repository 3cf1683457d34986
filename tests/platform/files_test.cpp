/*
 * Tests the file layer: WriteFileSafely and SafeFileWriter, which write bytes to a temporary file
 * that takes the target's place only on Commit, then InputFile, ReadFileStart and the path tests.
 * On POSIX, saves that need another user, a file-size limit or a signal run in a forked child,
 * through RunInChild or a fork with a pair of pipes, so the test program keeps its own limits,
 * identity and signal handlers; the child reports each outcome as a line of text.
 * SafeFileWriterTemporary runs the same saves with nameless and named temporary files, switched by
 * detail::UseNamedTemporaryFilesOnly, which TearDown always sets back to false so later tests see
 * the default. Most tests check both the target's bytes and that the folder holds no leftover
 * temporary name.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/special_files.h"
#include "support/temp_folder.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/text.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ripper::platform {
namespace {

using testing::FolderEntries;
using testing::NullDevice;
using testing::ReadWholeFile;
using testing::RemoveFile;
using testing::TempFolder;

// Each char of text becomes one byte, so contents can be written and compared with ReadWholeFile
// without a cast at each call.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

#if !defined(_WIN32)
// The user and group id that WorkAsNobodyIfSuperuser switches to and that
// OwnerAndGroupAreKeptWherePermitted gives a file to.
constexpr uid_t kNobody = 65534;

// What a forked child wrote to its pipe (one line per result) and how it ended.
struct ChildRun {
    // The raw wait status from waitpid, read through Exited; -1 when the pipe could not be made,
    // with lines left empty.
    int status = 0;
    // The child's text split at each newline, without the newline itself.
    std::vector<std::string> lines;
};

// Runs body in a forked child, which ends with status 0 when body returns. Saves that must not
// touch the test program (file-size limits, another user, signals) run there.
ChildRun RunInChild(const std::function<void(int out)>& body) {
    // out[0] is the parent's read end and out[1] the child's write end; O_CLOEXEC keeps the write
    // end out of any program the child might start.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {-1, {}};
    const pid_t child = ::fork();
    // In the child, the read end is closed so it holds only a writer; _exit skips atexit handlers
    // and the test framework's teardown copied from the parent, so status 0 means body returned.
    if (child == 0) {
        ::close(out[0]);
        body(out[1]);
        ::_exit(0);
    }
    ::close(out[1]);
    // The parent closed its own write end just above; without that, read would never see end of
    // file and the loop would wait forever.
    std::string text;
    char buffer[4096];
    // EINTR is retried; 0 (the child's end closed) or any other error ends the reading.
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // waitpid comes after the pipe is drained, so a child that writes more than the pipe holds is
    // never left blocked while the parent waits for it.
    ChildRun run;
    ::waitpid(child, &run.status, 0);
    // "saved\nx\n" gives {"saved", "x"}: the final newline adds no empty line because start then
    // equals the size; a last line without a newline is kept whole, since find returns npos and
    // substr takes the rest.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        run.lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return run;
}

// The newline lets RunInChild's split give exactly one line per call; the byte count written is
// not used.
void Send(int out, const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(out, text.data(), text.size());
}

// "saved" or the error's text: what a child reports of one save.
std::string Outcome(const Result<void>& saved) { return saved ? "saved" : saved.error().what; }

// The file an error names; empty for a save that went through.
std::string ErrorFile(const Result<void>& saved) { return saved ? "" : saved.error().file; }

// True only for a normal exit with status 0; a child ended by a signal or by _exit(3) or _exit(4)
// fails it.
bool Exited(const ChildRun& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

// The superuser passes every permission test; the child then works as nobody, for whom a
// folder's modes hold.
bool WorkAsNobodyIfSuperuser() {
    // Groups go first, then the group id, then the user id: once the user id is nobody, setgroups
    // and setresgid are no longer permitted. The && stops at the first step that fails and returns
    // false.
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// An O_TMPFILE open succeeds only where the file system can make a file with no name; the probe
// file never had a name, so closing it leaves nothing in the folder. Any failure, including a
// refused permission, counts as not offered.
bool NamelessFilesOffered(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// lstat does not follow links, so a link reports S_IFLNK rather than its target's kind; 0 when the
// path cannot be examined.
mode_t KindOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// stat follows links; 0 on failure. Used to show a file written in place kept the same inode.
ino_t InodeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
#endif

// The old content is longer than the new, so an exact "new" shows the file was cut, not just
// overwritten at its start; the lone entry shows no temporary file remains.
TEST(SafeFileWriter, ReplacesAWholeFileAndCutsItToItsNewLength) {
    TempFolder folder;
    const std::string path = folder.Write("sheet.bmp", Bytes("a much longer old content"));
    const Result<void> written = WriteFileSafely(path, Bytes("new"));
    ASSERT_TRUE(written) << written.error().what;
    EXPECT_EQ(ReadWholeFile(path), Bytes("new"));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"sheet.bmp"});
}

// Covers three failures: a writer dropped before Commit, a target whose folder is missing, and a
// target that is a folder.
TEST(SafeFileWriter, AFailedOrAbandonedWriteLeavesTheOldFileAndNoLitter) {
    TempFolder folder;
    const std::string path = folder.Write("keep.bmp", Bytes("old"));
    {
        SafeFileWriter writer(path);
        ASSERT_TRUE(writer.Write(Bytes("half")));
        // Destroyed without Commit, as when the writing code gives up part way.
    }
    EXPECT_EQ(ReadWholeFile(path), Bytes("old"));

    // The error carries the full path asked for and the system's own text for the missing folder.
    const std::string missing = folder / "no-such-folder/x.bmp";
    Result<void> written = WriteFileSafely(missing, Bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().file, missing);
    EXPECT_NE(written.error().what.find("No such file or directory"), std::string::npos)
        << written.error().what;
    // Writing to a folder's path is refused with a message of its own; the final listing shows
    // none of the three cases left litter.
    written = WriteFileSafely(folder.path(), Bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().what, "This is a folder, not a file.");
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"keep.bmp"});
}

TEST(SafeFileWriter, NewFilesGetTheUsualModeAndOldFilesKeepTheirs) {
#if defined(_WIN32)
    GTEST_SKIP() << "file modes and the umask are POSIX's; ReplaceFileW keeps access rights";
#else
    TempFolder folder;
    // With umask 022 a new file gets 0666 & ~022 = 0644; the old file was set to 0640, which the
    // umask would not produce, so keeping 0640 shows its mode is carried over rather than made
    // anew. The earlier mask is put back after the saves.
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
#endif
}

// The link's target gets the new bytes and the link itself, checked with lstat, is still a link
// and not a regular file put in its place.
TEST(SafeFileWriter, WritingThroughALinkReplacesTheFileItPointsTo) {
#if defined(_WIN32)
    GTEST_SKIP() << "symbolic links are made here with POSIX calls; on Windows making one needs "
                    "a privilege";
#else
    TempFolder folder;
    const std::string target = folder.Write("real.bmp", Bytes("old"));
    ASSERT_EQ(::symlink(target.c_str(), (folder / "link.bmp").c_str()), 0);
    ASSERT_TRUE(WriteFileSafely(folder / "link.bmp", Bytes("new")));
    EXPECT_EQ(ReadWholeFile(target), Bytes("new"));
    struct stat st;
    ASSERT_EQ(::lstat((folder / "link.bmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
#endif
}

#if defined(_WIN32)
// Takes a UTF-8 path, widened for the wide-character call.
DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesW(win32::Widen(path).c_str());
}

// A read-only file is refused with its path and a message saying the old file is untouched; the
// attribute is then cleared so the folder can be emptied.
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

    // A hidden file is replaced in content yet still hidden afterwards, and a synced save leaves
    // no third name in the folder.
    const std::string hidden = folder.Write("hidden.bmp", Bytes("old"));
    ASSERT_TRUE(::SetFileAttributesW(win32::Widen(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteFileSafely(hidden, Bytes("new"), Durability::Synced));
    EXPECT_EQ(ReadWholeFile(hidden), Bytes("new"));
    EXPECT_NE(AttributesOf(hidden) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"hidden.bmp", "locked.bmp"}));
}

// NUL takes any write; a named pipe that a server reads gets the bytes, unsynced (a flush would
// wait for the reader), and stays a pipe.
TEST(SafeFileWriter, DevicesAreWrittenInPlace) {
    // NUL accepts any bytes and is written where it is.
    ASSERT_TRUE(WriteFileSafely(NullDevice(), Bytes("into the void")));
    // The process id keeps two test runs at once from taking the same pipe name.
    const std::wstring name =
        L"\\\\.\\pipe\\ripper-writer-test-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const Result<void> written =
        WriteFileSafely(win32::Narrow(name), Bytes("through the pipe"), Durability::Synced);
    EXPECT_TRUE(written) << written.error().what;
    char got[64] = {};
    DWORD read = 0;
    EXPECT_TRUE(::ReadFile(server, got, sizeof got, &read, nullptr));
    // 16 is the length of "through the pipe".
    EXPECT_EQ(read, 16u);
    EXPECT_STREQ(got, "through the pipe");
    ::CloseHandle(server);
}

// Set in the copy of the test program that the next test starts: the folder it writes in.
constexpr const wchar_t* kKilledWriterFolder = L"RIPPER_KILLED_WRITER_FOLDER";

// The temporary file is marked for deletion while it is written, so that a program killed part
// way through a save leaves nothing behind: the test program starts a copy of itself that writes
// half a file and is then killed.
TEST(SafeFileWriter, AKilledProgramLeavesNoTemporaryFile) {
    // In the copy started below the variable is set: the copy writes half a file and ends itself
    // with code 9, so the writer's destructor never runs and only the deletion mark can remove the
    // temporary file.
    wchar_t given[MAX_PATH + 1];
    if (::GetEnvironmentVariableW(kKilledWriterFolder, given, MAX_PATH + 1) > 0) {
        SafeFileWriter writer(win32::Narrow(given) + "/sheet.bmp");
        (void)writer.Write(Bytes("half"));  // killed, whatever became of it
        ::TerminateProcess(::GetCurrentProcess(), 9);
    }
    // The parent part: start the copy, wait for it, and look at what it left.
    TempFolder folder;
    wchar_t program[MAX_PATH + 1];
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH + 1), 0u);
    // The filter runs only this test in the copy.
    std::wstring line = std::wstring(L"\"") + program +
                        L"\" --gtest_filter=SafeFileWriter.AKilledProgramLeavesNoTemporaryFile";
    // Set in this process's environment so the copy inherits it, and cleared straight after
    // CreateProcessW so neither this process nor later tests see it.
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
    // Exit code 9 shows the copy reached TerminateProcess, not some earlier failure.
    EXPECT_EQ(status, 9u);
    // An empty folder: the half-written temporary file is gone and no sheet.bmp was made.
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{});
}
#endif

// Names are UTF-8 on every platform.
TEST(Files, NamesAreUtf8) {
    TempFolder folder;
    // A name with non-ASCII characters, given as UTF-8, must round-trip through writing,
    // FileExists, the folder listing and reading.
    const std::string name = "Gr\u00fc\u00dfe-\u65e5.bmp";
    const std::string path = folder / name;
    ASSERT_TRUE(WriteFileSafely(path, Bytes("abc")));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{name});
    const Result<std::vector<std::uint8_t>> bytes = ReadFileStart(path, 100);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, Bytes("abc"));
}

// None of these modes has a write bit for anyone; the superuser, who could write the file anyway,
// is refused all the same.
TEST(SafeFileWriter, RefusesAFileWithNoWriteBitForEveryUserTheSuperuserToo) {
#if defined(_WIN32)
    GTEST_SKIP() << "file modes are POSIX's; the read-only attribute is refused in "
                    "ReadOnlyTargetsAreRefusedAndOldFilesKeepTheirAttributes";
#else
    TempFolder folder;
    // Each mode gets a fresh file; it is set back to 0600 after the save so even the 0000 case can
    // be read back, then unlinked for the next one.
    for (const mode_t mode : {0444, 0400, 0555, 0000}) {
        SCOPED_TRACE(mode);
        const std::string path = folder.Write("sheet.bmp", Bytes("old"));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const Result<void> written = WriteFileSafely(path, Bytes("new"));
        EXPECT_EQ(Outcome(written),
                  "This file is read-only. An earlier file of this name is left as it was.");
        EXPECT_EQ(ErrorFile(written), path);
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(ReadWholeFile(path), Bytes("old"));
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"sheet.bmp"});
        ::unlink(path.c_str());
    }
#endif
}

// A folder that takes no new files: a file in it that can be written is written in place, a new
// one cannot be made, and a failure part way says the file may be partial.
TEST(SafeFileWriter, WritesInPlaceWhereTheFolderTakesNoNewFiles) {
#if defined(_WIN32)
    GTEST_SKIP()
        << "a folder that refuses new files is made here with POSIX modes and another user";
#else
    // base is 0755 so the child, working as nobody, can enter it.
    TempFolder base;
    const bool superuser = ::geteuid() == 0;
    ASSERT_EQ(::chmod(base.path().c_str(), 0755), 0);
    const std::string locked = base / "locked";
    const std::string open = base / "open";
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string sheet = base.Write("locked/sheet.bmp", Bytes("a much longer old content"));
    const std::string big = base.Write("locked/big.bmp", Bytes("old content"));
    // A new name in locked, which cannot be made once locked is 0555.
    const std::string fresh = locked + "/new.bmp";
    // Someone else's file in a folder anyone may write: only its own mode counts.
    const std::string theirs = base.Write("open/theirs.bmp", Bytes("theirs"));
    // Both files in locked are writable by anyone, so only the folder's mode stops a temporary
    // file.
    for (const std::string& file : {sheet, big}) ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
    // Set after the files were made: locked now takes no new entries.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // Recorded to prove sheet.bmp is rewritten in place, not replaced by another file.
    const ino_t sheet_inode = InodeOf(sheet);

    // If nobody cannot search the path down to locked, the child reports "unreachable" and the
    // test is skipped rather than failed.
    const ChildRun run = RunInChild([&](int out) {
        if (!WorkAsNobodyIfSuperuser() || ::access(locked.c_str(), X_OK) != 0) {
            Send(out, "unreachable");
            return;
        }
        Send(out, Outcome(WriteFileSafely(sheet, Bytes("new"))));
        Send(out, Outcome(WriteFileSafely(fresh, Bytes("new"))));
        // Only as superuser is theirs.bmp someone else's: the child, now nobody, sees mode 0644 as
        // read-only. A test run as an ordinary user owns the file and could write it, so that case
        // and its expected line are dropped.
        if (superuser) Send(out, Outcome(WriteFileSafely(theirs, Bytes("mine"))));
        ::signal(SIGXFSZ, SIG_DFL);
        // A 4096-byte limit on a 10000-byte save: the in-place write stops at 4096 bytes, which is
        // why big.bmp ends as 4096 'n' bytes.
        const struct rlimit limit = {4096, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Send(out, Outcome(WriteFileSafely(big, std::vector<std::uint8_t>(10000, 'n'))));
    });
    ::chmod(locked.c_str(), 0755);
    ASSERT_TRUE(Exited(run)) << run.status;
    if (run.lines == std::vector<std::string>{"unreachable"})
        GTEST_SKIP() << base.path() << " cannot be reached by uid " << kNobody;
    // In the order the child sent them: sheet, fresh, theirs (superuser only), big.
    std::vector<std::string> expected = {
        "saved",
        "This file cannot be written (Permission denied).",
        "This file is read-only. An earlier file of this name is left as it was.",
        "This file cannot be written (File too large). The file was being written in place, "
        "because its folder takes no new files, and may be left partly written.",
    };
    if (!superuser) expected.erase(expected.begin() + 2);
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(ReadWholeFile(sheet), Bytes("new"));
    // The same inode: sheet.bmp was written in place, since locked takes no temporary file.
    EXPECT_EQ(InodeOf(sheet), sheet_inode);
    EXPECT_EQ(ReadWholeFile(big), std::vector<std::uint8_t>(4096, 'n'));
    EXPECT_EQ(ReadWholeFile(theirs), Bytes("theirs"));
    // Neither folder gains a temporary name, even from the failed saves.
    EXPECT_EQ(FolderEntries(locked), (std::vector<std::string>{"big.bmp", "sheet.bmp"}));
    EXPECT_EQ(FolderEntries(open), std::vector<std::string>{"theirs.bmp"});
#endif
}

// Devices, pipes and sockets are written where they are, never renamed over, and a pipe that
// nothing reads is an error at once rather than a wait.
TEST(SafeFileWriter, WritesDevicesAndPipesInPlace) {
#if defined(_WIN32)
    GTEST_SKIP() << "FIFOs, sockets and /dev/full are POSIX's; NUL and a named pipe are in "
                    "DevicesAreWrittenInPlace";
#else
    TempFolder folder;
    const std::string read_pipe = folder / "read-pipe";
    const std::string lone_pipe = folder / "lone-pipe";
    const std::string socket_path = folder / "socket";
    ASSERT_EQ(::mkfifo(read_pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(lone_pipe.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return without waiting for a writer; this reader is what makes
    // read-pipe a pipe that something reads, while lone-pipe has none.
    const int reader = ::open(read_pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // A bound socket leaves a socket node at socket_path, which a save must refuse.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Checked before strcpy, which would otherwise write past sun_path.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The listing before the saves; afterwards it must be the same, so nothing was renamed over
    // and nothing was left.
    const std::vector<std::string> entries = FolderEntries(folder.path());

    const struct {
        std::string path;
        std::string what;  // empty when the save goes through
    } cases[] = {
        {read_pipe, ""},
        {lone_pipe, "Nothing is reading from this pipe."},
        {socket_path, "This is a socket, which cannot be written as a file."},
        {"/dev/null", ""},
        {"/dev/full", "This file cannot be written (No space left on device)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Recorded before the save so the check after it shows the node is still the same kind.
        const mode_t kind = KindOf(c.path);
        const Result<void> written = WriteFileSafely(c.path, Bytes("through the pipe"));
        EXPECT_EQ(Outcome(written), c.what.empty() ? "saved" : c.what);
        EXPECT_EQ(ErrorFile(written), c.what.empty() ? "" : c.path);
        EXPECT_EQ(KindOf(c.path), kind);
    }
    char got[64] = {};
    // The reader gets the 16 bytes of the one save that went through the pipe.
    EXPECT_EQ(::read(reader, got, sizeof got), 16);
    EXPECT_STREQ(got, "through the pipe");
    EXPECT_EQ(FolderEntries(folder.path()), entries);
    ::close(reader);
    ::close(listener);
#endif
}

// A link whose file does not exist yet: the file it names is made, the link stays a link.
TEST(SafeFileWriter, WritesTheFileADanglingLinkNames) {
#if defined(_WIN32)
    GTEST_SKIP()
        << "symbolic links are made here with POSIX calls; on Windows making one needs a privilege";
#else
    TempFolder folder;
    ASSERT_EQ(::mkdir((folder / "links").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
    // Makes a link at folder/name pointing to to, and returns the link's path.
    const auto link = [&](const std::string& name, const std::string& to) {
        EXPECT_EQ(::symlink(to.c_str(), (folder / name).c_str()), 0) << name;
        return folder / name;
    };
    // lands empty means the save must fail with what.
    const struct {
        std::string path;
        std::string lands;  // the file written, or empty
        std::string what;   // the error when nothing is written
    } cases[] = {
        {link("plain.bmp", "plain-real.bmp"), folder / "plain-real.bmp", ""},
        // Each relative link is read from its own folder.
        {link("links/chain.bmp", "../hop.bmp"), folder / "sub/end.bmp", ""},
        {link("absolute.bmp", folder / "absolute-real.bmp"), folder / "absolute-real.bmp", ""},
        {link("loop-a", "loop-b"), "",
         "This file cannot be written (Too many levels of symbolic links)."},
        {link("nowhere.bmp", "missing/x.bmp"), "",
         "This file cannot be written (No such file or directory)."},
    };
    // hop.bmp is made after the cases: links/chain.bmp names ../hop.bmp, read from links as
    // folder/hop.bmp, which names sub/end.bmp, read from folder as folder/sub/end.bmp.
    link("hop.bmp", "sub/end.bmp");
    // loop-a and loop-b now name each other, which the system reports as too many levels of links.
    link("loop-b", "loop-a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<void> written = WriteFileSafely(c.path, Bytes("new"));
        EXPECT_EQ(Outcome(written), c.lands.empty() ? c.what : "saved");
        EXPECT_EQ(ErrorFile(written), c.lands.empty() ? c.path : "");
        if (!c.lands.empty()) {
            EXPECT_EQ(KindOf(c.lands), S_IFREG);
            EXPECT_EQ(ReadWholeFile(c.lands), Bytes("new"));
        }
        // After every case, successful or not, the path is still a link.
        EXPECT_EQ(KindOf(c.path), S_IFLNK);
    }
    // sub holds only end.bmp: no temporary name was left beside the file a link led to.
    EXPECT_EQ(FolderEntries(folder / "sub"), std::vector<std::string>{"end.bmp"});
#endif
}

// The mark plus the suffix Ab12Cd is 29 bytes, so a leaf of up to 226 bytes is kept whole (226 +
// 29 = 255) and a longer one is cut to 226 bytes.
TEST(SafeFileWriter, TemporaryNamesStartFromTheTargetAndCutOnlyItsName) {
    const std::string mark = ".kestova-ripper-saving.Ab12Cd";
    // é is two bytes in UTF-8.
    const std::string e_acute = "\xC3\xA9";
    std::string accented = "a";
    for (int i = 0; i < 127; ++i) accented += e_acute;  // 255 bytes
    std::string accented_cut = "a";
    // 1 + 112 × 2 = 225 bytes; the next character would take bytes 226 and 227, so cutting at 226
    // would split it and the cut falls back to 225.
    for (int i = 0; i < 112; ++i) accented_cut += e_acute;  // 225: byte 226 is inside a character
    const struct {
        std::string leaf;
        std::string name;
    } cases[] = {
        {"sheet.bmp", "sheet.bmp" + mark},
        {std::string(226, 'n'), std::string(226, 'n') + mark},
        {std::string(255, 'n'), std::string(226, 'n') + mark},
        {accented, accented_cut + mark},
    };
    // detail::TemporaryName is called directly, so the rule is checked without making any files.
    for (const auto& c : cases)
        EXPECT_EQ(detail::TemporaryName(c.leaf, "Ab12Cd"), c.name) << c.leaf;
}

// Both kinds of temporary file must end with the old owner, group and mode; the 07777 mask also
// takes in the set-id and sticky bits.
TEST(SafeFileWriter, OwnerAndGroupAreKeptWherePermitted) {
#if defined(_WIN32)
    GTEST_SKIP()
        << "owners and groups are POSIX's; ReplaceFileW keeps the old file's access rights";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another owner";
    TempFolder folder;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "nameless temporary file");
        // Set back to false straight after the save, before any ASSERT can leave this test with
        // the named setting in force.
        detail::UseNamedTemporaryFilesOnly(named);
        const std::string path = folder.Write("theirs.bmp", Bytes("old"));
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const Result<void> written = WriteFileSafely(path, Bytes("new"));
        detail::UseNamedTemporaryFilesOnly(false);
        ASSERT_TRUE(written) << written.error().what;
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kNobody);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadWholeFile(path), Bytes("new"));
    }
#endif
}

// The same saves with either kind of temporary file.
enum class Temporary { Nameless, Named };

// The test framework uses this to print the parameter in failure messages.
void PrintTo(Temporary temporary, std::ostream* out) {
    *out << (temporary == Temporary::Named ? "named" : "nameless");
}

// Each test runs once per kind of temporary file, in its own fresh folder.
class SafeFileWriterTemporary : public ::testing::TestWithParam<Temporary> {
protected:
    void SetUp() override {
#if defined(_WIN32)
        if (GetParam() == Temporary::Nameless)
            GTEST_SKIP() << "Windows has no nameless files; the temporary file is marked for "
                            "deletion instead";
#else
        // Nameless files are probed in the fixture's own folder, since support depends on the file
        // system it is on.
        if (GetParam() == Temporary::Nameless && !NamelessFilesOffered(folder.path()))
            GTEST_SKIP() << "the file system of " << folder.path() << " offers no nameless files";
#endif
        detail::UseNamedTemporaryFilesOnly(GetParam() == Temporary::Named);
    }
    void TearDown() override { detail::UseNamedTemporaryFilesOnly(false); }

    // Built before SetUp runs, so SetUp can already probe its path.
    TempFolder folder;
};

// The empty prefix and the name function give test names ending in /Nameless or /Named.
INSTANTIATE_TEST_SUITE_P(, SafeFileWriterTemporary,
                         ::testing::Values(Temporary::Nameless, Temporary::Named),
                         [](const auto& info) {
                             return info.param == Temporary::Named ? "Named" : "Nameless";
                         });

// With a nameless file the folder shows only the target mid-save; with a named one, a second entry
// of 38 bytes, the 9-byte leaf, the 23-byte mark up to its last dot, and a 6-byte suffix.
TEST_P(SafeFileWriterTemporary, WhileSavingTheFolderShowsNoFileOrOneThatSaysWhatItIs) {
    const std::string path = folder.Write("sheet.bmp", Bytes("old"));
    // The first writer is dropped uncommitted at the end of its pass, leaving the old bytes; the
    // second commits.
    for (const bool commit : {false, true}) {
        SafeFileWriter writer(path);
        ASSERT_TRUE(writer.Write(Bytes("new")));
        const std::vector<std::string> entries = FolderEntries(folder.path());
        if (GetParam() == Temporary::Nameless) {
            EXPECT_EQ(entries, std::vector<std::string>{"sheet.bmp"});
        } else {
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_EQ(entries[1].substr(0, 32), "sheet.bmp.kestova-ripper-saving.");
            EXPECT_EQ(entries[1].size(), 38u);
        }
        if (commit)
            EXPECT_TRUE(writer.Commit());
        else
            EXPECT_EQ(ReadWholeFile(path), Bytes("old"));
    }
    EXPECT_EQ(ReadWholeFile(path), Bytes("new"));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"sheet.bmp"});
}

// Leaves of 249 to 255 bytes, since the name is length − 4 'n' bytes plus ".bmp"; a named
// temporary file for the longer ones depends on TemporaryName's cut to stay within 255 bytes.
TEST_P(SafeFileWriterTemporary, NamesUpToTheLongestTheFileSystemTakesAreSaved) {
    for (std::size_t length = 249; length <= 255; ++length) {
        const std::string name = std::string(length - 4, 'n') + ".bmp";
        const Result<void> written = WriteFileSafely(folder / name, Bytes("new"));
        ASSERT_TRUE(written) << length << ": " << written.error().what;
        EXPECT_EQ(ReadWholeFile(folder / name), Bytes("new"));
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{name});
        EXPECT_TRUE(RemoveFile(folder / name));
    }
}

// A file-size limit fails the write like a full disk, instead of ending the program.
TEST_P(SafeFileWriterTemporary, AFileSizeLimitIsAnErrorAndLeavesNoTemporaryFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no file-size limit of a process";
#else
    // One existing file and one new name, to check both failure messages.
    const std::string keep = folder.Write("keep.bmp", Bytes("old"));
    const std::string fresh = folder / "new.bmp";
    const ChildRun run = RunInChild([&](int out) {
        ::signal(SIGXFSZ, SIG_DFL);
        // A 1 MiB limit against up to 8 chunks of 256 KiB, 2 MiB in all; the loop stops at the
        // first failed Write and Commit then reports the error.
        const struct rlimit limit = {1 << 20, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (const std::string& path : {keep, fresh}) {
            SafeFileWriter writer(path, Durability::Synced);
            const std::vector<std::uint8_t> chunk(256 * 1024, 'n');
            for (int i = 0; i < 8 && writer.Write(chunk); ++i) {
            }
            Send(out, Outcome(writer.Commit()));
        }
    });
    ASSERT_TRUE(Exited(run)) << "status " << run.status;
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "This file cannot be written (File too large). An earlier file of "
                             "this name is left as it was.",
                             "This file cannot be written (File too large).",
                         }));
    EXPECT_EQ(ReadWholeFile(keep), Bytes("old"));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"keep.bmp"});
#endif
}

// A save of many chunks in a child, stopped by a signal at chosen points: the child reports each
// step through a pipe and waits for the word to go on, so each kill lands where it is meant to.
TEST_P(SafeFileWriterTemporary, ASignalDuringASaveLeavesTheOldFileOrTheNewOneAndNoLitter) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX signals; a killed program is in AKilledProgramLeavesNoTemporaryFile";
#else
    // 24 chunks of 1 MiB each, so a save lasts long enough to be stopped between chunks.
    constexpr int kChunks = 24;
    constexpr std::size_t kChunkBytes = 1 << 20;
    // Each chunk has its own byte, i × 37 + 1 cut to 8 bits, so chunks out of order or missing
    // would show in the comparison with whole.
    const auto chunk_of = [](int i) {
        return std::vector<std::uint8_t>(kChunkBytes, static_cast<std::uint8_t>(i * 37 + 1));
    };
    std::vector<std::uint8_t> whole;
    for (int i = 0; i < kChunks; ++i) {
        const std::vector<std::uint8_t> chunk = chunk_of(i);
        whole.insert(whole.end(), chunk.begin(), chunk.end());
    }
    const std::string path = folder.Write("sheet.bmp", Bytes("old"));
    // Stop points 0, 12, 24 and 25: at the open writer, halfway, after the last chunk, and after
    // Commit.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        // Steps: 0 is the open writer, 1..kChunks the chunks written, kChunks + 1 the commit.
        for (const int stop : {0, kChunks / 2, kChunks, kChunks + 1}) {
            // Nothing can remove a named file when the program is killed outright.
            if (signal == SIGKILL && GetParam() == Temporary::Named && stop <= kChunks) continue;
            SCOPED_TRACE(std::string(strsignal(signal)) + " at step " + std::to_string(stop));
            int report[2], go[2];
            // report carries one byte from the child at each step; go carries the parent's word to
            // go on.
            ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
            ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                // Holding no write end of its own, the child sees the test end as end of file.
                ::close(report[0]);
                ::close(go[1]);
                // As a program started from a shell would have it, whatever the test runner did.
                struct sigaction now;
                // A signal inherited as ignored would never end the child, so it is put back to
                // its default.
                if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
                    ::signal(signal, SIG_DFL);
                // If the parent stops answering, read returns 0 and the child leaves with 4, so it
                // never waits forever.
                const auto step = [&] {
                    char byte = 's';
                    if (::write(report[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
                        ::_exit(4);
                };
                SafeFileWriter writer(path);
                step();
                for (int i = 0; i < kChunks; ++i) {
                    if (!writer.Write(chunk_of(i))) ::_exit(3);
                    step();
                }
                if (!writer.Commit()) ::_exit(3);
                step();
                ::_exit(0);
            }
            ::close(report[1]);
            ::close(go[0]);
            bool stopped = false;
            // The parent answers each report except the one numbered stop, where it sends the
            // signal instead, so the child is held inside step() at exactly that point. For stop
            // 25, the report after Commit is the 26th, numbered 25.
            for (int steps = 0; !stopped; ++steps) {
                char byte;
                if (::read(report[0], &byte, 1) != 1) break;
                if (steps == stop) {
                    stopped = ::kill(child, signal) == 0;
                } else if (::write(go[1], "g", 1) != 1) {
                    break;
                }
            }
            ::close(report[0]);
            ::close(go[1]);
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(stopped);
            // The child must end by the very signal sent: whatever the writer does when it
            // arrives, the signal still ends the program.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"sheet.bmp"});
            // Any stop before Commit leaves the old bytes; a stop after it leaves all 24 MiB of
            // the new file.
            if (stop <= kChunks) {
                EXPECT_EQ(ReadWholeFile(path), Bytes("old"));
            } else {
                EXPECT_TRUE(ReadWholeFile(path) == whole);
                // Puts the old bytes back for the next case.
                ASSERT_TRUE(WriteFileSafely(path, Bytes("old")));
            }
        }
    }
#endif
}

// Saves on several threads at once, one of them stopped by a signal at a moment of its own: a
// thread that is giving its file a name as the handler runs must not leave that name behind.
// The handler runs on a thread that only waits (the writers started in a WritingThreads) or on a
// writer itself.
TEST_P(SafeFileWriterTemporary, ASignalWhileThreadsSaveLeavesNoTemporaryName) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX signals";
#else
    // 4 writers for 40 rounds, each round in a new child.
    constexpr int kWriters = 4;
    constexpr int kRounds = 40;
    const std::vector<std::uint8_t> bytes(4096, 'w');
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds start the writers while a WritingThreads exists, odd rounds without one; the
        // optional lets one body serve both.
        const bool held = round % 2 == 0;
        SCOPED_TRACE(std::string(held ? "writers hold the signal back" : "writers take it") +
                     ", round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            // As a program started from a shell would have it, whatever the test runner did.
            struct sigaction now;
            if (::sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
                ::signal(SIGINT, SIG_DFL);
            // The handlers are in place before the first kill can come.
            { SafeFileWriter first(folder / "first"); }
            std::vector<std::thread> writers;
            {
                std::optional<WritingThreads> hold;
                if (held) hold.emplace();
                for (int t = 0; t < kWriters; ++t)
                    writers.emplace_back([&, t] {
                        const std::string path = folder.path() + "/w" + std::to_string(t);
                        // Each writer saves its own file forever; only the signal ends the child.
                        for (;;) (void)WriteFileSafely(path, bytes);
                    });
            }
            // Sent only after all writers have started; the main thread then just waits for the
            // signal.
            Send(ready[1], "ready");
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // The delay grows by 97 µs each round, from 500 µs to 4283 µs in round 39, so the kill
        // lands at varying points in the writers' saves.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 97 * round));
        ::kill(child, SIGINT);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        // Every remaining file must be a finished one with all 4096 bytes and no mark in its name;
        // each is removed so the next round starts from an empty folder.
        for (const std::string& name : FolderEntries(folder.path())) {
            EXPECT_EQ(name.find(".kestova-ripper-saving."), std::string::npos) << name;
            EXPECT_TRUE(ReadWholeFile(folder / name) == bytes) << name;
            RemoveFile(folder / name);
        }
    }
#endif
}

// FileExists is false for a folder; PathMissing is true only where nothing exists.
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
    // Reads bytes 6 to 9, the last four of the file.
    ASSERT_TRUE(file->ReadAt(6, four));
    EXPECT_EQ(four[0], '6');
    EXPECT_EQ(four[3], '9');
    // 8 + 4 = 12 bytes would be needed from a 10-byte file, so the read fails with both numbers in
    // its message.
    const Result<void> past = file->ReadAt(8, four);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error(),
              (Error{path, "This file is 10 bytes long; bytes up to 12 are needed."}));
}

// 200000 bytes of a repeating pattern; a limit above the size returns the whole file, a smaller
// one its first 70001 bytes, and an empty file an empty vector.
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

// Open must refuse each of these without blocking; a pipe with no writer is among them, and an
// empty name gets a message of its own.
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

// The test executable is expected to be named platform_test.
TEST(Files, ProgramFolderHoldsTheRunningProgram) {
#if defined(_WIN32)
    EXPECT_TRUE(FileExists(ProgramFolder() + "\\platform_test.exe"));
#else
    EXPECT_TRUE(FileExists(ProgramFolder() + "/platform_test"));
#endif
}

}  // namespace
}  // namespace ripper::platform
