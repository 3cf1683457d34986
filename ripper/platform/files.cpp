#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ripper::platform {

namespace {

std::string Reason(int err) { return std::strerror(err); }

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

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

std::optional<std::uint64_t> FileSize(const std::string& path, std::string* error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (error) *error = Reason(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool ReadBytesAt(const std::string& path, std::uint64_t offset, std::span<std::uint8_t> out,
                 std::string& error) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = "cannot be opened (" + Reason(errno) + ")";
        return false;
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd.get(), out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot be read (" + Reason(errno) + ")";
            return false;
        }
        if (n == 0) {
            error = "ends before byte " + std::to_string(offset + out.size()) +
                    ", which is needed";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                   std::string& error) {
    bytes.clear();
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = "cannot be opened (" + Reason(errno) + ")";
        return false;
    }
    // The size is only a hint: a file that grows or shrinks meanwhile is read as it then is.
    struct stat st;
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), limit));
    std::uint8_t chunk[65536];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
        const ssize_t n = ::read(fd.get(), chunk, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot be read (" + Reason(errno) + ")";
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return true;
}

std::string ProgramFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    return FolderOf(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

SafeFileWriter::SafeFileWriter(std::string target) : target_(std::move(target)) {
    if (target_.empty()) {
        Fail("no file name was given");
        return;
    }
    // Writing through a link must replace the file it points to, not the link.
    if (char* resolved = ::realpath(target_.c_str(), nullptr)) {
        target_ = resolved;
        std::free(resolved);
    }
    if (IsFolder(target_)) {
        Fail("it is a folder");
        return;
    }
    std::string pattern = target_ + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        Fail("cannot be written (" + Reason(errno) + ")");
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

void SafeFileWriter::Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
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
            Fail("cannot be written (" + Reason(errno) + ")");
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (!ok()) return false;
    if (::close(fd_) != 0) {
        fd_ = -1;
        Fail("cannot be written (" + Reason(errno) + ")");
        return false;
    }
    fd_ = -1;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("cannot be replaced (" + Reason(errno) + ")");
        return false;
    }
    temporary_.clear();
    return true;
}

bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string& error) {
    SafeFileWriter writer(path);
    writer.Write(bytes);
    if (!writer.Commit()) {
        error = writer.error();
        return false;
    }
    return true;
}

}  // namespace ripper::platform
