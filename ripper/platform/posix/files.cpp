// The POSIX side of files.h: looks at paths, input files, and the safe writer's handles, temporary
// files and signal handlers (with Linux's nameless temporary files where the file system offers
// them).
#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/counted.h"

namespace ripper::platform {

namespace {

std::string Reason(int err) { return std::strerror(err); }

std::string CannotWrite(int err) {
    if (err == EPIPE) return "This file cannot be written (the reader closed the pipe).";
    if (err == ECANCELED) return "This file was not saved: the program is ending on a signal.";
    return "This file cannot be written (" + Reason(err) + ").";
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path up to and including its last slash: what a relative link is read against.
std::string FolderPrefixOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LeafOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ClearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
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
            return Error{path_, "This file is " + Counted(now, "byte", "bytes") +
                                    " long; bytes up to " + std::to_string(offset + out.size()) +
                                    " are needed."};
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

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config";
    return {};
}

std::string ProgramFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    return FolderOf(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

namespace {

// ---- Temporary names that a signal handler removes -------------------------------------------
//
// A save registers the name of its temporary file here before the file can exist, and takes it
// back after the rename or the removal. The handler only reads the table and calls unlinkat, so
// it stays async-signal-safe; a slot is never reused once a handler has claimed it, so the
// handler never reads a name that is being rewritten.
//
// Names are given only inside a naming section (NamingSection below), on a thread that holds
// the ending signals back meanwhile. A handler, on whichever thread the signal reaches, first
// marks the program as ending, then waits until no section is under way, and only then removes
// the names: a section that starts after the mark sees it and gives no name, so no name can
// appear after the handler has looked. Without the wait, a thread that linked its file a moment
// after the handler ran would leave it behind.

constexpr int kFree = 0;     // slot unused
constexpr int kFilling = 1;  // a save is writing the name
constexpr int kArmed = 2;    // the name may exist and is removed on a signal
constexpr int kClaimed = 3;  // a handler has taken it (the program is ending)

struct PendingName {
    std::atomic<int> state{kFree};
    pid_t owner = 0;  // a forked child must not remove its parent's files
    int folder = -1;
    char leaf[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

PendingName g_pending[64];
std::atomic<bool> g_ending{false};  // a handler has started: no more names
std::atomic<int> g_naming{0};       // naming sections under way

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

// While it lives, its thread may give names: the ending signals are held back from the thread,
// so that a handler never waits on the thread it runs on, and the section is counted, so that a
// handler on another thread waits for it. open() is false once the program is ending; the
// caller then gives no name.
class NamingSection {
public:
    NamingSection() {
        const sigset_t ending = EndingSignals();
        ::pthread_sigmask(SIG_BLOCK, &ending, &saved_);
        g_naming.fetch_add(1);
        open_ = !g_ending.load();
    }
    ~NamingSection() {
        g_naming.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    NamingSection(const NamingSection&) = delete;
    NamingSection& operator=(const NamingSection&) = delete;
    bool open() const { return open_; }

private:
    sigset_t saved_;
    bool open_ = false;
};

// What a save that finds the program ending reports (it is seldom seen: the program ends).
constexpr int kEnding = ECANCELED;

// Registers leaf in folder; -1 when the table is full (the save then goes on unprotected).
int Arm(int folder, const std::string& leaf) {
    if (leaf.size() > NAME_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(g_pending)); ++i) {
        PendingName& slot = g_pending[i];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
        slot.owner = ::getpid();
        slot.folder = folder;
        std::memcpy(slot.leaf, leaf.c_str(), leaf.size() + 1);
        slot.state.store(kArmed);
        return i;
    }
    return -1;
}

void Disarm(int index) {
    if (index < 0) return;
    int expected = kArmed;
    g_pending[index].state.compare_exchange_strong(expected, kFree);
}

void RemovePendingAndEnd(int signal) {
    const int saved = errno;
    g_ending.store(true);
    // The sections run on threads that hold this signal back, so they finish meanwhile.
    while (g_naming.load() > 0) {
        const struct timespec pause = {0, 50000};
        ::nanosleep(&pause, nullptr);
    }
    const pid_t self = ::getpid();
    for (PendingName& slot : g_pending) {
        int expected = kArmed;
        if (slot.state.compare_exchange_strong(expected, kClaimed) && slot.owner == self)
            ::unlinkat(slot.folder, slot.leaf, 0);
    }
    // Ends the program the way the signal would have without us, so the exit status tells.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = saved;
}

bool AtDefault(int signal, struct sigaction& now) {
    return ::sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
           now.sa_handler == SIG_DFL;
}

void IgnoreIfAtDefault(int signal) {
    struct sigaction now;
    if (!AtDefault(signal, now)) return;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(signal, &ignore, nullptr);
}

void PrepareSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : kEndingSignals) {
            struct sigaction now;
            // A program that handles or ignores the signal itself keeps its own way.
            if (!AtDefault(signal, now)) continue;
            struct sigaction ours = {};
            ours.sa_handler = RemovePendingAndEnd;
            ours.sa_mask = EndingSignals();
            ours.sa_flags = SA_RESTART;
            ::sigaction(signal, &ours, nullptr);
        }
    });
    // Looked at on every save, not once: code that puts the default back would otherwise make
    // the next file-size limit, or the next pipe whose reader has gone, end the program instead
    // of failing the write.
    IgnoreIfAtDefault(SIGXFSZ);
    IgnoreIfAtDefault(SIGPIPE);
}

}  // namespace

struct WritingThreads::Mask {
    sigset_t saved;
};

WritingThreads::WritingThreads() : mask_(std::make_unique<Mask>()) {
    const sigset_t ending = EndingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &mask_->saved);
}

