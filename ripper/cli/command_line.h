// The command line of ripper-cli: its commands, options and help, read by CLI11.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ripper::cli {

// args without the program's name. Prints help and results to out, errors to err; returns the
// exit status: 0 done, 1 a file could not be read or written, 2 a command line not understood.
int RunCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace ripper::cli
