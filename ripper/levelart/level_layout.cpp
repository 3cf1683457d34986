/*
 * Reads a level's layout grid of chunk numbers from a save state's work RAM, or from the game's
 * ROM when the kind keeps only a pointer to it in RAM. ReadLevelLayout chooses the path from the
 * kind's description. The Sonic1 and Sonic2 formats are fixed grids whose rows hold foreground
 * bytes, then background bytes, and Interleaved splits them. The Sonic3 format has a header of
 * sizes and row pointers that Sonic3Layout follows, checking each against the layout's bounds.
 * LargeTileOf turns a cell into an element of the large-tile table, and Trimmed cuts a plane down
 * to its used part.
 */
#include "levelart/level_layout.h"

#include <algorithm>
#include <cstdio>

#include "core/counted.h"
#include "levelart/kinds.h"
#include "platform/files.h"
#include "savestate/machine_image.h"

namespace ripper::levelart {

namespace {

using savestate::kGensWorkRam;
using savestate::kWorkRamBytes;

// Where a 68000 RAM address ($FF0000 on) lies in a save state.
constexpr std::uint32_t Ram(std::uint32_t address) { return kGensWorkRam + (address & 0xFFFF); }

// The Sonic 3 format: a header of four words (foreground chunks per row, background chunks per
// row, foreground rows, background rows), then 32 pairs of row pointers (foreground, background)
// into the same $FFxxxx page, the rows after them, $1000 bytes in all.
constexpr std::uint32_t kSonic3PointersAt = 8;
// Rows may only lie within these $1000 bytes from the header, and no row may be wider than what
// follows the pointer table.
constexpr std::uint32_t kSonic3Bytes = 0x1000;
// 32 pointer pairs sit between the header and the rows, so a plane has at most 32 rows.
constexpr int kSonic3MaxRows = 32;

// Six digits, for a 24-bit 68000 address: 0x400 prints as 000400.
std::string Hex(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

Error Refused(const std::string& file, const std::string& what) {
    return {file, "The level layout cannot be read: " + what};
}

// Interleaved planes: each of `rows` rows holds `columns` foreground bytes then as many
// background ones.
LevelLayout Interleaved(std::span<const std::uint8_t> bytes, int columns, int rows) {
    // The caller must give at least rows * 2 * columns bytes, because the row subspans here are
    // not checked.
    LevelLayout layout;
    for (LayoutPlane* plane : {&layout.foreground, &layout.background}) {
        plane->columns = columns;
        plane->rows = rows;
        plane->cells.reserve(static_cast<std::size_t>(columns) * rows);
    }
    // Row r starts at r * 2 * columns. For the Sonic1 shape (0x40 by 8), row 1's foreground is
    // bytes 0x80 to 0xBF and its background is 0xC0 to 0xFF.
    for (int r = 0; r < rows; ++r) {
        const auto row = bytes.subspan(static_cast<std::size_t>(r) * 2 * columns);
        layout.foreground.cells.insert(layout.foreground.cells.end(), row.begin(),
                                       row.begin() + columns);
        layout.background.cells.insert(layout.background.cells.end(), row.begin() + columns,
                                       row.begin() + 2 * columns);
    }
    return layout;
}

// High byte first, as the 68000 stores words. Only the address's low 16 bits choose the offset, so
// any $FFxxxx address lands in the RAM image, and the caller must have checked the state's size.
std::uint16_t WordAt(std::span<const std::uint8_t> state, std::uint32_t address) {
    const std::uint32_t at = Ram(address);
    return static_cast<std::uint16_t>(state[at] << 8 | state[at + 1]);
}

Result<LevelLayout> Sonic3Layout(std::span<const std::uint8_t> state, std::uint32_t header,
                                 const std::string& file) {
    const std::uint32_t pointers = header + kSonic3PointersAt;
    const std::uint32_t end = header + kSonic3Bytes;
    // The header words hold foreground columns, background columns, foreground rows, then
    // background rows.
    const int columns[2] = {WordAt(state, header), WordAt(state, header + 2)};
    const int rows[2] = {WordAt(state, header + 4), WordAt(state, header + 6)};
    LevelLayout layout;
    LayoutPlane* planes[2] = {&layout.foreground, &layout.background};
    for (int p = 0; p < 2; ++p) {
        const char* name = p == 0 ? "foreground" : "background";
        if (rows[p] > kSonic3MaxRows)
            return Refused(file, "its header gives the " + std::string(name) + " " +
                                     std::to_string(rows[p]) + " rows; it can have at most " +
                                     std::to_string(kSonic3MaxRows) + ".");
        // No row could fit if it were wider than the span from the pointer table to the end, so
        // such a header is refused before any pointer is followed.
        if (columns[p] > static_cast<int>(end - pointers))
            return Refused(file, "its header gives the " + std::string(name) + " rows " +
                                     std::to_string(columns[p]) + " cells, more than it holds.");
        planes[p]->columns = columns[p];
        planes[p]->rows = rows[p];
        for (int r = 0; r < rows[p]; ++r) {
            // Pair r holds the foreground pointer at 4r and the background pointer at 4r + 2. Each
            // is a word within the $FF page.
            const std::uint32_t pointer = 0xFF0000u | WordAt(state, pointers + 4 * r + 2 * p);
            // A row must start after the whole 32-pair table, not just the pairs in use, and must
            // end within $1000 bytes of the header. With the header at $FF8000, a 0x60-cell row at
            // $FF8FC0 ends at $FF9020, past $FF9000, and is refused.
            if (pointer < pointers + 4 * kSonic3MaxRows ||
                pointer + static_cast<std::uint32_t>(columns[p]) > end)
                return Refused(file, "its " + std::string(name) + " row " + std::to_string(r) +
                                         " points outside the layout.");
            const auto row = state.subspan(Ram(pointer), static_cast<std::size_t>(columns[p]));
            planes[p]->cells.insert(planes[p]->cells.end(), row.begin(), row.end());
        }
    }
    return layout;
}

}  // namespace

bool HasLevelLayout(LoadAs kind) { return Describe(kind).layout != LayoutFormat::None; }

// A kind with a ROM pointer has its layout read from the ROM, whichever format it names.
bool LayoutInRom(LoadAs kind) { return Describe(kind).layoutRomPointer.has_value(); }

Result<void> CheckMegaDriveRom(std::span<const std::uint8_t> rom, const std::string& file) {
    // The header's system name: "SEGA MEGA DRIVE", "SEGA GENESIS", at times with a space first.
    const auto at = [&](std::size_t offset) {
        return rom.size() >= offset + 4 && rom[offset] == 'S' && rom[offset + 1] == 'E' &&
               rom[offset + 2] == 'G' && rom[offset + 3] == 'A';
    };
    if (at(0x100) || at(0x101)) return {};
    return Error{file,
                 "This is not a Mega Drive ROM image: its header has no \"SEGA\" at $100. Give "
                 "the game's ROM as a plain binary file (.bin, .gen, .md)."};
}

Result<std::vector<std::uint8_t>> ReadMegaDriveRom(const std::string& path) {
    // Reads at most 8 MB from the start of the file.
    constexpr std::size_t kLargestRom = 8 * 1024 * 1024;
    Result<std::vector<std::uint8_t>> rom = platform::ReadFileStart(path, kLargestRom);
    if (!rom) return rom;
    RIPPER_TRY(CheckMegaDriveRom(*rom, path));
    return rom;
}

// The pointer is a long word, high word first: the words $0001 and $2340 give $12340. It is not
// checked here; ReadLevelLayout compares it with the ROM's size.
std::uint32_t LayoutRomAddress(std::span<const std::uint8_t> state, LoadAs kind) {
    const std::uint32_t pointer = *Describe(kind).layoutRomPointer;
    return static_cast<std::uint32_t>(WordAt(state, pointer)) << 16 | WordAt(state, pointer + 2);
}

Result<LevelLayout> ReadLevelLayout(std::span<const std::uint8_t> state, LoadAs kind,
                                    const std::string& file, std::span<const std::uint8_t> rom) {
    if (!HasLevelLayout(kind))
        return Error{file, std::string("The level layout of a ") + ItemText(kind) +
                               " is not known, so no level picture can be made of it."};
    // Every read below relies on the whole RAM image being present, so a shorter file is refused
    // before any offset is used.
    if (state.size() < kGensWorkRam + kWorkRamBytes)
        return Refused(file, "the file is " + Counted(state.size(), "byte", "bytes") +
                                 " long and ends inside the RAM image.");
    const KindDescription& d = Describe(kind);
    if (d.layoutRomPointer) {
        if (rom.empty())
            return Error{file, "The level layout of " + KindWords(kind) +
                                   " lies in the game's ROM, which the save state does not "
                                   "hold: give the ROM with ripper-cli level --rom FILE."};
        const std::uint32_t address = LayoutRomAddress(state, kind);
        // A layout in ROM has its RAM format's shape: 0x400 bytes for 0x40 by 8, or 0x1000 bytes
        // for 0x80 by 16.
        const std::uint32_t bytes = d.layout == LayoutFormat::Sonic1 ? 0x400 : 0x1000;
        // Comparing against rom.size() - address keeps address + bytes from overflowing.
        if (address >= rom.size() || rom.size() - address < bytes)
            return Refused(file, "the save state puts it at $" + Hex(address) +
                                     " in the ROM, which is " +
                                     Counted(rom.size(), "byte", "bytes") +
                                     " long: is it the ROM of this game?");
        const auto block = rom.subspan(address, bytes);
        return d.layout == LayoutFormat::Sonic1 ? Interleaved(block, 0x40, 8)
                                                : Interleaved(block, 0x80, 16);
    }
    switch (d.layout) {
        case LayoutFormat::Sonic1:
            return Interleaved(state.subspan(Ram(d.layoutAddress), 0x400), 0x40, 8);
        case LayoutFormat::Sonic2:
            return Interleaved(state.subspan(Ram(d.layoutAddress), 0x1000), 0x80, 16);
        case LayoutFormat::Sonic3:
            return Sonic3Layout(state, d.layoutAddress, file);
        case LayoutFormat::None:
            break;
    }
    return Error{file, "The level layout of this kind is not known."};
}

int LargeTileOf(LoadAs kind, std::uint8_t cell) {
    const KindDescription& d = Describe(kind);
    // Chunk n (from 1; the top bit marks a loop, for collision only) is stored n - 1 chunks
    // after the table's address, which is element `first` (Sonic 1 reads its table from one
    // chunk earlier, so chunk n is element n; the CD kind's MMD table starts with chunk 1).
    if (d.layout == LayoutFormat::Sonic1)
        return cell == 0 ? -1 : ((cell - 1) & 0x7F) + d.firstLargeTile;
    // In other formats cell 0 is a chunk too, so no cell is left out.
    return cell + d.firstLargeTile;
}

// Keeps the smallest top-left rectangle holding every non-zero cell, with columns and rows found
// separately. Cells at (3,0) and (1,2) give 4 columns and 3 rows, and a plane of zeros gives 0 by
// 0.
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
