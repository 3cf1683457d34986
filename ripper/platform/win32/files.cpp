// File access on Windows, on the wide-character API: every path arrives in UTF-8 and becomes
// UTF-16 here.
//
// The safe writer puts its temporary file beside the target and marks it for deletion at once,
// so that the file goes with its handle however the program ends, even when it is killed: what
// the signal handlers and nameless files do on POSIX systems. Commit lifts the mark, closes the
// file and puts it under the target's name: ReplaceFileW over an existing file, which keeps that
// file's attributes and access rights (in place of the mode and owner kept on POSIX), MoveFileExW
// for a new one. A file counts as read-only when it has the read-only attribute or cannot be
// opened for writing; Windows has no file-size limits and no signals to prepare.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

#include "core/counted.h"
#include "platform/win32/text.h"

namespace ripper::platform {

namespace {

using win32::Narrow;
using win32::Reason;
using win32::Widen;

HANDLE AsHandle(NativeFile file) { return static_cast<HANDLE>(file); }

// nullptr in place of INVALID_HANDLE_VALUE, so that kNoFile means "no file" throughout.
NativeFile Opened(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? kNoFile : handle; }

void Close(NativeFile& file) {
    if (file != kNoFile) ::CloseHandle(AsHandle(file));
    file = kNoFile;
}

// Nothing under that name; a name Windows does not take (one with a control character, say)
// names no file either.
bool Missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME;
}

std::optional<std::uint64_t> SizeOf(HANDLE file) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

// Reads up to size bytes at offset; the count read (0 at the end of the file), or the error.
std::pair<DWORD, DWORD> ReadSome(HANDLE file, std::uint64_t offset, void* out, std::size_t size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    if (::ReadFile(file, out, want, &done, &at)) return {done, ERROR_SUCCESS};
    const DWORD error = ::GetLastError();
    return {0, error == ERROR_HANDLE_EOF ? ERROR_SUCCESS : error};
}

// The path made whole: absolute, with a drive or a share, and backslashes only, in the extended
// form ("\\?\C:\...") that lifts the limit of MAX_PATH characters: a temporary name is longer
// than its target's, and a file saved so must be read again. Device names ("NUL",
// "\\.\pipe\...") stay as they are.
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full.data(), nullptr);
    if (length >= MAX_PATH) {
        full.resize(length);
        length = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)")) return full;
    if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES
                        : ::GetFileAttributesW(FullPath(Widen(path)).c_str());
}

// The file a link leads to; the path itself when it is no link or leads nowhere yet.
std::wstring ThroughLinks(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE file =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, final.data(), MAX_PATH, 0);
    if (length >= MAX_PATH) {
        final.resize(length);
        length = ::GetFinalPathNameByHandleW(file, final.data(), length, 0);
    }
    ::CloseHandle(file);
    if (length == 0 || length >= final.size()) return path;
    final.resize(length);
    return final;
}

bool MarkForDeletion(HANDLE file, bool deleteIt) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteIt ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

}  // namespace

bool FileExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathMissing(const std::string& path) {
    return Attributes(path) == INVALID_FILE_ATTRIBUTES &&
           (path.empty() || Missing(::GetLastError()));
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

InputFile::InputFile(std::string path, NativeFile handle, std::uint64_t size)
    : path_(std::move(path)), handle_(handle), size_(size) {}

InputFile::~InputFile() { Close(handle_); }

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, kNoFile)),
      size_(std::exchange(other.size_, 0)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        Close(handle_);
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, kNoFile);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

