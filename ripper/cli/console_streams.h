// ripper-cli's standard output and errors on Windows: the program's text is UTF-8, and a console
// shows it in any code page only when it is handed over as UTF-16.
#pragma once

#include <cstdio>
#include <memory>

namespace ripper::cli {

// While one lives, Out() and Err() are streams that take UTF-8: stdout and stderr as they are
// where they lead to a file or a pipe (the bytes pass unchanged), and, where they lead to a
// console, a pipe whose text a thread of its own writes to that console as UTF-16. Both streams
// are closed, and everything written to them shown, when it ends.
class ConsoleStreams {
public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

    std::FILE* Out() const { return out_; }
    std::FILE* Err() const { return err_; }

private:
    struct Console;
    std::unique_ptr<Console> console_;
    std::FILE* out_ = stdout;
    std::FILE* err_ = stderr;
};

}  // namespace ripper::cli
