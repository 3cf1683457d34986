// ripper-cli's level command: the whole level as one picture per plane, from the layout the save
// state holds.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/state_run.h"
#include "levelart/tables.h"
#include "tiles/picture_files.h"
#include "tiles/tiled_map.h"

namespace ripper::cli {

struct LevelOptions {
    std::vector<std::string> states;
    StateRequest request;
    std::string out = ".";
    Verbosity verbosity = Verbosity::Normal;
    tiles::ImageOptions image;
    bool foreground = true;
    bool background = true;
    // One picture of the level as the game shows it (level_composed), in place of the planes':
    // the backdrop, then both planes by priority (see tiles/composed_picture.h).
    bool composed = false;
    // In the composed picture, the rows under the water level in the underwater palette: on,
    // off, or (none) on where the kind keeps a water level.
    std::optional<bool> water;
    // A Tiled map of the level (level.tmx, its tileset and the tileset's PNG image) in place of
    // the pictures, over the large tiles or the 16x16 tiles.
    std::optional<tiles::TiledTiles> tiled;
    // The game's ROM, for a kind whose layout lies there; empty for none.
    std::string rom;
};

// Writes level_fg.<ext> and level_bg.<ext> (the planes asked for; level_composed.<ext> when
// composed) of each state into its folder
// (see OutputFolders) and prints to out the path of each with the plane's size in tiles and
// pixels ("<path>: 7 x 2 tiles of 128x128, 896 x 256 pixels"). An empty plane is said on err,
// naming the save state. A state that cannot be drawn is reported and the others are still
// drawn. With `tiled`, writes the Tiled map of both planes instead (see tiles/tiled_map.h) and
// prints its three paths, the map's with its size. Returns the exit status.
int Level(const LevelOptions& options, std::FILE* out, std::FILE* err);

}  // namespace ripper::cli
