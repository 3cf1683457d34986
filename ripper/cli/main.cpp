// ripper-cli: the command line of the ripping tool, with the core and without a window.

#include <string>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    return ripper::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), stdout,
                                       stderr);
}
