// Telling from a save state alone which game it comes from: each kind keeps its palette, its
// tables and its layout in its own places and shapes, and in a state of that game they agree
// with each other (the layout names chunks that exist, the chunks name 16x16 tiles that exist,
// the tiles name patterns that are drawn). Every kind is scored; one is chosen only when it is
// clearly best.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "levelart/tables.h"

namespace ripper::levelart {

struct KindScore {
    LoadAs kind = LoadAs::Sonic1;
    double score = 0;  // 0 (nothing of the kind) to 1 (everything agrees)
    std::string why;   // what was found, for --verbose: "palette 64/64, layout 88 cells, ..."
};

struct Recognition {
    std::vector<KindScore> scores;  // every kind the run knows, best first
    std::optional<LoadAs> kind;     // the best, when it is clearly best
};

// Scores every kind on the bytes of a save state in the Gens layout.
Recognition RecogniseKind(std::span<const std::uint8_t> state);

// When the state, loaded as kind, would show nothing (every 8x8 pattern blank, every 16x16 tile
// zero, or a level layout with nothing in it): a notice that says what is empty, and names the
// kind the state looks like instead, if one clearly.
std::optional<std::string> EmptyTablesNotice(std::span<const std::uint8_t> state, LoadAs kind);

// When another kind is clearly the state's, by its recognition: a notice that names it.
std::optional<std::string> OtherKindNotice(const Recognition& recognition, LoadAs kind);

}  // namespace ripper::levelart
