// ripper-cli's screen command: the screen each save state was saved on, as a PNG file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ripper::cli {

// Writes screen.png of each state into its folder (see OutputFolders) and prints its path with
// the frame's size ("<path>: 320 x 224 pixels"). A state that cannot be read or drawn (one whose
// format keeps no VDP registers) is reported and the others are still drawn. Returns the exit
// status.
int Screen(const std::vector<std::string>& states, const std::string& folder, std::FILE* out,
           std::FILE* err);

}  // namespace ripper::cli
