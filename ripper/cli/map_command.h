// The "map" command of ripper-cli: makes a new map file, or prints what a map file holds.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ripper::cli {

// The command's usage lines, for the program's help.
extern const char* const kMapUsage;

// args: what follows "map" on the command line. Prints its findings to out; errors, and the
// map document's reports, go to err as "ripper-cli: ..." lines. Returns the exit status.
int RunMapCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace ripper::cli
