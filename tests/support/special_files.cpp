#include "support/special_files.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/text.h"
#else
#include <sys/stat.h>
#endif

namespace ripper::testing {

#if defined(_WIN32)

Pipe::Pipe(const TempFolder&) {
    static unsigned counter = 0;
    path_ = "\\\\.\\pipe\\ripper-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    const HANDLE server =
        ::CreateNamedPipeW(platform::win32::Widen(path_).c_str(), PIPE_ACCESS_DUPLEX,
                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE)
        ADD_FAILURE() << "cannot make the pipe " << path_;
    else
        server_ = server;
}

Pipe::~Pipe() {
    if (server_ != nullptr) ::CloseHandle(server_);
}

const char* NullDevice() { return "NUL"; }

#else

Pipe::Pipe(const TempFolder& folder) : path_(folder / "pipe") {
    if (::mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "cannot make the FIFO " << path_;
}

Pipe::~Pipe() = default;

const char* NullDevice() { return "/dev/null"; }

#endif

}  // namespace ripper::testing
