// ripper-cli: the command line of the ripping tool, with the core and without a window.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/map_command.h"
#include "cli/rip_command.h"
#include "cli/usage.h"

namespace {

void PrintHelp() {
    std::printf(
        "Usage:\n%s%s"
        "ripper-cli --help\n"
        "    Prints this help.\n"
        "ripper-cli --version\n"
        "    Prints the version.\n"
        "\n"
        "Exit status: 0 when done, 1 when a file could not be read or written, 2 when the\n"
        "command line was not understood.\n",
        ripper::cli::kRipUsage, ripper::cli::kMapUsage);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ripper::cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return BadUsage(stderr, "no save state or command was given (see ripper-cli --help)");
    const std::string& first = args[0];
    if (first == "--help") {
        PrintHelp();
        return kExitSuccess;
    }
    if (first == "--version") {
        std::printf("%s %s\n", kProgramName, RIPPER_VERSION);
        return kExitSuccess;
    }
    if (first == "map")
        return RunMapCommand(std::vector<std::string>(args.begin() + 1, args.end()), stdout,
                             stderr);
    return RunRipCommand(args, stdout, stderr);
}