WritingThreads::~WritingThreads() { ::pthread_sigmask(SIG_SETMASK, &mask_->saved, nullptr); }

namespace {

// ---- The writer's state -----------------------------------------------------------------------

std::atomic<bool> g_named_only{false};

// Linking a nameless file into its folder goes through /proc/self/fd.
bool NamelessFilesCanBeLinked() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

std::string UniqueSuffix() {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[6];
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
        static std::atomic<std::uint64_t> counter{0};
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t x = (static_cast<std::uint64_t>(now.tv_nsec) ^
                           (static_cast<std::uint64_t>(::getpid()) << 32)) +
                          counter.fetch_add(1) * 0x9E3779B97F4A7C15u;
        for (unsigned char& byte : raw) {
            byte = static_cast<unsigned char>(x);
            x = x * 6364136223846793005u + 1442695040888963407u;
            byte ^= static_cast<unsigned char>(x >> 56);
        }
    }
    std::string unique;
    for (unsigned char byte : raw) unique += kDigits[byte % (sizeof kDigits - 1)];
    return unique;
}

enum class Way {
    None,      // nothing open (a failure, or before the start)
    Nameless,  // a file with no name in the target's folder, linked and renamed on Commit
    Named,     // a named temporary file in the target's folder, renamed on Commit
    InPlace,   // the target itself, a regular file, cut to length on Commit
    Device,    // the target itself, a device, pipe or socket
};

constexpr int kMaxLinks = 40;

// Follows the chain of symbolic links that starts at path, each relative one from its own
// folder. 0 with st filled when the chain ends at something, ENOENT when it ends at a name that
// does not exist (end then holds that name), else why it cannot be followed.
int FollowLinks(const std::string& path, std::string& end, struct stat& st) {
    end = path;
    for (int hops = 0;; ++hops) {
        if (::lstat(end.c_str(), &st) != 0) return errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (hops == kMaxLinks) return ELOOP;
        std::vector<char> buffer(std::max<std::size_t>(st.st_size, PATH_MAX) + 1);
        const ssize_t n = ::readlink(end.c_str(), buffer.data(), buffer.size());
        if (n < 0) return errno;
        // A link that grew in between is read again.
        if (static_cast<std::size_t>(n) == buffer.size()) continue;
        const std::string to(buffer.data(), static_cast<std::size_t>(n));
        if (to.empty()) return ENOENT;
        end = to.front() == '/' ? to : FolderPrefixOf(end) + to;
    }
}

}  // namespace

struct SafeFileWriter::State {
    std::string target;            // the file written: the caller's name with the links followed
    std::string leaf;              // its name in its folder
    int folder = -1;               // its folder
    bool folder_readable = false;  // else opened only as a path, which cannot be synced
    int fd = -1;
    Way way = Way::None;
    std::string temporary;  // the temporary file's name in the folder, once it has one
    int slot = -1;          // its entry among the names that a signal removes
    int replaced = -1;      // the file that Commit replaces, held until the rename is done
    std::uint64_t written = 0;

