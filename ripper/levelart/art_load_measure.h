// Whether a level's art looks all loaded. A state saved while the game was still loading the
// level (an intro, a title card) holds the level's layout and large tiles, but the patterns they
// name are still blank in the video RAM, or the 16x16 tiles they name are still empty (the rest
// of the 16x16 table, and the patterns, still those of the intro's own scene), and every
// picture ripped from it is garbled. The figures say how much of the level that is; the notice
// speaks when it is a large share.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "levelart/level_layout.h"
#include "levelart/tables.h"

namespace ripper::levelart {

struct ArtLoadFigures {
    // Layout cells of both planes that are not 0 and whose large tile names at least one
    // pattern other than 0 (cell 0 and pattern 0 are the games' empty ones).
    int cells = 0;
    // Of those, the cells whose large tile names blank patterns in more than half of the
    // places where it names one.
    int blankCells = 0;
    // The 16x16 tiles other than 0 that the large tiles of the layout's cells (other than 0)
    // name, each counted once.
    int tiles = 0;
    // Of those, the tiles still empty: none of their four mappings names a pattern other than 0.
    int emptyTiles = 0;
    double BlankShare() const { return cells == 0 ? 0.0 : double(blankCells) / cells; }
    double EmptyTileShare() const { return tiles == 0 ? 0.0 : double(emptyTiles) / tiles; }
};

// Measures the tables as the kind reads them against the layout.
ArtLoadFigures MeasureArtLoad(const LevelArt& art, const LevelLayout& layout, LoadAs kind);

// The share of blank cells from which the notice speaks: a whole level has a few blank-looking
// places at most, a level still loading most of its cells.
inline constexpr double kBlankShareNotice = 0.25;

// The share of empty 16x16 tiles from which the notice speaks. A whole level's large tiles name
// few or none (in states saved in play in 36 levels of Sonic 1, 2 and 3, at most 8 of 638,
// 1.3%); a state saved in Sonic 3's Angel Island intro, before the game loads the zone's main
// 16x16 tiles, a fifth (147 of 746), while almost no pattern is blank; one saved in a Sonic
// 2 title card while the game fills the table, 37% to 47%.
inline constexpr double kEmptyTileShareNotice = 0.1;

// The notice for figures whose blank share reaches kBlankShareNotice, or whose empty-tile share
// reaches kEmptyTileShareNotice, or nothing.
std::optional<std::string> ArtNotLoadedNotice(const ArtLoadFigures& figures);

// The same for a loaded state: its layout read from its bytes, the tables as loaded. Nothing for
// a kind whose layout is not known or a layout that cannot be read.
std::optional<std::string> ArtNotLoadedNotice(std::span<const std::uint8_t> state,
                                              const LevelArt& art, LoadAs kind);

}  // namespace ripper::levelart
