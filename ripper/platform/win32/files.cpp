// File access on Windows, on the wide-character API: every path arrives in UTF-8 and becomes
// UTF-16 here.
//
// The safe writer puts its temporary file beside the target and marks it for deletion at once,
// so that the file goes with its handle however the program ends, even when it is killed; Commit
// lifts the mark, closes the file and puts it under the target's name: ReplaceFileW over an
// existing file, which keeps that file's attributes and access rights, MoveFileExW for a new one.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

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

DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(Widen(path).c_str());
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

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

// The path made whole: absolute, with a drive or a share, and backslashes only. Windows takes
// paths in other forms too, but not every routine of Wine does (ReplaceFileW).
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full.data(), nullptr);
    if (length >= MAX_PATH) {
        full.resize(length);
        length = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    return full;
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
    NativeFile file = Opened(::CreateFileW(
        Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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
            return Error{path_, "This file is " + std::to_string(now) +
                                    " bytes long; bytes up to " +
                                    std::to_string(offset + out.size()) + " are needed."};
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

SafeFileWriter::SafeFileWriter(std::string target, Durability durability)
    : name_(target), target_(std::move(target)), durability_(durability) {
    if (target_.empty()) {
        Fail("No file name was given.");
        return;
    }
    // Writing through a link must replace the file it points to, not the link.
    const std::wstring wide = ThroughLinks(FullPath(Widen(target_)));
    target_ = Narrow(wide);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Fail("This is a folder, not a file.");
        return;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        Fail("This file is read-only.");
        return;
    }
    // A device or a pipe is written in place: a rename would put a file in its stead. Opening
    // the target is the one sure test of what it is; a regular file is closed again untouched.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    NativeFile existing = Opened(::CreateFileW(wide.c_str(), GENERIC_WRITE, share, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (existing != kNoFile && ::GetFileType(AsHandle(existing)) != FILE_TYPE_DISK) {
        fd_ = existing;
        inPlace_ = true;
        return;
    }
    Close(existing);

    // The temporary file takes the target's name and a suffix; a name in use is skipped.
    const std::string base = target_ + ".";
    const auto seed = static_cast<std::uint64_t>(::GetTickCount64()) * 2654435761u +
                      ::GetCurrentProcessId() * 40503u + reinterpret_cast<std::uintptr_t>(this);
    DWORD error = ERROR_SUCCESS;
    for (std::uint64_t attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = base;
        std::uint64_t bits = seed + attempt * 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < 6; ++i, bits /= 36)
            candidate += "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
        fd_ = Opened(::CreateFileW(Widen(candidate).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (fd_ != kNoFile) {
            temporary_ = candidate;
            // Best effort: where the mark is refused, Discard deletes the file by name.
            MarkForDeletion(AsHandle(fd_), true);
            return;
        }
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    // A folder that takes no new file, over a target that may be written: write in place.
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES) {
        fd_ = Opened(::CreateFileW(wide.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (fd_ != kNoFile) {
            inPlace_ = true;
            return;
        }
    }
    Fail("This file cannot be written (" + Reason(error) + ").");
}

SafeFileWriter::~SafeFileWriter() { Discard(); }

bool SafeFileWriter::ok() const { return ok_; }

const Error& SafeFileWriter::error() const { return error_; }

void SafeFileWriter::Fail(const std::string& what) {
    if (ok_) {
        ok_ = false;
        error_ = Error{name_, what};
        // A file written in place has been touched, whatever happens now.
        if (!inPlace_ && FileExists(target_))
            error_.what += " An earlier file of this name is left as it was.";
    }
    Discard();
}

void SafeFileWriter::Discard() {
    Close(fd_);
    if (!temporary_.empty()) {
        ::DeleteFileW(Widen(temporary_).c_str());
        temporary_.clear();
    }
}

bool SafeFileWriter::Write(const void* data, std::size_t size) {
    if (!ok()) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
        DWORD done = 0;
        if (!::WriteFile(AsHandle(fd_), bytes, want, &done, nullptr)) {
            Fail("This file cannot be written (" + Reason(::GetLastError()) + ").");
            return false;
        }
        bytes += done;
        size -= done;
    }
    return true;
}

Result<void> SafeFileWriter::Commit() {
    if (!ok()) return error_;
    const HANDLE file = AsHandle(fd_);
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    if (durability_ == Durability::Synced && disk && !::FlushFileBuffers(file)) {
        Fail("This file cannot be written (" + Reason(::GetLastError()) + ").");
        return error_;
    }
    if (inPlace_) {
        // Cut an old file of the same name to the new length.
        if (disk && !::SetEndOfFile(file)) {
            Fail("This file cannot be written (" + Reason(::GetLastError()) + ").");
            return error_;
        }
        if (!::CloseHandle(file)) {
            fd_ = kNoFile;
            Fail("This file cannot be written (" + Reason(::GetLastError()) + ").");
            return error_;
        }
        fd_ = kNoFile;
        return {};
    }
    const bool kept = MarkForDeletion(file, false);
    const DWORD keepError = ::GetLastError();
    fd_ = kNoFile;
    if (!::CloseHandle(file)) {
        Fail("This file cannot be written (" + Reason(::GetLastError()) + ").");
        return error_;
    }
    // Where the mark could not be lifted the file went with its handle.
    if (!kept && !FileExists(temporary_)) {
        temporary_.clear();
        Fail("This file cannot be written (" + Reason(keepError) + ").");
        return error_;
    }
    const std::wstring from = Widen(temporary_);
    const std::wstring to = Widen(target_);
    bool moved = false;
    const DWORD old = ::GetFileAttributesW(to.c_str());
    if (old != INVALID_FILE_ATTRIBUTES) {
        // ReplaceFileW keeps the old file's attributes on Windows; Wine's does not.
        const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (old & kept) ::SetFileAttributesW(from.c_str(), old & kept);
        moved = ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                               nullptr, nullptr) != 0;
        // The old file may have gone meanwhile; then the new one simply takes the name.
        if (!moved && !Missing(::GetLastError())) {
            Fail("This file cannot be replaced (" + Reason(::GetLastError()) + ").");
            return error_;
        }
    }
    if (!moved) {
        const DWORD flags = MOVEFILE_REPLACE_EXISTING |
                            (durability_ == Durability::Synced ? MOVEFILE_WRITE_THROUGH : 0);
        if (!::MoveFileExW(from.c_str(), to.c_str(), flags)) {
            Fail("This file cannot be replaced (" + Reason(::GetLastError()) + ").");
            return error_;
        }
    }
    temporary_.clear();
    return {};
}

Result<void> WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                             Durability durability) {
    SafeFileWriter writer(path, durability);
    writer.Write(bytes);
    return writer.Commit();
}

}  // namespace ripper::platform