    // Puts a new temporary name in the folder with make(name), which returns 0 or errno, and
    // tries another name while that one is taken; 0 or the reason it cannot be done. Each name
    // is registered before it exists, so that no moment is left in which a signal would leave
    // it behind.
    template <typename Make>
    int PutTemporaryName(Make make) {
        const long limit = ::fpathconf(folder, _PC_NAME_MAX);
        const std::size_t name_max =
            limit > 0 ? std::min<std::size_t>(static_cast<std::size_t>(limit), NAME_MAX) : NAME_MAX;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = detail::TemporaryName(leaf, UniqueSuffix(), name_max);
            const NamingSection section;
            if (!section.open()) return kEnding;
            const int entry = Arm(folder, name);
            const int err = make(name.c_str());
            if (err == 0) {
                temporary = name;
                slot = entry;
                return 0;
            }
            Disarm(entry);
            if (err != EEXIST) return err;
        }
        return EEXIST;
    }

    int CreateNamed(mode_t mode) {
        return PutTemporaryName([&](const char* name) {
            fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            return fd >= 0 ? 0 : errno;
        });
    }

    int Link(const char* name) const {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }

    int LinkNameless() {
        return PutTemporaryName([&](const char* name) { return Link(name); });
    }

    // Links the finished nameless file straight under the target's name, which only a new
    // target allows (a link never replaces a name): then no temporary name is ever seen, and
    // no kill can leave one. 0 when done, EEXIST when the target is there (now), else errno.
    int LinkAsTarget() {
        const NamingSection section;
        if (!section.open()) return kEnding;
        return Link(leaf.c_str());
    }

    // Opens the target itself for writing, without cutting it and without waiting on a pipe;
    // 0 or the reason it cannot be opened.
    int OpenTarget(struct stat& st) {
        fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return errno;
        if (::fstat(fd, &st) != 0 || !ClearNonBlocking(fd)) return errno;
        way = S_ISREG(st.st_mode) ? Way::InPlace : Way::Device;
        return 0;
    }
};

SafeFileWriter::SafeFileWriter(std::string target, Durability durability)
    : name_(std::move(target)), durability_(durability), state_(std::make_unique<State>()) {
    PrepareSignals();
    if (name_.empty()) {
        Fail("No file name was given.");
        return;
    }
    State& s = *state_;
    struct stat st;
    const int found = FollowLinks(name_, s.target, st);
    if (found != 0 && found != ENOENT) {
        Fail(CannotWrite(found));
        return;
    }
    const bool exists = found == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            Fail("This is a folder, not a file.");
            return;
        }
        if (S_ISREG(st.st_mode)) earlier_ = Earlier::Kept;
        // The superuser passes every access test, so a mode with no write bit at all is taken
        // as the owner's wish that nobody writes the file.
        if ((st.st_mode & 0222) == 0) {
            Fail("This file is read-only.");
            return;
        }
        if (::faccessat(AT_FDCWD, s.target.c_str(), W_OK, AT_EACCESS) != 0) {
            if (errno == EACCES) {
                Fail("This file is read-only.");
                return;
            }
            if (errno == EROFS) {
                Fail(CannotWrite(EROFS));
                return;
            }
        }
        if (!S_ISREG(st.st_mode)) {
            // A rename would put a regular file where the device, pipe or socket was.
            if (const int err = s.OpenTarget(st); err != 0) {
                if (err == ENXIO && S_ISFIFO(st.st_mode))
                    Fail("Nothing is reading from this pipe.");
                else if (err == ENXIO && S_ISSOCK(st.st_mode))
                    Fail("This is a socket, which cannot be written as a file.");
                else
                    Fail(CannotWrite(err));
            }
            return;
        }
    }

    s.leaf = LeafOf(s.target);
    if (s.leaf.empty() || s.leaf == "." || s.leaf == "..") {
        Fail(IsFolder(s.target) ? "This is a folder, not a file." : CannotWrite(EISDIR));
        return;
    }
    const std::string folder = FolderOf(s.target);
    s.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    s.folder_readable = s.folder >= 0;
    if (s.folder < 0 && errno == EACCES)
        s.folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (s.folder < 0) {
        Fail(CannotWrite(errno));
        return;
    }

    // A file that replaces another starts private and takes the old one's mode below; a new
    // one gets the usual mode from the umask (and any default rules of the folder).
    const mode_t create_mode = exists ? 0600 : 0666;
    if (!g_named_only.load() && NamelessFilesCanBeLinked()) {
        s.fd = ::openat(s.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, create_mode);
        if (s.fd >= 0) s.way = Way::Nameless;
    }
    if (s.fd < 0) {
        // Also where the nameless file failed for a reason of its own: the named one then says
        // what the folder allows.
        const int err = s.CreateNamed(create_mode);
        if (err == 0) {
            s.way = Way::Named;
        } else if (exists && (err == EACCES || err == EPERM || err == EROFS)) {
            ::close(s.folder);
            s.folder = -1;
            if (const int opened = s.OpenTarget(st); opened != 0) Fail(CannotWrite(opened));
            return;
        } else {
            Fail(CannotWrite(err));
            return;
        }
    }
    if (exists) {
        // Owner before mode, as a change of owner clears the set-user and set-group bits. Only
        // the superuser and the owner may do it; for others (EPERM) the file gets the saver's
        // owner and group, as a new file would.
        [[maybe_unused]] const int owned = ::fchown(s.fd, st.st_uid, st.st_gid);
        ::fchmod(s.fd, st.st_mode & 07777);
    }
}

