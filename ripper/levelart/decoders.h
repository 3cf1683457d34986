// The decoders that fill the level-art tables from a save state (or, for the CD kind's large
// tiles, an MMD file): fixed blocks at offsets that depend on the kind, 16-bit items high byte
// first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "levelart/tables.h"

namespace ripper::levelart {

struct Block {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t end() const { return offset + length; }
};

inline constexpr std::uint32_t kPalleteBytes = 128;        // 64 colour words
inline constexpr std::uint32_t kTiles8x8Bytes = 32768;     // 1024 x 32 bytes
inline constexpr std::uint32_t kTiles16x16Bytes = 8192;    // 1024 x 4 words
inline constexpr std::uint32_t kTiles128x128Bytes = 32768; // 256 x 64 words
inline constexpr std::uint32_t kTiles256x256Bytes = 131072;// 256 x 256 words

// Where each table lies for one kind. The large-tile block of the CD kind lies in the MMD file.
struct SaveStateLayout {
    Block pallete;
    Block tiles8x8;
    Block tiles16x16;
    std::optional<Block> tiles128x128;
    std::optional<Block> tiles256x256;
    bool largeTilesInMmd = false;
};

const SaveStateLayout& LayoutOf(LoadAs kind);

// The shortest save state that holds every block the kind reads from it.
std::uint32_t SaveStateBytesNeeded(LoadAs kind);

// The shortest MMD file that holds the 256x256 block.
inline constexpr std::uint32_t kMmdBytesNeeded = 0x30000;

// Decoding of blocks already in memory; each overwrites every element of its table.
void DecodePallete(std::span<const std::uint8_t, kPalleteBytes> block, PalleteTable& table);
void DecodeTiles8x8(std::span<const std::uint8_t, kTiles8x8Bytes> block, Tiles8x8Table& table);
void DecodeTiles16x16(std::span<const std::uint8_t, kTiles16x16Bytes> block,
                      Tiles16x16Table& table);
void DecodeTiles128x128(std::span<const std::uint8_t, kTiles128x128Bytes> block,
                        Tiles128x128Table& table);
void DecodeTiles256x256(std::span<const std::uint8_t, kTiles256x256Bytes> block,
                        Tiles256x256Table& table);

// The decoders of a load: each reads its block from the file the context names for the
// context's kind and decodes it into art. When the block cannot be read they return false with
// the reason in words and leave the table as it was.
bool RipPallete(const RipContext& context, LevelArt& art, std::string& error);
bool RipTiles8x8(const RipContext& context, LevelArt& art, std::string& error);
bool RipTiles16x16(const RipContext& context, LevelArt& art, std::string& error);
bool RipTiles128x128(const RipContext& context, LevelArt& art, std::string& error);
// Reads the save state for Sonic1, the MMD file for SonicCD.
bool RipTiles256x256(const RipContext& context, LevelArt& art, std::string& error);

}  // namespace ripper::levelart
