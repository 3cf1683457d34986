#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace ripper::platform {

namespace {

std::string Reason(int err) { return std::strerror(err); }

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathMissing(const std::string& path) {
    struct stat st;
    return path.empty() ||
           (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

InputFile::InputFile(std::string path, int handle, std::uint64_t size)
    : path_(std::move(path)), handle_(handle), size_(size) {}

InputFile::~InputFile() {
    if (handle_ >= 0) ::close(handle_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, -1)),
      size_(std::exchange(other.size_, 0)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

Result<InputFile> InputFile::Open(const std::string& path) {
    if (path.empty()) return Error{path, "No file name was given."};
    // Non-blocking, so that opening a pipe with no writer returns at once; the kind of file is
    // then checked on what was opened, not on the name, which could change in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return Error{path, "This file does not exist."};
        return Error{path, "This file cannot be opened (" + Reason(err) + ")."};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Error{path, "This file cannot be read (" + Reason(err) + ")."};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) return Error{path, "This is a folder, not a file."};
        return Error{path,
                     "This is not a regular file (it is a device, a pipe or a socket); only "
                     "regular files are read."};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return InputFile(path, fd, static_cast<std::uint64_t>(st.st_size));
}

Result<void> InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(handle_, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{path_, "This file cannot be read (" + Reason(errno) + ")."};
        }
        if (n == 0) {
            struct stat st;
            const std::uint64_t now = ::fstat(handle_, &st) == 0 ? st.st_size : offset + done;
            return Error{path_, "This file is " + std::to_string(now) +
                                    " bytes long; bytes up to " +
                                    std::to_string(offset + out.size()) + " are needed."};
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Result<std::vector<std::uint8_t>> InputFile::ReadStart(std::size_t limit) const {
    std::vector<std::uint8_t> bytes;
    // The size is only a hint: a file that grows or shrinks meanwhile is read as it then is.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit)));
    std::uint8_t chunk[65536];
    std::uint64_t position = 0;
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
        const ssize_t n = ::pread(handle_, chunk, want, static_cast<off_t>(position));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{path_, "This file cannot be read (" + Reason(errno) + ")."};
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        position += static_cast<std::uint64_t>(n);
    }
    return bytes;
}

Result<std::vector<std::uint8_t>> ReadFileStart(const std::string& path, std::size_t limit) {
    Result<InputFile> file = InputFile::Open(path);
    if (!file) return std::move(file).error();
    return file->ReadStart(limit);
}

std::string ProgramFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    return FolderOf(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

SafeFileWriter::SafeFileWriter(std::string target, Durability durability)
    : name_(target), target_(std::move(target)), durability_(durability) {
    if (target_.empty()) {
        Fail("No file name was given.");
        return;
    }
    // Writing through a link must replace the file it points to, not the link.
    if (char* resolved = ::realpath(target_.c_str(), nullptr)) {
        target_ = resolved;
        std::free(resolved);
    }
    if (IsFolder(target_)) {
        Fail("This is a folder, not a file.");
        return;
    }
    std::string pattern = target_ + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        Fail("This file cannot be written (" + Reason(errno) + ").");
        return;
    }
    temporary_ = pattern;
    // mkstemp makes the file private; give it the mode the target has, or a new file's mode.
    struct stat st;
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
}

SafeFileWriter::~SafeFileWriter() { Discard(); }

bool SafeFileWriter::ok() const { return ok_; }

const Error& SafeFileWriter::error() const { return error_; }

void SafeFileWriter::Fail(const std::string& what) {
    if (ok_) {
        ok_ = false;
        error_ = Error{name_, what};
        if (FileExists(target_)) error_.what += " An earlier file of this name is left as it was.";
    }
    Discard();
}

void SafeFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool SafeFileWriter::Write(const void* data, std::size_t size) {
    if (!ok()) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("This file cannot be written (" + Reason(errno) + ").");
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

Result<void> SafeFileWriter::Commit() {
    if (!ok()) return error_;
    if (durability_ == Durability::Synced && ::fsync(fd_) != 0) {
        Fail("This file cannot be written (" + Reason(errno) + ").");
        return error_;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        Fail("This file cannot be written (" + Reason(errno) + ").");
        return error_;
    }
    fd_ = -1;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("This file cannot be replaced (" + Reason(errno) + ").");
        return error_;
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