SafeFileWriter::~SafeFileWriter() { Discard(); }

void SafeFileWriter::Discard() {
    if (!state_) return;
    State& s = *state_;
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
    if (!s.temporary.empty()) {
        ::unlinkat(s.folder, s.temporary.c_str(), 0);
        s.temporary.clear();
    }
    Disarm(s.slot);
    s.slot = -1;
    if (s.replaced >= 0) {
        ::close(s.replaced);
        s.replaced = -1;
    }
    if (s.folder >= 0) {
        ::close(s.folder);
        s.folder = -1;
    }
    s.way = Way::None;
}

Result<void> SafeFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (!ok_) return error_;
    if (committed_) return Failed("This file has already been saved.");
    State& s = *state_;
    if (!bytes.empty() && s.way == Way::InPlace) earlier_ = Earlier::PartWritten;
    while (!bytes.empty()) {
        const ssize_t n = ::write(s.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Failed(CannotWrite(n < 0 ? errno : ENOSPC));
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        s.written += static_cast<std::uint64_t>(n);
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
        if (::ftruncate(s.fd, static_cast<off_t>(s.written)) != 0)
            return Failed(CannotWrite(errno));
        if (synced && ::fsync(s.fd) != 0) return Failed(CannotWrite(errno));
    }
    if (s.way == Way::InPlace || s.way == Way::Device) {
        const int closed = ::close(s.fd);
        s.fd = -1;
        if (closed != 0) return Failed(CannotWrite(errno));
        committed_ = true;
        Discard();
        return {};
    }

    if (synced && ::fsync(s.fd) != 0) return Failed(CannotWrite(errno));
    if (s.way == Way::Nameless && earlier_ == Earlier::None) {
        const int err = s.LinkAsTarget();
        if (err == 0) {
            const int closed = ::close(s.fd);
            s.fd = -1;
            if (closed == 0) return Committed();
            // A file that may not hold what was written goes, as a temporary file would.
            const int reason = errno;
            ::unlinkat(s.folder, s.leaf.c_str(), 0);
            return Failed(CannotWrite(reason));
        }
        if (err != EEXIST) return Failed(CannotWrite(err));
        // Someone made the target meanwhile: it is replaced as an earlier file would be.
    }
    // The file replaced is freed when its last name and handle go: inside the rename, where on
    // ext4 that takes a millisecond for a large file, unless a handle keeps it until after. The
    // rename is then short, and so is the moment in which a kill leaves the temporary name.
    s.replaced = ::openat(s.folder, s.leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (s.way == Way::Nameless) {
        if (const int err = s.LinkNameless(); err != 0) return Failed(CannotWrite(err));
    }
    const int closed = ::close(s.fd);
    s.fd = -1;
    if (closed != 0) return Failed(CannotWrite(errno));
    if (::renameat(s.folder, s.temporary.c_str(), s.folder, s.leaf.c_str()) != 0)
        return Failed(CannotWrite(errno));
    s.temporary.clear();
    Disarm(s.slot);
    s.slot = -1;
    return Committed();
}

Result<void> SafeFileWriter::Committed() {
    State& s = *state_;
    earlier_ = Earlier::Gone;
    committed_ = true;
    // Without this the new name may not be on the disk yet; some file systems cannot sync a
    // folder and say EINVAL, which leaves nothing more to do.
    if (durability_ == Durability::Synced && s.folder_readable && ::fsync(s.folder) != 0 &&
        errno != EINVAL) {
        const int err = errno;
        Fail("This file was saved but may not be on the disk yet (" + Reason(err) + ").");
        return error_;
    }
    Discard();
    return {};
}

namespace detail {

void UseNamedTemporaryFilesOnly(bool on) { g_named_only.store(on); }

}  // namespace detail

}  // namespace ripper::platform
