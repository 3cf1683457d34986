// Whether a level's art looks all loaded. A state saved while the game was still loading the
// level (an intro, a title card) holds the level's layout and tiles, but the patterns they name
// are still blank in the video RAM, and every picture ripped from it is garbled. The figures say
// how much of the level that is; the notice speaks when it is a large share.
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
    double BlankShare() const { return cells == 0 ? 0.0 : double(blankCells) / cells; }
};

// Measures the tables as the kind reads them against the layout.
ArtLoadFigures MeasureArtLoad(const LevelArt& art, const LevelLayout& layout, LoadAs kind);

// The share of blank cells from which the notice speaks: a whole level has a few blank-looking
// places at most, a level still loading most of its cells.
inline constexpr double kBlankShareNotice = 0.25;

// The notice for figures whose blank share reaches kBlankShareNotice, or nothing.
std::optional<std::string> ArtNotLoadedNotice(const ArtLoadFigures& figures);

// The same for a loaded state: its layout read from its bytes, the tables as loaded. Nothing for
// a kind whose layout is not known or a layout that cannot be read.
std::optional<std::string> ArtNotLoadedNotice(std::span<const std::uint8_t> state,
                                              const LevelArt& art, LoadAs kind);

}  // namespace ripper::levelart
