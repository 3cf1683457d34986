// Saving and loading a map document as a window does it: the document's own file operations,
// with what went wrong said in a box.
#pragma once

#include <string>

#include "map/map_document.h"

namespace ripper::forms {

// Writes the map file (see cMap::Write); a failure is an error box naming the file. True when
// done.
bool SaveMap(const map::cMap& map, const std::string& fPath);

// Reads the map file (see cMap::Read); a file that is no map file is the program's own box
// (kNotAKestovaMap), any other failure an error box naming the file. True when done.
bool LoadMap(map::cMap& map, const std::string& fPath);

}  // namespace ripper::forms
