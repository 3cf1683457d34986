// How ripper-cli speaks: its name, its exit statuses, and its lines on stdout and stderr, with
// the control characters of names escaped so that one line stays one line and nothing reaches
// the terminal as a command.
#pragma once

#include <cstdio>
#include <string>

#include "core/result.h"

namespace ripper::cli {

inline constexpr const char* kProgramName = "ripper-cli";

// The end of `ripper-cli info --help`: info writes no files, so it says only how it ends.
inline constexpr const char* kInfoFooter =
    "Writes no files. Exit status: 0 when every state was described, 1 when one could not be\n"
    "read, 2 when the command line was not understood.";

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadUsage = 2;

// The text with every control character written as an escape: \n, \r, \t, \xNN for the other
// C0 controls and 0x7F, \u0080 to \u009f for the C1 controls; \\ for a backslash; and \xNN for
// every byte that is not part of a valid UTF-8 character. Other characters pass as they are. On
// Windows, where the backslash separates folders, it passes as it is.
std::string Printable(const std::string& text);

// A path as the system writes it, for printing: on Windows every slash becomes the backslash
// that separates folders there (the program joins names with slashes, and either can be typed);
// elsewhere the path as it is.
std::string NativePath(const std::string& path);

// Prints "ripper-cli: <what>" and gives the exit status of a bad usage.
int BadUsage(std::FILE* err, const std::string& what);

// Prints "ripper-cli: <file>: <what><consequence>" (without the file when the error names
// none, the file as a native path) and gives the exit status of a failure.
int Failure(std::FILE* err, const Error& error, const std::string& consequence = {});

// Prints "ripper-cli: <text>", a notice that is no error.
void Notice(std::FILE* err, const std::string& text);

// Flushes what the command printed to out; a write that failed turns status into a failure,
// said on err (a full disk), or not said at all when out has no reader (a closed pipe, a closed
// output).
int Finish(std::FILE* out, std::FILE* err, int status);

}  // namespace ripper::cli
