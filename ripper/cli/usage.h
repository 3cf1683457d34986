// How ripper-cli speaks of itself: its name, its exit statuses, and the line that says a
// command line was not understood.
#pragma once

#include <cstdio>
#include <string>

namespace ripper::cli {

inline constexpr const char* kProgramName = "ripper-cli";

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadUsage = 2;

// Prints "ripper-cli: <what>" and gives the exit status of a bad usage.
inline int BadUsage(std::FILE* err, const std::string& what) {
    std::fprintf(err, "%s: %s\n", kProgramName, what.c_str());
    return kExitBadUsage;
}

}  // namespace ripper::cli
