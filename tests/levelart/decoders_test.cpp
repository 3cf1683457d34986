/*
 * Tests the decoders that turn save-state byte blocks into level art tables: palette colours, 8x8
 * pattern pixels, 16x16 tile mappings, and 128x128 and 256x256 chunk entries. Most tests build a
 * block of zeros that holds one big-endian word at the offset of a chosen element. They decode it
 * into a fresh table and check only that element, so each case pins both where the decoder looks
 * and how it splits the word's bits. The last tests cover the whole-state entry points, including
 * that too few bytes leave the art as it was.
 */
#include "levelart/decoders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ripper::levelart {
namespace {

// Returns N zero bytes with word stored big-endian at offset, high byte first: word 0x0123 at
// offset 4 gives byte 4 = 0x01 and byte 5 = 0x23. The caller must keep offset + 1 below N.
template <std::size_t N>
std::vector<std::uint8_t> BlockWithWord(std::size_t offset, unsigned word) {
    std::vector<std::uint8_t> block(N, 0);
    block[offset] = static_cast<std::uint8_t>(word >> 8);
    block[offset + 1] = static_cast<std::uint8_t>(word);
    return block;
}

// Red is the lowest nibble, then green, then blue, and each nibble n becomes n x 17. So 0x0123
// gives red 3 x 17 = 51, green 34 and blue 17, and the top nibble of 0xF000 is dropped, giving
// black.
TEST(DecodePallete, ColourWords) {
    struct Case {
        unsigned word;
        PalColor expected;
    } const cases[] = {
        {0x0EEE, {238, 238, 238}}, {0x000E, {238, 0, 0}}, {0x00E0, {0, 238, 0}},
        {0x0E00, {0, 0, 238}},     {0xF000, {0, 0, 0}},   {0x0FFF, {255, 255, 255}},
        {0x0123, {51, 34, 17}},
    };
    for (const Case& c : cases) {
        // Colour 37 is line 2, entry 5.
        const auto block = BlockWithWord<kPalleteBytes>(2 * 37, c.word);
        PalleteTable table;
        // Filling every entry with 9s makes any entry the decoder skipped show up, since a zero
        // word decodes to black.
        for (auto& line : table) line.fill({9, 9, 9});
        DecodePallete(std::span<const std::uint8_t, kPalleteBytes>(block.data(), kPalleteBytes),
                      table);
        EXPECT_EQ(table[2][5], c.expected) << std::hex << c.word;
        EXPECT_EQ(table[2][4], (PalColor{0, 0, 0}));  // every element is overwritten
    }
}

TEST(DecodeTiles8x8, HighNibbleLeftLowNibbleRight) {
    std::vector<std::uint8_t> block(kTiles8x8Bytes, 0);
    // Each pattern is 32 bytes, each row 4 bytes, and each byte holds two pixels. So byte 2 of row
    // 3 covers columns 4 and 5, and 0x1F gives column 4 the value 1 and column 5 the value 15.
    block[32 * 7 + 4 * 3 + 2] = 0x1F;  // tile 7, row 3, column pair 2
    auto table = std::make_unique<Tiles8x8Table>();
    DecodeTiles8x8(std::span<const std::uint8_t, kTiles8x8Bytes>(block.data(), kTiles8x8Bytes),
                   *table);
    EXPECT_EQ((*table)[7].at(4, 3), 1);
    EXPECT_EQ((*table)[7].at(5, 3), 15);
    EXPECT_EQ((*table)[7].at(3, 3), 0);
}

TEST(DecodeTiles16x16, MappingWords) {
    struct Case {
        unsigned word;
        TileMapping expected;  // Priority, Tile, Direction, Pallete
    } const cases[] = {
        {0xFFFF, {1, 2047, 3, 3}},
        {0x8000, {1, 0, 0, 0}},
        {0x6000, {0, 0, 0, 3}},
        {0x0800, {0, 0, 1, 0}},
        {0x1000, {0, 0, 2, 0}},
        {0x2123, {0, 0x123, 0, 1}},
        // Bit 10 is the pattern number's eleventh bit: patterns 1024 to 2047.
        {0x0400, {0, 1024, 0, 0}},
        {0x07FF, {0, 2047, 0, 0}},
        {0x2523, {0, 0x523, 0, 1}},
    };
    for (const Case& c : cases) {
        // Tile 5, bottom-left mapping: item 5 x 4 + 2.
        const auto block = BlockWithWord<kTiles16x16Bytes>(2 * (5 * 4 + 2), c.word);
        auto table = std::make_unique<Tiles16x16Table>();
        DecodeTiles16x16(
            std::span<const std::uint8_t, kTiles16x16Bytes>(block.data(), kTiles16x16Bytes),
            *table);
        EXPECT_EQ((*table)[5].at(0, 1), c.expected) << std::hex << c.word;
    }
}

// The same word decodes differently by table. In 128x128 entries, bits 10 and 11 add 1 and 2 to
// the direction; in 256x256 entries, bits 11 and 12 do. Both keep 10 tile bits. So 0x0C05 is
// direction 3 in a 128x128 tile but 1 in a 256x256 one, and 0xF000 gives 0 and 2.
TEST(DecodeLargeTiles, ChunkWordsAndTheirDifferentFlipBits) {
    struct Case {
        unsigned word;
        ChunkEntry in128;  // Direction, Tile
        ChunkEntry in256;
    } const cases[] = {
        {0x0C05, {3, 5}, {1, 5}}, {0xF000, {0, 0}, {2, 0}}, {0x1803, {2, 3}, {3, 3}},
        {0x0400, {1, 0}, {0, 0}}, {0x0800, {2, 0}, {1, 0}}, {0x03FF, {0, 1023}, {0, 1023}},
    };
    for (const Case& c : cases) {
        // 128x128 tile 3, cell (c 6, r 2); 256x256 tile 3, cell (c 6, r 2).
        const auto b128 = BlockWithWord<kTiles128x128Bytes>(128 * 3 + 16 * 2 + 2 * 6, c.word);
        auto t128 = std::make_unique<Tiles128x128Table>();
        DecodeTiles128x128(
            std::span<const std::uint8_t, kTiles128x128Bytes>(b128.data(), kTiles128x128Bytes),
            *t128);
        EXPECT_EQ((*t128)[3].at(6, 2), c.in128) << std::hex << c.word;

        const auto b256 = BlockWithWord<kTiles256x256Bytes>(512 * 3 + 32 * 2 + 2 * 6, c.word);
        auto t256 = std::make_unique<Tiles256x256Table>();
        DecodeTiles256x256(
            std::span<const std::uint8_t, kTiles256x256Bytes>(b256.data(), kTiles256x256Bytes),
            *t256);
        EXPECT_EQ((*t256)[3].at(6, 2), c.in256) << std::hex << c.word;
    }
}

TEST(TableBlocks, BytesNeededPerKind) {
    // The 2048 patterns, the whole video RAM, end every kind's blocks at 0x22478.
    for (LoadAs kind : kBuiltInKinds)
        EXPECT_EQ(SaveStateBytesNeeded(kind), 0x22478u) << ItemText(kind);
    // Sonic CD's 256x256 block ends at kMmdBytesNeeded rather than at the save-state length.
    EXPECT_EQ(BlocksOf(LoadAs::SonicCD).tiles256x256->end(), kMmdBytesNeeded);
}

// Sonic 1's 256x256 element n is read at 0x2478 + 512 x (n - 1). So element 0 starts at 0x2278,
// one element before 0x2478, and element 1 starts at 0x2478 itself.
TEST(RipTiles256x256, Sonic1ElementZeroLiesBeforeTheRamImage) {
    std::vector<std::uint8_t> state(SaveStateBytesNeeded(LoadAs::Sonic1), 0);
    state[0x2278] = 0x00;
    state[0x2279] = 0x11;  // element 0, first cell
    state[0x2478] = 0x18;
    state[0x2479] = 0x22;  // element 1, first cell: both flips, tile 0x22
    auto art = std::make_unique<LevelArt>();
    RipTiles256x256(state, LoadAs::Sonic1, *art);
    EXPECT_EQ(art->Tiles256x256[0].at(0, 0), (ChunkEntry{0, 0x11}));
    EXPECT_EQ(art->Tiles256x256[1].at(0, 0), (ChunkEntry{3, 0x22}));
}

TEST(DecodeSaveState, BytesTooFewForTheKindChangeNothing) {
    auto art = std::make_unique<LevelArt>();
    art->Tiles8x8[0].Pixels.fill(5);
    const LevelArt before = *art;
    // The state is one byte short: 0x22478 is 140408 bytes, so this state has 140407.
    const std::vector<std::uint8_t> state(SaveStateBytesNeeded(LoadAs::Sonic2) - 1, 0x77);
    const Result<void> decoded = DecodeSaveState(state, LoadAs::Sonic2, *art, "short.gs0");
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(),
              (Error{"short.gs0",
                     "This file is 140407 bytes long; a Sonic 2 save state needs at least 140408 "
                     "bytes."}));
    EXPECT_TRUE(*art == before);
    // Each decoder alone leaves its table when its block is not all there, and reads it when
    // it is: the palette block lies within these bytes.
    RipTiles128x128(std::span(state).first(0x2478 + 100), LoadAs::Sonic2, *art);
    EXPECT_TRUE(*art == before);
    RipPallete(state, LoadAs::Sonic2, *art);
    // Every palette word here is 0x7777. Its top nibble is dropped, and each 7 becomes 7 x 17 =
    // 119.
    EXPECT_EQ(art->Pallete[0][0], (PalColor{119, 119, 119}));
}

}  // namespace
}  // namespace ripper::levelart