Result<InputFile> InputFile::Open(const std::string& path) {
    if (path.empty()) return Error{path, "No file name was given."};
    // Folders open too (backup semantics), so that the kind of file is checked on what was
    // opened, not on the name, which could change in between. Nothing here waits: a pipe
    // either takes the connection or refuses it at once.
    NativeFile file =
        Opened(::CreateFileW(FullPath(Widen(path)).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file == kNoFile) {
        const DWORD error = ::GetLastError();
        if (Missing(error)) return Error{path, "This file does not exist."};
        return Error{path, "This file cannot be opened (" + Reason(error) + ")."};
    }
    const DWORD type = ::GetFileType(AsHandle(file));
    BY_HANDLE_FILE_INFORMATION information;
    if (type != FILE_TYPE_DISK) {
        Close(file);
        return Error{path,
                     "This is not a regular file (it is a device, a pipe or a socket); only "
                     "regular files are read."};
    }
    if (!::GetFileInformationByHandle(AsHandle(file), &information)) {
        const DWORD error = ::GetLastError();
        Close(file);
        return Error{path, "This file cannot be read (" + Reason(error) + ")."};
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        Close(file);
        return Error{path, "This is a folder, not a file."};
    }
    const std::uint64_t size =
        (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    return InputFile(path, file, size);
}

Result<void> InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const auto [n, error] =
            ReadSome(AsHandle(handle_), offset + done, out.data() + done, out.size() - done);
        if (error != ERROR_SUCCESS)
            return Error{path_, "This file cannot be read (" + Reason(error) + ")."};
        if (n == 0) {
            const std::uint64_t now = SizeOf(AsHandle(handle_)).value_or(offset + done);
            return Error{path_, "This file is " + Counted(now, "byte", "bytes") +
                                    " long; bytes up to " + std::to_string(offset + out.size()) +
                                    " are needed."};
        }
        done += n;
    }
    return {};
}

Result<std::vector<std::uint8_t>> InputFile::ReadStart(std::size_t limit) const {
    std::vector<std::uint8_t> bytes;
    // The size is only a hint: a file that grows or shrinks meanwhile is read as it then is.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit)));
    std::uint8_t chunk[65536];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
        const auto [n, error] = ReadSome(AsHandle(handle_), bytes.size(), chunk, want);
        if (error != ERROR_SUCCESS)
            return Error{path_, "This file cannot be read (" + Reason(error) + ")."};
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

Result<std::vector<std::uint8_t>> ReadFileStart(const std::string& path, std::size_t limit) {
    Result<InputFile> file = InputFile::Open(path);
    if (!file) return std::move(file).error();
    return file->ReadStart(limit);
}

std::string UserConfigFolder() {
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    return appData && appData[0] != L'\0' ? Narrow(appData) : std::string();
}

std::string ProgramFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return ".";
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const std::wstring::size_type slash = buffer.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".";
    return Narrow(buffer.substr(0, slash));
}

namespace {

std::string CannotWrite(DWORD error) {
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE)
        return "This file cannot be written (the reader closed the pipe).";
    return "This file cannot be written (" + Reason(error) + ").";
}

