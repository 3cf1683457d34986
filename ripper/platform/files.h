// File access as the program needs it: tests on a path, reading bytes at a position, the
// program's own folder, and writing a whole file safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ripper::platform {

// True when a regular file (not a folder) of that name exists.
bool FileExists(const std::string& path);

// True when nothing at all is found under that name (as opposed to a name that exists but
// cannot be looked at).
bool PathMissing(const std::string& path);

// True when the path names a folder.
bool IsFolder(const std::string& path);

// The size of a regular file, or nothing (with the reason) when it cannot be had.
std::optional<std::uint64_t> FileSize(const std::string& path, std::string* error = nullptr);

// Reads out.size() bytes from the given offset. Fails, with a reason in words, when the file
// cannot be opened or ends before the last byte asked for.
bool ReadBytesAt(const std::string& path, std::uint64_t offset, std::span<std::uint8_t> out,
                 std::string& error);

// Reads the file from its first byte into bytes, at most limit bytes of it: all of a file no
// longer than limit, whose size is then bytes.size(). Fails, with a reason in words, when the
// file cannot be opened or read.
bool ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                   std::string& error);

// The folder that holds the running program, without a trailing separator.
std::string ProgramFolder();

// Writes a file beside its target and renames it over the target on Commit, so that a failed
// or interrupted write never leaves a half-written file where the old one was. A writer
// destroyed without a successful Commit removes its temporary file.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string target);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // False once anything has failed; error() then says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    bool Write(const void* data, std::size_t size);
    bool Write(std::span<const std::uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }

    // Closes the temporary file and renames it over the target. The rename replaces the target
    // in one step, so neither a failed write nor an interrupted program can leave a half-written
    // file under the target's name. It does not wait for the disk (no fsync): that wait
    // costs more than writing a tile sheet, and ext4, the usual file system here, already
    // writes out a file that replaces another by a rename before the rename itself.
    bool Commit();

private:
    void Fail(const std::string& what);
    void Discard();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    std::string error_;
};

// Writes the whole of bytes to path through a SafeFileWriter; the reason on failure.
bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string& error);

}  // namespace ripper::platform
