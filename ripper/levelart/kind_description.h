// A kind of save state as data: its names, and where each table of its level lies and in which
// shape. The built-in kinds and the kinds users write are descriptions of the same form, read
// from TOML text (see the README's "Kind files").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ripper::levelart {

// How a kind keeps its level layout.
enum class LayoutFormat : std::uint8_t {
    None,    // not known
    Sonic1,  // 8 rows of $40 foreground then $40 background bytes; 0 empty, n chunk n - 1
    Sonic2,  // 16 rows of $80 foreground then $80 background bytes, each a chunk's number
    Sonic3,  // a header (chunks per row and rows of each plane), 32 pairs of row pointers, rows
};

struct KindDescription {
    std::string name;       // the load dialog's item text: "Sonic 1 Save State"
    std::string shortName;  // the command line's: "sonic1"
    std::string notice;     // said before a load of the kind; empty for none

    // 68000 addresses ($FF0000 to $FFFFFF) unless said otherwise.
    std::uint32_t palette = 0;  // 64 colour words
    // Where the game keeps them, for a level with water: the 64 colour words it shows under the
    // water line, and the water level, a word: the pixel row of the level where the water
    // begins (the steady level, without the surface's sway).
    std::optional<std::uint32_t> underwaterPalette;
    std::optional<std::uint32_t> waterLevel;
    int patternBits = 11;  // how many low bits of a mapping word name its pattern

    std::uint32_t tiles16x16 = 0;
    int tiles16x16Count = 1024;

    int side = 128;                                // of the large tiles: 128 or 256
    std::optional<std::uint32_t> largeTiles;       // in the RAM
    std::optional<std::uint32_t> largeTilesInMmd;  // or this byte offset of the MMD file
    int firstLargeTile = 0;  // the table element of the tile stored at the address
    int largeTileCount = 256;
    int tileBits = 10;  // of a chunk entry, the low bits that name its 16x16 tile
    int hflipBit = 10;
    int vflipBit = 11;

    LayoutFormat layout = LayoutFormat::None;
    std::uint32_t layoutAddress = 0;
    // When set, the layout is not in the RAM: the longword at this RAM address holds where it
    // lies in the game's ROM, and layoutAddress is unused.
    std::optional<std::uint32_t> layoutRomPointer;

    bool operator==(const KindDescription&) const = default;
};

// Where a 68000 RAM address lies in a save state's Gens layout.
std::uint32_t GensOffset(std::uint32_t ramAddress);

// Bytes a large tile of the side holds: 128 (128x128) or 512 (256x256).
inline int LargeTileBytes(int side) { return side == 256 ? 512 : 128; }

// Reads a kind from the text of a kind file. An error names the file, the line and the key:
// text that is not TOML, a key missing or of the wrong type, a key not known, a table outside
// the 68000 RAM (or the MMD file's first 3 x 64 KB), or a size or bit the format cannot have.
Result<KindDescription> ReadKindDescription(std::string_view text, const std::string& file);

}  // namespace ripper::levelart
