/*
 * Tests ReadLevelLayout, LargeTileOf and Trimmed on hand-built save states. Each state is zero
 * bytes up to the end of the RAM image, with a few big-endian words or cells placed from the RAM's
 * file offset, 0x2478. The cases check where each kind's layout lies and how its rows are
 * arranged. They also check which impossible headers are refused and with which message, how a
 * cell maps to a large tile for each kind, and that trimming cuts only the empty trailing edge.
 */
#include "levelart/level_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace ripper::levelart {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A save state long enough for the RAM image, every byte zero.
Bytes EmptyState() { return Bytes(0x12478, 0); }

// Stores word big-endian, high byte first, at file offset at.
void PutWord(Bytes& state, std::uint32_t at, unsigned word) {
    state[at] = static_cast<std::uint8_t>(word >> 8);
    state[at + 1] = static_cast<std::uint8_t>(word);
}

TEST(LevelLayout, InterleavedPlanesOfSonic1Sonic2AndCd) {
    const struct {
        LoadAs kind;
        std::uint32_t at;  // the layout's first byte in the file
        int columns, rows;
    } cases[] = {
        {LoadAs::Sonic1, 0xC878, 0x40, 8},
        {LoadAs::SonicCD, 0xC478, 0x40, 8},
        {LoadAs::Sonic2, 0xA478, 0x80, 16},
    };
    // Interleaved layouts store each row as its foreground cells followed by its background cells,
    // 2 x columns bytes per row. For Sonic 1, foreground (2, 1) lies at 0xC878 + 0x80 + 2 =
    // 0xC8FA.
    for (const auto& c : cases) {
        SCOPED_TRACE(ItemText(c.kind));
        Bytes state = EmptyState();
        // Foreground (2, 1) and the last background cell.
        state[c.at + 1 * 2 * c.columns + 2] = 0x11;
        // The last background cell is the last byte of row rows - 1, after its columns foreground
        // cells.
        state[c.at + (c.rows - 1) * 2 * c.columns + c.columns + c.columns - 1] = 0x22;
        const Result<LevelLayout> layout = ReadLevelLayout(state, c.kind);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->foreground.columns, c.columns);
        EXPECT_EQ(layout->foreground.rows, c.rows);
        EXPECT_EQ(layout->foreground.at(2, 1), 0x11);
        EXPECT_EQ(layout->background.at(c.columns - 1, c.rows - 1), 0x22);
        // The same cell in the other plane stays 0, showing the planes were neither swapped nor
        // mixed.
        EXPECT_EQ(layout->background.at(2, 1), 0);
        EXPECT_EQ(layout->foreground.at(c.columns - 1, c.rows - 1), 0);
    }
}

TEST(LevelLayout, Sonic3RowsFollowTheirPointers) {
    Bytes state = EmptyState();
    const std::uint32_t ram = 0x2478;
    PutWord(state, ram + 0x8000, 3);       // foreground cells per row
    PutWord(state, ram + 0x8002, 2);       // background cells per row
    PutWord(state, ram + 0x8004, 2);       // foreground rows
    PutWord(state, ram + 0x8006, 1);       // background rows
    // Row pointers follow the four header words in foreground and background pairs. They are
    // offsets from the RAM's start, so 0x8100 means file offset 0x2478 + 0x8100.
    PutWord(state, ram + 0x8008, 0x8100);  // foreground row 0
    PutWord(state, ram + 0x800A, 0x8200);  // background row 0
    PutWord(state, ram + 0x800C, 0x8FFD);  // foreground row 1: the last 3 bytes
    for (int i = 0; i < 3; ++i) state[ram + 0x8100 + i] = static_cast<std::uint8_t>(10 + i);
    for (int i = 0; i < 2; ++i) state[ram + 0x8200 + i] = static_cast<std::uint8_t>(20 + i);
    for (int i = 0; i < 3; ++i) state[ram + 0x8FFD + i] = static_cast<std::uint8_t>(30 + i);
    const Result<LevelLayout> layout = ReadLevelLayout(state, LoadAs::Sonic3);
    ASSERT_TRUE(layout);
    // Rows are read in order and joined: 3 cells from 0x8100, then 3 from 0x8FFD. The second row
    // ends on 0x8FFF, the layout's last byte, and is accepted.
    EXPECT_EQ(layout->foreground.cells, (Bytes{10, 11, 12, 30, 31, 32}));
    EXPECT_EQ(layout->background.columns, 2);
    EXPECT_EQ(layout->background.cells, (Bytes{20, 21}));
}

