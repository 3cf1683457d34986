// File access as the program needs it: reading an input file once, the program's own folder,
// and writing a whole file safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/byte_sink.h"
#include "core/result.h"

namespace ripper::platform {

// An open file as the system hands it out: a descriptor, or a HANDLE on Windows.
#if defined(_WIN32)
using NativeFile = void*;
inline constexpr NativeFile kNoFile = nullptr;
#else
using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;
#endif

// True when a regular file (not a folder) of that name exists.
bool FileExists(const std::string& path);

// True when the path names a folder.
bool IsFolder(const std::string& path);

// True when nothing at all is found under that name (as opposed to a name that exists but
// cannot be looked at).
bool PathMissing(const std::string& path);

// An input file opened once for reading. Only regular files are taken: a folder, a device, a
// pipe or a socket is refused without waiting on it (a pipe with no writer would block a plain
// open for ever). Errors name the file as the caller gave it.
class InputFile {
public:
    static Result<InputFile> Open(const std::string& path);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }
    // The size when the file was opened.
    std::uint64_t size() const { return size_; }

    // Reads exactly out.size() bytes from offset; an error when the file ends before them.
    Result<void> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // Reads from the first byte: the whole file when it is no longer than limit, else its first
    // limit bytes. What is read is what the file holds now, whatever size() said.
    Result<std::vector<std::uint8_t>> ReadStart(std::size_t limit) const;

private:
    InputFile(std::string path, NativeFile handle, std::uint64_t size);
    std::string path_;
    NativeFile handle_ = kNoFile;
    std::uint64_t size_ = 0;
};

// Opens path and reads its start (see InputFile::ReadStart).
Result<std::vector<std::uint8_t>> ReadFileStart(const std::string& path, std::size_t limit);

// The folder that holds the running program, without a trailing separator.
std::string ProgramFolder();

// The user's folder of settings for programs ($XDG_CONFIG_HOME or ~/.config; %APPDATA% on
// Windows), without a trailing separator; empty when the system names none.
std::string UserConfigFolder();

// How hard a save waits for the disk.
enum class Durability {
    // No sync at all: the file and its new name are handed to the system, which writes them out
    // in its own time. Right for files that can be made again (tile sheets), and as fast as a
    // copy (cp does not sync either). A crash of the whole system soon after the save may leave
    // the old file, the new one, or on some file systems an empty one.
    Cached,
    // The file is synced, and then its folder (so that the new name is on the disk too), before
    // Commit reports success: for documents that exist nowhere else (map files). Devices and
    // pipes are not synced, and a folder that cannot be opened for reading is not either.
    Synced,
};