// Six letters and digits that make a temporary name unlikely to be taken; a taken one is only
// skipped (CREATE_NEW), so they need not be secret.
std::string UniqueSuffix() {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    std::uint64_t x = static_cast<std::uint64_t>(now.QuadPart) ^
                      (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                      (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15u;
    std::string unique;
    for (int i = 0; i < 6; ++i) {
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
        x ^= x >> 31;
        unique += kDigits[x % (sizeof kDigits - 1)];
    }
    return unique;
}

// The folder part of a full path, with its final backslash, and the name in it.
std::pair<std::wstring, std::wstring> SplitFolder(const std::wstring& path) {
    const std::wstring::size_type slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {std::wstring(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Puts the folder's entries on the disk, so that a new name in it is there too. ERROR_SUCCESS
// also where that cannot be done at all: a folder that cannot be opened for writing (as on POSIX
// systems one that cannot be opened for reading), a file system that flushes no folders.
DWORD SyncFolder(const std::wstring& folder) {
    const HANDLE handle =
        ::CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ERROR_SUCCESS;
    const bool flushed = ::FlushFileBuffers(handle) != 0;
    const DWORD error = flushed ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(handle);
    switch (error) {
        case ERROR_INVALID_FUNCTION:
        case ERROR_INVALID_PARAMETER:
        case ERROR_NOT_SUPPORTED:
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_HANDLE:
            return ERROR_SUCCESS;
        default:
            return error;
    }
}

enum class Way {
    None,       // nothing open (a failure, or before the start)
    Temporary,  // a temporary file beside the target, marked for deletion while it is written
    InPlace,    // the target itself, a regular file, cut to length on Commit
    Device,     // the target itself, a device or a pipe
};

}  // namespace

struct SafeFileWriter::State {
    std::wstring target;     // the file written: the caller's name made whole, through a link
    std::wstring folder;     // its folder, with the final backslash
    std::wstring temporary;  // the temporary file's full name, once it exists
    HANDLE file = INVALID_HANDLE_VALUE;
    Way way = Way::None;

    // Opens the target itself for writing, without cutting it; ERROR_SUCCESS or why not.
    DWORD OpenTarget() {
        file = ::CreateFileW(target.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return ::GetLastError();
        way = ::GetFileType(file) == FILE_TYPE_DISK ? Way::InPlace : Way::Device;
        return ERROR_SUCCESS;
    }

    // Makes the temporary file under a name that is not taken; ERROR_SUCCESS or why not.
    DWORD CreateTemporary(const std::string& leaf) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Names are cut to 255 bytes of UTF-8, which are at most 255 UTF-16 units: what
            // Windows takes, and what Wine's hosts take.
            const std::wstring name =
                folder + Widen(detail::TemporaryName(leaf, UniqueSuffix(), 255));
            file = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                temporary = name;
                way = Way::Temporary;
                // Best effort: where the mark is refused, Discard deletes the file by name.
                MarkForDeletion(file, true);
                return ERROR_SUCCESS;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
        }
        return ERROR_FILE_EXISTS;
    }
};

SafeFileWriter::SafeFileWriter(std::string target, Durability durability)
    : name_(std::move(target)), durability_(durability), state_(std::make_unique<State>()) {
    if (name_.empty()) {
        Fail("No file name was given.");
        return;
    }
    State& s = *state_;
    // Writing through a link must replace the file it points to, not the link. A link whose
    // file does not exist yet cannot be read that way, and is replaced by the new file.
    s.target = ThroughLinks(FullPath(Widen(name_)));
    const DWORD attributes = ::GetFileAttributesW(s.target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Fail("This is a folder, not a file.");
        return;
    }
    if (exists) earlier_ = Earlier::Kept;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        Fail("This file is read-only.");
        return;
    }
    // Opening the target is the one sure test of what it is: a device or a pipe is written in
    // place (a rename would put a file in its stead), a regular file is closed again untouched.
    if (const DWORD opened = s.OpenTarget(); opened == ERROR_SUCCESS) {
        if (s.way == Way::Device) {
            earlier_ = Earlier::None;
            return;
        }
        ::CloseHandle(std::exchange(s.file, INVALID_HANDLE_VALUE));
        s.way = Way::None;
        earlier_ = Earlier::Kept;
    } else if (exists && opened == ERROR_ACCESS_DENIED) {
        // As on POSIX systems, where a file the saver may not write is refused although its
        // folder would take the rename.
        Fail("This file is read-only.");
        return;
    }
    // Any other refusal (another program holding the file open without sharing its writing) is
    // left to the replace: a program that shares deleting lets the file be replaced.

    std::wstring leaf;
    std::tie(s.folder, leaf) = SplitFolder(s.target);
    if (leaf.empty()) {
        Fail(IsFolder(name_) ? "This is a folder, not a file."
                             : "This file cannot be written (Is a directory).");
        return;
    }
    const DWORD created = s.CreateTemporary(Narrow(leaf));
    if (created == ERROR_SUCCESS) return;
    // A folder that takes no new file, over a target that may be written: write in place.
    if (earlier_ == Earlier::Kept && created == ERROR_ACCESS_DENIED) {
        if (const DWORD opened = s.OpenTarget(); opened != ERROR_SUCCESS) Fail(CannotWrite(opened));
        return;
    }
    Fail(CannotWrite(created));
}

SafeFileWriter::~SafeFileWriter() { Discard(); }

void SafeFileWriter::Discard() {
    if (!state_) return;
    State& s = *state_;
    if (s.file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(s.file);
        s.file = INVALID_HANDLE_VALUE;
    }
    if (!s.temporary.empty()) {
        // Gone already where the mark held; named here where it did not, or was lifted.
        ::DeleteFileW(s.temporary.c_str());
        s.temporary.clear();
    }
    s.way = Way::None;
}

Result<void> SafeFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (!ok_) return error_;
    if (committed_) return Failed("This file has already been saved.");
    State& s = *state_;
    if (!bytes.empty() && s.way == Way::InPlace) earlier_ = Earlier::PartWritten;
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
        DWORD done = 0;
        if (!::WriteFile(s.file, bytes.data(), want, &done, nullptr))
            return Failed(CannotWrite(::GetLastError()));
        if (done == 0) return Failed(CannotWrite(ERROR_DISK_FULL));
        bytes = bytes.subspan(done);
    }
    return {};
}

