// ripper-cli: the command line of the ripping tool, with the core and without a window.

#include <csignal>
#include <string>
#include <vector>

#include "cli/command_line.h"

#if defined(_WIN32)
#include "cli/console_streams.h"
#include "platform/win32/text.h"

// The wide entry: Windows hands every argument over in UTF-16, whatever the code page, and the
// program takes paths in UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int n = 1; n < argc; ++n) args.push_back(ripper::platform::win32::Narrow(argv[n]));
    int status;
    {
        const ripper::cli::ConsoleStreams streams;
        status = ripper::cli::RunCommandLine(args, streams.Out(), streams.Err());
    }
    return status;
}
#else
int main(int argc, char** argv) {
    // A reader that goes away (a pipe into head, a FIFO given as an output) is then an error of
    // the file written, reported in its place, instead of the silent end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    return ripper::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), stdout,
                                       stderr);
}
#endif
