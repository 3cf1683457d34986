// The decoders that fill the level-art tables from a save state (or, for the CD kind's large
// tiles, an MMD file): fixed blocks at offsets that depend on the kind, 16-bit items high byte
// first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "levelart/tables.h"
#include "savestate/state_file.h"

namespace ripper::levelart {

struct Block {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t end() const { return offset + length; }
};

inline constexpr std::uint32_t kPalleteBytes = 128;          // 64 colour words
inline constexpr std::uint32_t kTiles8x8Bytes = 65536;       // 2048 x 32 bytes
inline constexpr std::uint32_t kTiles16x16Bytes = 8192;      // 1024 x 4 words
inline constexpr std::uint32_t kTiles128x128Bytes = 32768;   // 256 x 64 words
inline constexpr std::uint32_t kTiles256x256Bytes = 131072;  // 256 x 256 words

// Where each table lies for one kind. The large-tile block of the CD kind lies in the MMD file.
struct TableBlocks {
    Block pallete;
    Block tiles8x8;
    Block tiles16x16;
    std::optional<Block> tiles128x128;
    std::optional<Block> tiles256x256;
    bool largeTilesInMmd = false;
    std::optional<Block> underwater;  // the underwater palette, where the kind keeps one
};

// The blocks the kind's description names: the whole tables (1024 16x16 tiles, 256 large
// tiles), from the table's first element on, whatever count the kind gives.
TableBlocks BlocksOf(LoadAs kind);

// The shortest save state that holds every block the kind reads from it.
std::uint32_t SaveStateBytesNeeded(LoadAs kind);

// Refuses bytes fewer than needed: "This file is 1000 bytes long; <what> needs at least 140408
// bytes." (file only names them in the error).
Result<void> CheckLength(const std::string& file, std::size_t length, std::uint32_t needed,
                         const std::string& what);

// The shortest MMD file that holds the 256x256 block.
inline constexpr std::uint32_t kMmdBytesNeeded = 0x30000;

// Decoding of blocks already in memory; each overwrites every element of its table.
void DecodePallete(std::span<const std::uint8_t, kPalleteBytes> block, PalleteTable& table);
void DecodeTiles8x8(std::span<const std::uint8_t, kTiles8x8Bytes> block, Tiles8x8Table& table);
// patternBits: how many low bits of a mapping word name its pattern.
void DecodeTiles16x16(std::span<const std::uint8_t, kTiles16x16Bytes> block, Tiles16x16Table& table,
                      int patternBits = 11);
// Which bits of a chunk entry say what: the low tileBits the 16x16 tile, and the two flips.
struct EntryBits {
    int tileBits = 10;
    int hflipBit = 10;
    int vflipBit = 11;
};
void DecodeTiles128x128(std::span<const std::uint8_t, kTiles128x128Bytes> block,
                        Tiles128x128Table& table, EntryBits bits = {10, 10, 11});
void DecodeTiles256x256(std::span<const std::uint8_t, kTiles256x256Bytes> block,
                        Tiles256x256Table& table, EntryBits bits = {10, 11, 12});

// A save state as one load reads it: the file opened once, its format told from its bytes, and
// its bytes in the Gens layout the offsets above name (a Gens file's own first
// SaveStateBytesNeeded(kind) bytes); refused when they are fewer, or when the file breaks the
// format it claims.
Result<savestate::StateImage> ReadSaveState(const std::string& path, LoadAs kind);
// The same for the MMD file of the CD kind: its first kMmdBytesNeeded bytes, refused when its
// header is not a level program's (CheckMmdHeader).
Result<std::vector<std::uint8_t>> ReadMmd(const std::string& path);

// The decoders of a load, each filling its table from its block at the kind's offset in bytes
// read as above (the save state; for RipTiles256x256 of the CD kind, the MMD file). Bytes
// shorter than the kind needs leave the table as it was.
// RipPallete reads the kind's palette copy in the 68000 RAM, with PalleteSource::Cram the
// colours the VDP was showing, with PalleteSource::Water the kind's underwater palette (nothing
// changes for a kind that keeps none).
void RipPallete(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art,
                PalleteSource source = PalleteSource::GameCopy);
void RipTiles8x8(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art);
void RipTiles16x16(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art);
// Sonic2, Sonic3 and SonicCrackers only.
void RipTiles128x128(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art);
// Sonic1 (from the save state) and SonicCD (from the MMD file) only.
void RipTiles256x256(std::span<const std::uint8_t> source, LoadAs kind, LevelArt& art);

// Every table a save state holds for its kind, decoded in the load's order: palette, 8x8,
// 16x16, then the large tiles when the save state holds them (all kinds but SonicCD). Bytes
// too short for the kind, and PalleteSource::Water for a kind that keeps no underwater palette,
// are refused and change nothing; file only names them in the error.
Result<void> DecodeSaveState(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art,
                             const std::string& file = {},
                             PalleteSource source = PalleteSource::GameCopy);

// The 64 palette words (high byte first) of the save state itself, which RipPallete decodes
// from the source: the kind's block, or the colour RAM of the Gens layout (where a Gens state
// keeps them little-endian); zeros where the bytes end before them. (What the table holds, made
// into words again, is tiles::TablePaletteWords.)
std::array<std::uint8_t, kPalleteBytes> StatePalleteWords(std::span<const std::uint8_t> state,
                                                          LoadAs kind, PalleteSource source);

// Why the source cannot be read for the kind (an underwater palette it does not keep), or
// nothing.
std::optional<std::string> PalleteSourceProblem(LoadAs kind, PalleteSource source);

// The underwater palette's 64 colours and the water level (the level's pixel row where they
// begin) of a state of the kind; nothing for a kind that keeps no water level, or bytes too
// short to hold them.
struct Water {
    PalleteTable pallete{};
    int level = 0;
};
std::optional<Water> ReadWater(std::span<const std::uint8_t> state, LoadAs kind);

// True when every byte of the kind's palette block is zero: an emulator that writes the end of
// its RAM image only when it exits (BlastEm does) leaves it so in a state saved while it runs.
// With PalleteSource::Cram, when every colour word of the colour RAM is zero.
bool PalleteBlockIsZero(std::span<const std::uint8_t> state, LoadAs kind,
                        PalleteSource source = PalleteSource::GameCopy);
inline constexpr const char* kPalleteAllZero =
    "The palette of this save state is all zero, so every colour is black: the emulator may not "
    "have written it yet. Close the emulator, then load the save state again.";

// The 256x256 tiles of a kind that keeps them in an MMD file (the CD kind's) from its bytes,
// refused like DecodeSaveState.
Result<void> DecodeMmd(std::span<const std::uint8_t> mmd, LevelArt& art,
                       const std::string& file = {}, LoadAs kind = LoadAs::SonicCD);

}  // namespace ripper::levelart
