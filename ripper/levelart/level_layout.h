// The level layout a save state holds beside the tile tables: which large tile stands at each
// cell of the foreground and the background plane, in the 68000 RAM image that starts at
// 0x2478 in the file. Each kind keeps it in its own format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "levelart/tables.h"

namespace ripper::levelart {

// One plane: columns x rows layout bytes, row by row, as the game keeps them.
struct LayoutPlane {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> cells;
    std::uint8_t at(int column, int row) const { return cells[row * columns + column]; }
};

struct LevelLayout {
    LayoutPlane foreground;
    LayoutPlane background;
};

// The kinds whose layout is known: Sonic1, Sonic2, Sonic3 and SonicCD (whose large tiles come
// from the MMD file).
bool HasLevelLayout(LoadAs kind);

// Reads both planes from the bytes of a save state, or, for a kind that keeps its layout in the
// game's ROM, from the ROM's bytes at the address the state's RAM holds. Refused, without
// reading past the RAM image or the ROM, for a kind whose layout is not known, for bytes too
// short, for a layout whose header claims sizes the format cannot have or points outside it, and
// for a ROM layout without the ROM or past its end.
Result<LevelLayout> ReadLevelLayout(std::span<const std::uint8_t> state, LoadAs kind,
                                    const std::string& file = {},
                                    std::span<const std::uint8_t> rom = {});

// True when the kind's layout lies in the game's ROM (so that reading it needs the ROM).
bool LayoutInRom(LoadAs kind);

// Refuses bytes that are not a Mega Drive ROM image (a ROM header that starts "SEGA" at $100),
// naming file.
Result<void> CheckMegaDriveRom(std::span<const std::uint8_t> rom, const std::string& file);

// Reads a Mega Drive ROM image whole (the largest, with a bank mapper, are 8 MB: a longer file
// is read that far) and checks it as CheckMegaDriveRom does; errors name path.
Result<std::vector<std::uint8_t>> ReadMegaDriveRom(const std::string& path);

// The ROM address the state's RAM holds for the kind's layout (only for LayoutInRom kinds).
std::uint32_t LayoutRomAddress(std::span<const std::uint8_t> state, LoadAs kind);

// The element of the kind's large-tile table a layout byte draws, or -1 for an empty cell.
int LargeTileOf(LoadAs kind, std::uint8_t cell);

// The plane without its trailing columns and rows in which every cell is 0 (nothing inside is
// cut); no columns and no rows when every cell is 0.
LayoutPlane Trimmed(const LayoutPlane& plane);

}  // namespace ripper::levelart