Result<void> SafeFileWriter::Commit() {
    if (!ok_) return error_;
    if (committed_) return {};
    State& s = *state_;
    const bool synced = durability_ == Durability::Synced;

    if (s.way == Way::InPlace) {
        earlier_ = Earlier::PartWritten;
        // Cuts an old file of the same name to the new length.
        if (!::SetEndOfFile(s.file)) return Failed(CannotWrite(::GetLastError()));
        if (synced && !::FlushFileBuffers(s.file)) return Failed(CannotWrite(::GetLastError()));
    }
    if (s.way == Way::InPlace || s.way == Way::Device) {
        const bool closed = ::CloseHandle(std::exchange(s.file, INVALID_HANDLE_VALUE)) != 0;
        if (!closed) return Failed(CannotWrite(::GetLastError()));
        committed_ = true;
        Discard();
        return {};
    }

    if (synced && !::FlushFileBuffers(s.file)) return Failed(CannotWrite(::GetLastError()));
    const bool kept = MarkForDeletion(s.file, false);
    const DWORD keepError = ::GetLastError();
    if (!::CloseHandle(std::exchange(s.file, INVALID_HANDLE_VALUE)))
        return Failed(CannotWrite(::GetLastError()));
    // Where the mark could not be lifted the file went with its handle.
    if (!kept && ::GetFileAttributesW(s.temporary.c_str()) == INVALID_FILE_ATTRIBUTES) {
        s.temporary.clear();
        return Failed(CannotWrite(keepError));
    }
    bool moved = false;
    const DWORD old = ::GetFileAttributesW(s.target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES) {
        // ReplaceFileW keeps the old file's attributes on Windows; Wine's does not.
        const DWORD carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (old & carried) ::SetFileAttributesW(s.temporary.c_str(), old & carried);
        moved = ::ReplaceFileW(s.target.c_str(), s.temporary.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        // The old file may have gone meanwhile; then the new one simply takes the name.
        const DWORD error = moved ? ERROR_SUCCESS : ::GetLastError();
        if (!moved && !Missing(error)) return Failed(CannotWrite(error));
    }
    if (!moved) {
        const DWORD flags = MOVEFILE_REPLACE_EXISTING | (synced ? MOVEFILE_WRITE_THROUGH : 0);
        if (!::MoveFileExW(s.temporary.c_str(), s.target.c_str(), flags))
            return Failed(CannotWrite(::GetLastError()));
    }
    s.temporary.clear();
    earlier_ = Earlier::Gone;
    committed_ = true;
    if (synced) {
        if (const DWORD error = SyncFolder(s.folder); error != ERROR_SUCCESS)
            return Failed("This file was saved but may not be on the disk yet (" + Reason(error) +
                          ").");
    }
    Discard();
    return {};
}

// Windows ends a program without signals to hold back.
struct WritingThreads::Mask {};

WritingThreads::WritingThreads() = default;

WritingThreads::~WritingThreads() = default;

namespace detail {

// Every temporary file has a name on Windows; what it has in place of a nameless one is the
// mark for deletion.
void UseNamedTemporaryFilesOnly(bool) {}

}  // namespace detail

}  // namespace ripper::platform
