// The main command of ripper-cli: rips a save state and writes the tile sheets its kind fills,
// as the window's dump commands write them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ripper::cli {

// The command's usage lines, for the program's help.
extern const char* const kRipUsage;

// args: the options and the save state. Prints the path of every file written to out; the
// kind's notice, errors and the core's reports go to err as "ripper-cli: ..." lines. Returns
// the exit status: 0 only when every file was written.
int RunRipCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace ripper::cli