// Writes a whole file so that a failure or an interrupt never leaves a half-written file under
// the target's name. The bytes go to a temporary file beside the target (a nameless one where
// the file system offers it), which Commit puts under the target's name. Temporary files that
// have a name are named after the target and say that this program is saving it
// ("sheet.bmp.kestova-ripper-saving.Ab12Cd"); a long target name is cut in them, never the
// mark, so that any name the file system takes can be saved.
//
// As an atomic-save class does, it:
//  - refuses a read-only target ("This file is read-only.") and a folder. A file whose mode has
//    no write bit at all counts as read-only for every user, the superuser included;
//  - writes through links, to the file the link names, also when that file does not exist yet
//    (the chain of links is followed, a relative one from the link's folder; the link stays);
//  - writes devices and pipes in place (a rename would replace the device by a regular file),
//    without waiting on a pipe that nothing reads ("Nothing is reading from this pipe."); a
//    reader that goes away part way is this file's error ("the reader closed the pipe");
//  - falls back to writing in place when the folder refuses a new file but the target itself
//    can be written. That gives up the guarantee: a failure or an interrupt part way then leaves
//    a partial file (and an abandoned writer one with the new bytes over the old ones), and the
//    error says so in place of the sentence about the earlier file;
//  - gives the new file the old one's mode and, where permitted (the superuser, or the same
//    owner), its owner and group; a new file gets the usual mode (0666 less the umask).
// Errors name the target as the caller gave it; their text ends with "An earlier file of this
// name is left as it was." only when such a file existed before the save and was not touched.
//
// Signals (POSIX). SIGINT, SIGTERM and SIGHUP remove every temporary name that saves have given
// before the program ends, as the signal's default action would end it; the handlers are
// installed once, by the first writer, and only where the signal still has its default action.
// Names are given only while the giving thread holds those signals back, and a handler waits
// for names under way before it removes them; once it has started, no save gives a new name (a
// save that would says so and fails). Programs that write on several threads start them inside
// a WritingThreads, so that the signals reach a thread that only waits. SIGXFSZ and SIGPIPE are
// looked at on every save and ignored when they have their default action, so that a file-size
// limit or a pipe whose reader has gone is an ordinary write error.
//
// SIGKILL cannot be caught, so what it may leave is kept as small as the kernel allows. A
// nameless temporary file has no name while it is written; finished, it is linked straight
// under the target's name when there is no file of that name, so that a new file never has a
// temporary name at all. A file that replaces another is linked under a temporary name and at
// once renamed over the target (Linux has no call that links a nameless file over an existing
// name): a kill that lands between those two calls leaves the whole new file under its
// temporary name, beside the old file. Where the file system offers no nameless files, the
// temporary file has its name from the start, and a kill at any moment of the save leaves it,
// partly written.
//
// On Windows, which has neither signals nor nameless files, the temporary file is marked for
// deletion while it is written, so that it goes however the program ends, a kill included. There
// a read-only target is one with the read-only attribute or one that cannot be opened for
// writing; ReplaceFileW keeps the old file's attributes and access rights in place of its mode
// and owner; and a link whose file does not exist yet cannot be read, so the new file replaces it.
class SafeFileWriter : public ByteSink {
public:
    explicit SafeFileWriter(std::string target, Durability durability = Durability::Cached);
    ~SafeFileWriter() override;  // without a successful Commit: removes the temporary file
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // The first error sticks: once anything has failed (opening the file, a write), every later
    // write and the commit return it, and nothing more is written.
    Result<void> Write(std::span<const std::uint8_t> bytes) override;

    // Finishes the file and puts it under the target's name.
    Result<void> Commit();

private:
    // What the platform keeps while saving: handles, the temporary file's name.
    struct State;
    // What has become of an earlier file of the target's name, for the error texts.
    enum class Earlier {
        None,         // there was none, or it is no regular file (a folder, a device, a pipe)
        Kept,         // there is one and it has not been touched
        PartWritten,  // it is being written in place; a failure leaves it partial
        Gone,         // the new file has replaced it
    };

    // Records the first error, with what has become of an earlier file; Failed returns it too.
    void Fail(const std::string& what);
    Result<void> Failed(const std::string& what);
    void Discard();
    Result<void> Committed();  // the file is under the target's name: the last steps

    std::string name_;  // the target as the caller gave it, for the errors
    Durability durability_;
    Earlier earlier_ = Earlier::None;
    bool ok_ = true;
    bool committed_ = false;
    Error error_;
    std::unique_ptr<State> state_;
};

// While one lives, the threads that its own thread starts hold back the signals that end the
// program (SIGINT, SIGTERM, SIGHUP), so that those reach the starting thread, which should then
// only wait for them: the handler then never runs on a thread that is writing. Nothing on
// Windows.
class WritingThreads {
public:
    WritingThreads();
    ~WritingThreads();
    WritingThreads(const WritingThreads&) = delete;
    WritingThreads& operator=(const WritingThreads&) = delete;

private:
    struct Mask;
    std::unique_ptr<Mask> mask_;
};

namespace detail {
// The name of the temporary file that saves leaf: leaf, cut where needed (never inside a UTF-8
// character) so that the whole name fits in limit bytes, then the program's mark and unique.
std::string TemporaryName(const std::string& leaf, const std::string& unique,
                          std::size_t limit = 255);

// For tests: true makes writers use named temporary files even where the file system offers
// nameless ones, so that both ways are covered on one machine.
void UseNamedTemporaryFilesOnly(bool on);
}  // namespace detail

// Writes the whole of bytes to path through a SafeFileWriter.
Result<void> WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                             Durability durability = Durability::Cached);

}  // namespace ripper::platform
