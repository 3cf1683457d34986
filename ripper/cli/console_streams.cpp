#include "cli/console_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

namespace ripper::cli {

namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// How many bytes at the end of text start a UTF-8 character that the next read completes.
std::size_t CutShort(const std::string& text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

void Show(HANDLE console, const std::string& text) {
    if (text.empty()) return;
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    for (std::size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
        if (!::WriteConsoleW(console, wide.data() + at, want, &written, nullptr) || written == 0)
            return;
        at += written;
    }
}

// A stream on the write end of a pipe (which the stream then owns), unbuffered so that each line
// reaches the console when it is printed; nullptr when it cannot be made.
std::FILE* StreamOn(HANDLE write) {
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(write), _O_TEXT);
    if (fd < 0) {
        ::CloseHandle(write);
        return nullptr;
    }
    std::FILE* stream = ::_fdopen(fd, "w");
    if (stream == nullptr) {
        ::_close(fd);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

}  // namespace

// One pipe for everything that goes to the console, read by one thread, so that the lines of
// the output and of the errors keep their order there.
struct ConsoleStreams::Console {
    HANDLE read = nullptr;
    HANDLE console = nullptr;
    std::thread shower;

    void Run() {
        std::string pending;
        char chunk[4096];
        DWORD got = 0;
        while (::ReadFile(read, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            pending.append(chunk, got);
            const std::size_t keep = CutShort(pending);
            Show(console, pending.substr(0, pending.size() - keep));
            pending.erase(0, pending.size() - keep);
        }
        Show(console, pending);
    }
};

ConsoleStreams::ConsoleStreams() {
    const HANDLE outHandle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE errHandle = ::GetStdHandle(STD_ERROR_HANDLE);
    const bool outConsole = IsConsole(outHandle), errConsole = IsConsole(errHandle);
    if (!outConsole && !errConsole) return;
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, 0)) return;  // the bytes as they are, then
    HANDLE second = nullptr;
    if (outConsole && errConsole &&
        !::DuplicateHandle(::GetCurrentProcess(), write, ::GetCurrentProcess(), &second, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        ::CloseHandle(read);
        ::CloseHandle(write);
        return;
    }
    console_ = std::make_unique<Console>();
    console_->read = read;
    console_->console = outConsole ? outHandle : errHandle;
    if (outConsole) {
        out_ = StreamOn(write);
        if (errConsole) err_ = StreamOn(second);
    } else {
        err_ = StreamOn(write);
    }
    if (out_ == nullptr) out_ = stdout;
    if (err_ == nullptr) err_ = stderr;
    console_->shower = std::thread([console = console_.get()] { console->Run(); });
}

ConsoleStreams::~ConsoleStreams() {
    if (!console_) return;
    // Closing the write ends lets the thread read to the end of the pipe.
    if (out_ != stdout) std::fclose(out_);
    if (err_ != stderr) std::fclose(err_);
    console_->shower.join();
    ::CloseHandle(console_->read);
}

}  // namespace ripper::cli
