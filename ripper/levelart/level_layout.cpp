#include "levelart/level_layout.h"

#include <algorithm>

#include "core/counted.h"
#include "savestate/machine_image.h"

namespace ripper::levelart {

namespace {

using savestate::kGensWorkRam;
using savestate::kWorkRamBytes;

// Where a 68000 RAM address ($FF0000 on) lies in a save state.
constexpr std::uint32_t Ram(std::uint32_t address) { return kGensWorkRam + (address & 0xFFFF); }

// Sonic 1: v_lvllayout, 8 rows of $80 bytes, $40 foreground then $40 background.
constexpr std::uint32_t kSonic1Layout = Ram(0xFFA400);
// Sonic CD: map_layout, in the same format as Sonic 1.
constexpr std::uint32_t kSonicCdLayout = Ram(0xFFA000);
// Sonic 2: Level_Layout, 16 rows of $100 bytes, $80 foreground then $80 background.
constexpr std::uint32_t kSonic2Layout = Ram(0xFF8000);
// Sonic 3: Level_layout_header, four words (foreground chunks per row, background chunks per
// row, foreground rows, background rows), then Level_layout_main, 32 pairs of row pointers
// (foreground, background) into the $FFFF page, the rows after them, $1000 bytes in all.
constexpr std::uint32_t kSonic3Header = 0xFF8000;
constexpr std::uint32_t kSonic3Pointers = 0xFF8008;
constexpr std::uint32_t kSonic3End = 0xFF9000;
constexpr int kSonic3MaxRows = 32;

Error Refused(const std::string& file, const std::string& what) {
    return {file, "The level layout cannot be read: " + what};
}

// Interleaved planes: each of `rows` rows holds `columns` foreground bytes then as many
// background ones.
LevelLayout Interleaved(std::span<const std::uint8_t> bytes, int columns, int rows) {
    LevelLayout layout;
    for (LayoutPlane* plane : {&layout.foreground, &layout.background}) {
        plane->columns = columns;
        plane->rows = rows;
        plane->cells.reserve(static_cast<std::size_t>(columns) * rows);
    }
    for (int r = 0; r < rows; ++r) {
        const auto row = bytes.subspan(static_cast<std::size_t>(r) * 2 * columns);
        layout.foreground.cells.insert(layout.foreground.cells.end(), row.begin(),
                                       row.begin() + columns);
        layout.background.cells.insert(layout.background.cells.end(), row.begin() + columns,
                                       row.begin() + 2 * columns);
    }
    return layout;
}

std::uint16_t WordAt(std::span<const std::uint8_t> state, std::uint32_t address) {
    const std::uint32_t at = Ram(address);
    return static_cast<std::uint16_t>(state[at] << 8 | state[at + 1]);
}

Result<LevelLayout> Sonic3Layout(std::span<const std::uint8_t> state, const std::string& file) {
    const int columns[2] = {WordAt(state, kSonic3Header), WordAt(state, kSonic3Header + 2)};
    const int rows[2] = {WordAt(state, kSonic3Header + 4), WordAt(state, kSonic3Header + 6)};
    LevelLayout layout;
    LayoutPlane* planes[2] = {&layout.foreground, &layout.background};
    for (int p = 0; p < 2; ++p) {
        const char* name = p == 0 ? "foreground" : "background";
        if (rows[p] > kSonic3MaxRows)
            return Refused(file, "its header gives the " + std::string(name) + " " +
                                     std::to_string(rows[p]) + " rows; it can have at most " +
                                     std::to_string(kSonic3MaxRows) + ".");
        if (columns[p] > static_cast<int>(kSonic3End - kSonic3Pointers))
            return Refused(file, "its header gives the " + std::string(name) + " rows " +
                                     std::to_string(columns[p]) + " cells, more than it holds.");
        planes[p]->columns = columns[p];
        planes[p]->rows = rows[p];
        for (int r = 0; r < rows[p]; ++r) {
            const std::uint32_t pointer =
                0xFF0000u | WordAt(state, kSonic3Pointers + 4 * r + 2 * p);
            if (pointer < kSonic3Pointers + 4 * kSonic3MaxRows ||
                pointer + static_cast<std::uint32_t>(columns[p]) > kSonic3End)
                return Refused(file, "its " + std::string(name) + " row " + std::to_string(r) +
                                         " points outside the layout.");
            const auto row = state.subspan(Ram(pointer), static_cast<std::size_t>(columns[p]));
            planes[p]->cells.insert(planes[p]->cells.end(), row.begin(), row.end());
        }
    }
    return layout;
}

}  // namespace

bool HasLevelLayout(LoadAs kind) { return kind != LoadAs::SonicCrackers; }

Result<LevelLayout> ReadLevelLayout(std::span<const std::uint8_t> state, LoadAs kind,
                                    const std::string& file) {
    if (!HasLevelLayout(kind))
        return Error{file, std::string("The level layout of a ") + ItemText(kind) +
                               " is not known, so no level picture can be made of it."};
    if (state.size() < kGensWorkRam + kWorkRamBytes)
        return Refused(file, "the file is " + Counted(state.size(), "byte", "bytes") +
                                 " long and ends inside the RAM image.");
    switch (kind) {
        case LoadAs::Sonic1:
            return Interleaved(state.subspan(kSonic1Layout, 0x400), 0x40, 8);
        case LoadAs::SonicCD:
            return Interleaved(state.subspan(kSonicCdLayout, 0x400), 0x40, 8);
        case LoadAs::Sonic2:
            return Interleaved(state.subspan(kSonic2Layout, 0x1000), 0x80, 16);
        case LoadAs::Sonic3:
            return Sonic3Layout(state, file);
        case LoadAs::SonicCrackers:
            break;
    }
    return Error{file, "The level layout of this kind is not known."};
}

int LargeTileOf(LoadAs kind, std::uint8_t cell) {
    switch (kind) {
        // Chunk n (from 1; the top bit marks a loop, for collision only) is stored n - 1
        // chunks into the table the tool reads from one chunk earlier, so it is element n.
        case LoadAs::Sonic1:
            return cell == 0 ? -1 : ((cell - 1) & 0x7F) + 1;
        // The same numbering, with the MMD file's first chunk as element 0.
        case LoadAs::SonicCD:
            return cell == 0 ? -1 : (cell - 1) & 0x7F;
        default:
            return cell;
    }
}

LayoutPlane Trimmed(const LayoutPlane& plane) {
    int columns = 0, rows = 0;
    for (int r = 0; r < plane.rows; ++r)
        for (int c = 0; c < plane.columns; ++c)
            if (plane.at(c, r) != 0) {
                columns = std::max(columns, c + 1);
                rows = std::max(rows, r + 1);
            }
    LayoutPlane trimmed;
    trimmed.columns = columns;
    trimmed.rows = rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) trimmed.cells.push_back(plane.at(c, r));
    return trimmed;
}

}  // namespace ripper::levelart