TEST(LevelLayout, LayoutsThatClaimTooMuchOrPointOutsideAreRefused) {
    const std::uint32_t ram = 0x2478;
    const struct {
        const char* name;
        unsigned columns, rows, pointer;
        const char* what;
    } cases[] = {
        {"33 rows", 4, 33, 0x8100,
         "its header gives the foreground 33 rows; it can have at most 32."},
        {"wide rows", 0x1000, 1, 0x8100,
         "its header gives the foreground rows 4096 cells, more than it holds."},
        {"past the end", 4, 1, 0x8FFE, "its foreground row 0 points outside the layout."},
        {"into the table", 4, 1, 0x8010, "its foreground row 0 points outside the layout."},
        {"below the layout", 4, 1, 0x1234, "its foreground row 0 points outside the layout."},
    };
    // The layout runs from 0x8000 to 0x8FFF. A 4-cell row at 0x8FFE would end past it, 0x8010 lies
    // among the header and pointer words, and 0x1234 lies below the layout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes state = EmptyState();
        PutWord(state, ram + 0x8000, c.columns);
        PutWord(state, ram + 0x8004, c.rows);
        // Every foreground row pointer, at 0x8008 + 4 x r, gets the case's value, so only what the
        // case changes can be refused.
        for (int r = 0; r < 32; ++r) PutWord(state, ram + 0x8008 + 4 * r, c.pointer);
        const Result<LevelLayout> layout = ReadLevelLayout(state, LoadAs::Sonic3, "x.gs0");
        ASSERT_FALSE(layout);
        EXPECT_EQ(layout.error(),
                  (Error{"x.gs0", std::string("The level layout cannot be read: ") + c.what}));
    }
    // An all-zero Sonic Crackers state is refused, with the kind named in the message.
    const Result<LevelLayout> crackers = ReadLevelLayout(EmptyState(), LoadAs::SonicCrackers);
    ASSERT_FALSE(crackers);
    EXPECT_NE(crackers.error().what.find("Sonic Crackers Save State"), std::string::npos);
    // 0x10000 bytes end before 0x12478, the end of the RAM image.
    const Result<LevelLayout> shortState = ReadLevelLayout(Bytes(0x10000, 0), LoadAs::Sonic2);
    ASSERT_FALSE(shortState);
    EXPECT_NE(shortState.error().what.find("ends inside the RAM image"), std::string::npos);
}

TEST(LevelLayout, LargeTilesByKindAndTheSonic1LoopFlag) {
    const struct {
        LoadAs kind;
        std::uint8_t cell;
        int tile;
    } cases[] = {
        {LoadAs::Sonic1, 0, -1},     {LoadAs::Sonic1, 1, 1},       {LoadAs::Sonic1, 0x52, 0x52},
        {LoadAs::Sonic1, 0x81, 1},   {LoadAs::Sonic1, 0xB5, 0x35}, {LoadAs::SonicCD, 0, -1},
        {LoadAs::SonicCD, 1, 0},     {LoadAs::SonicCD, 0x85, 4},   {LoadAs::Sonic2, 0, 0},
        {LoadAs::Sonic2, 0xFF, 255}, {LoadAs::Sonic3, 0x80, 0x80},
    };
    // Sonic 1 drops bit 7, the loop flag, and maps cell 0 to -1, so 0xB5 gives 0x35. Sonic CD also
    // drops bit 7 and then subtracts 1, so 0x85 gives 4 and 1 gives 0. Sonic 2 and Sonic 3 keep
    // the cell as it is, including 0 and bit 7.
    for (const auto& c : cases)
        EXPECT_EQ(LargeTileOf(c.kind, c.cell), c.tile)
            << ItemText(c.kind) << " " << static_cast<int>(c.cell);
}

TEST(LevelLayout, TrimmingLeavesOutTrailingEmptyColumnsAndRowsOnly) {
    LayoutPlane plane;
    plane.columns = 5;
    plane.rows = 4;
    plane.cells = {0, 0, 0, 0, 0,  //
                   0, 7, 0, 0, 0,  //
                   0, 0, 0, 8, 0,  //
                   0, 0, 0, 0, 0};
    // Only trailing all-zero columns and rows are dropped; leading ones stay. The last nonzero
    // column is 3 and the last nonzero row is 2, so the result is 4 columns by 3 rows.
    const LayoutPlane trimmed = Trimmed(plane);
    EXPECT_EQ(trimmed.columns, 4);
    EXPECT_EQ(trimmed.rows, 3);
    EXPECT_EQ(trimmed.cells, (Bytes{0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 8}));
    // An all-zero plane trims to 0 columns by 0 rows.
    plane.cells.assign(20, 0);
    EXPECT_EQ(Trimmed(plane).columns, 0);
    EXPECT_EQ(Trimmed(plane).rows, 0);
}

}  // namespace
}  // namespace ripper::levelart
