/*
 * Measures how much of a level's art is still unloaded and words a notice from it. MeasureArtLoad
 * first classifies each large tile once, by how many of the patterns it names through its 16x16
 * tiles are blank. It then walks the cells of both layout planes to count cells and mark which
 * large tiles are used, and finally counts the 16x16 tiles those used large tiles name.
 * ArtNotLoadedNotice words the figures when a share reaches its threshold; the overload taking a
 * state reads the layout first.
 */
#include "levelart/art_load_measure.h"

#include <array>
#include <cmath>

namespace ripper::levelart {

namespace {

// A 16x16 tile none of whose mappings names a pattern other than 0: not loaded yet, when a large
// tile names it.
bool Empty(const Tile16x16& tile) {
    // Pattern numbers outside 1 to kTiles8x8 - 1 count as naming nothing, as pattern 0 does.
    for (const TileMapping& m : tile.Mappings)
        if (m.Tile > 0 && m.Tile < kTiles8x8) return false;
    return true;
}

// Marks the 16x16 tiles other than 0 that the large tile names.
template <int N>
void MarkNamed(const LargeTile<N>& tile, std::array<bool, kTiles16x16>& named) {
    // Out-of-range entries are skipped, so a garbled entry cannot index outside named.
    for (const ChunkEntry& entry : tile.Entries)
        if (entry.Tile > 0 && entry.Tile < kTiles16x16) named[entry.Tile] = true;
}

// Counts every place where the large tile names a pattern through its 16x16 tiles, and how many of
// those patterns are blank. Strictly more than half must be blank: 3 of 6 is not mostly blank, 4
// of 6 is. With none named, namesPatterns is false and so is the result.
template <int N>
bool MostlyBlank(const LargeTile<N>& tile, const LevelArt& art,
                 const std::array<bool, kTiles8x8>& blank, bool& namesPatterns) {
    int named = 0;
    int blanks = 0;
    for (const ChunkEntry& entry : tile.Entries) {
        if (entry.Tile < 0 || entry.Tile >= kTiles16x16) continue;
        for (const TileMapping& m : art.Tiles16x16[entry.Tile].Mappings) {
            if (m.Tile <= 0 || m.Tile >= kTiles8x8) continue;
            ++named;
            blanks += blank[m.Tile];
        }
    }
    namesPatterns = named > 0;
    return 2 * blanks > named;
}

}  // namespace

ArtLoadFigures MeasureArtLoad(const LevelArt& art, const LevelLayout& layout, LoadAs kind) {
    std::array<bool, kTiles8x8> blank{};
    // A pattern is blank when it equals a default Tile8x8.
    for (int n = 0; n < kTiles8x8; ++n) blank[n] = art.Tiles8x8[n] == Tile8x8{};
    // Each large tile once; the cells then count what their tile is.
    std::array<bool, kLargeTiles> namesPatterns{};
    std::array<bool, kLargeTiles> mostlyBlank{};
    for (int t = 0; t < kLargeTiles; ++t) {
        bool names = false;
        // The kind picks the large table here, in LargeTileOf and in MarkNamed below; the three
        // choices must agree.
        mostlyBlank[t] = Fills256x256(kind) ? MostlyBlank(art.Tiles256x256[t], art, blank, names)
                                            : MostlyBlank(art.Tiles128x128[t], art, blank, names);
        namesPatterns[t] = names;
    }
    ArtLoadFigures figures;
    std::array<bool, kLargeTiles> used{};
    for (const LayoutPlane* plane : {&layout.foreground, &layout.background})
        for (std::uint8_t cell : plane->cells) {
            if (cell == 0) continue;  // an empty cell in every kind's layout
            // Cell values that the kind maps outside the large table are skipped.
            const int tile = LargeTileOf(kind, cell);
            if (tile < 0 || tile >= kLargeTiles) continue;
            used[tile] = true;
            // A used large tile that names no pattern is left out of the cell counts, but its
            // 16x16 tiles are still marked below.
            if (!namesPatterns[tile]) continue;
            ++figures.cells;
            figures.blankCells += mostlyBlank[tile];
        }
    // The 16x16 tiles the used large tiles name, whether or not those name patterns yet.
    std::array<bool, kTiles16x16> named{};
    for (int t = 0; t < kLargeTiles; ++t) {
        if (!used[t]) continue;
        if (Fills256x256(kind))
            MarkNamed(art.Tiles256x256[t], named);
        else
            MarkNamed(art.Tiles128x128[t], named);
    }
    for (int t = 0; t < kTiles16x16; ++t) {
        if (!named[t]) continue;
        ++figures.tiles;
        // For example, 20 named tiles with 3 empty give an EmptyTileShare of 0.15, which passes
        // the 0.1 threshold.
        figures.emptyTiles += Empty(art.Tiles16x16[t]);
    }
    return figures;
}

std::optional<std::string> ArtNotLoadedNotice(const ArtLoadFigures& figures) {
    const auto percent = [](double share) {
        // Lround rounds halves away from zero, so a share of 0.125 shows as 13.
        return std::to_string(static_cast<int>(std::lround(100 * share)));
    };
    std::string what;
    // The blank-cell share is checked first, so when both pass only it is worded; 30 blank cells
    // of 100 read "30%".
    if (figures.cells > 0 && figures.BlankShare() >= kBlankShareNotice)
        what = "in " + percent(figures.BlankShare()) +
               "% of the level's cells the tiles name patterns that are still blank";
    else if (figures.tiles > 0 && figures.EmptyTileShare() >= kEmptyTileShareNotice)
        what = percent(figures.EmptyTileShare()) +
               "% of the 16x16 tiles that the level's large tiles name are still empty";
    else
        return std::nullopt;
    return "The level's art may not be all loaded yet: " + what +
           ". The save state may have been saved while the game was loading the level (an "
           "intro, a title card); one saved later in the level rips whole.";
}

std::optional<std::string> ArtNotLoadedNotice(std::span<const std::uint8_t> state,
                                              const LevelArt& art, LoadAs kind) {
    // A kind without a known layout and an unreadable layout both give no notice rather than an
    // error.
    if (!HasLevelLayout(kind)) return std::nullopt;
    const Result<LevelLayout> layout = ReadLevelLayout(state, kind);
    if (!layout) return std::nullopt;
    return ArtNotLoadedNotice(MeasureArtLoad(art, *layout, kind));
}

}  // namespace ripper::levelart
