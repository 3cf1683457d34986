// The window program's own command line: --help and --version print their text and end the
// program before any window opens, as a desktop's launcher and the manual page expect. Every
// other argument is left to the window (Qt takes its own options).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ripper::app {

inline constexpr const char* kWindowHelp =
    "Usage: ripper [--help] [--version]\n"
    "\n"
    "Opens the window of the Kestova Ripping Tool: the load dialog comes first, where you pick a\n"
    "save state and the game it comes from; the window then shows its palette and tiles and\n"
    "writes them as picture sheets. ripper-cli rips the same sheets from the command line.\n"
    "\n"
    "  --help     Prints this text and ends.\n"
    "  --version  Prints the version and ends.\n";

// What --help or --version, whichever comes first, asks to be printed; nothing when the window
// should open. `version` is the program's version number.
inline std::optional<std::string> PrintedInstead(int argc, const char* const* argv,
                                                 std::string_view version) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") return kWindowHelp;
        if (arg == "--version") return "ripper " + std::string(version) + "\n";
        if (arg == "--") break;
    }
    return std::nullopt;
}

}  // namespace ripper::app
