#include "levelart/decoders.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "levelart/bit_routines.h"
#include "platform/files.h"

namespace ripper::levelart {

namespace {

constexpr Block At(std::uint32_t offset, std::uint32_t length) { return {offset, length}; }

// The item at position i of a block, high byte first.
struct Word {
    std::int32_t b0;
    std::int32_t b1;
};

Word ItemAt(std::span<const std::uint8_t> block, std::size_t i) {
    return {block[2 * i], block[2 * i + 1]};
}

template <typename Table, std::size_t N, typename Decode>
bool RipBlock(const std::string& path, Block block, Table& table, std::string& error,
              Decode decode) {
    std::vector<std::uint8_t> bytes(N);
    Result<platform::InputFile> file = platform::InputFile::Open(path);
    Result<void> read = file ? file->ReadAt(block.offset, bytes) : file.error();
    if (!read) {
        error = read.error().what;
        return false;
    }
    decode(std::span<const std::uint8_t, N>(bytes.data(), N), table);
    return true;
}

}  // namespace

const SaveStateLayout& LayoutOf(LoadAs kind) {
    static const SaveStateLayout layouts[kKinds] = {
        // Sonic1: the 256x256 block starts one tile (512 bytes) before the RAM image at
        // 0x2478, so table element 0 is made of the bytes in front of it.
        {At(0x11F78, kPalleteBytes), At(0x12478, kTiles8x8Bytes), At(0xD478, kTiles16x16Bytes),
         std::nullopt, At(0x2278, kTiles256x256Bytes), false},
        {At(0x11F78, kPalleteBytes), At(0x12478, kTiles8x8Bytes), At(0xB478, kTiles16x16Bytes),
         At(0x2478, kTiles128x128Bytes), std::nullopt, false},
        {At(0x12078, kPalleteBytes), At(0x12478, kTiles8x8Bytes), At(0xB478, kTiles16x16Bytes),
         At(0x2478, kTiles128x128Bytes), std::nullopt, false},
        {At(0xF85C, kPalleteBytes), At(0x12478, kTiles8x8Bytes), At(0x3180, kTiles16x16Bytes),
         At(0x4938, kTiles128x128Bytes), std::nullopt, false},
        {At(0x11F78, kPalleteBytes), At(0x12478, kTiles8x8Bytes), At(0x4478, kTiles16x16Bytes),
         std::nullopt, At(0x10000, kTiles256x256Bytes), true},
    };
    return layouts[static_cast<int>(kind)];
}

std::uint32_t SaveStateBytesNeeded(LoadAs kind) {
    const SaveStateLayout& layout = LayoutOf(kind);
    std::uint32_t end =
        std::max({layout.pallete.end(), layout.tiles8x8.end(), layout.tiles16x16.end()});
    if (layout.tiles128x128) end = std::max(end, layout.tiles128x128->end());
    if (layout.tiles256x256 && !layout.largeTilesInMmd)
        end = std::max(end, layout.tiles256x256->end());
    return end;
}

void DecodePallete(std::span<const std::uint8_t, kPalleteBytes> block, PalleteTable& table) {
    for (int i = 0; i < kPalleteLines * kColorsPerLine; ++i) {
        const Word w = ItemAt(block, i);
        PalColor& c = table[i / kColorsPerLine][i % kColorsPerLine];
        c.R = static_cast<std::uint8_t>(ExpandNibble(w.b1 & 0x0F));
        c.G = static_cast<std::uint8_t>(ExpandNibble(ShiftRight(w.b1, 4)));
        c.B = static_cast<std::uint8_t>(ExpandNibble(w.b0 & 0x0F));
    }
}

void DecodeTiles8x8(std::span<const std::uint8_t, kTiles8x8Bytes> block, Tiles8x8Table& table) {
    std::size_t position = 0;
    for (Tile8x8& tile : table) {
        for (int y = 0; y < 8; ++y) {
            for (int k = 0; k < 4; ++k) {
                const std::int32_t v = block[position++];
                tile.at(2 * k, y) = static_cast<std::uint8_t>(ShiftRight(v, 4));
                tile.at(2 * k + 1, y) = static_cast<std::uint8_t>(v & 0x0F);
            }
        }
    }
}

void DecodeTiles16x16(std::span<const std::uint8_t, kTiles16x16Bytes> block,
                      Tiles16x16Table& table) {
    std::size_t item = 0;
    for (Tile16x16& tile : table) {
        for (TileMapping& m : tile.Mappings) {
            const Word w = ItemAt(block, item++);
            const std::int32_t priority = ShiftRight(w.b0, 7);
            m.Priority = static_cast<std::uint8_t>(priority);
            m.Pallete = static_cast<std::uint8_t>(ShiftRight(w.b0, 5) - ShiftLeft(priority, 2));
            m.Direction = static_cast<std::uint8_t>(ShiftRight(w.b0, 3) & 3);
            m.Tile = static_cast<std::int16_t>(ShiftLeft(w.b0 & 3, 8) + w.b1);
        }
    }
}

void DecodeTiles128x128(std::span<const std::uint8_t, kTiles128x128Bytes> block,
                        Tiles128x128Table& table) {
    std::size_t item = 0;
    for (Tile128x128& tile : table) {
        for (ChunkEntry& e : tile.Entries) {
            const Word w = ItemAt(block, item++);
            e.Direction = static_cast<std::uint8_t>(ShiftRight(w.b0, 2) & 3);
            e.Tile = static_cast<std::int16_t>(ShiftLeft(w.b0 & 3, 8) + w.b1);
        }
    }
}

void DecodeTiles256x256(std::span<const std::uint8_t, kTiles256x256Bytes> block,
                        Tiles256x256Table& table) {
    std::size_t item = 0;
    for (Tile256x256& tile : table) {
        for (ChunkEntry& e : tile.Entries) {
            const Word w = ItemAt(block, item++);
            e.Tile = static_cast<std::int16_t>(ShiftLeft(w.b0 & 3, 8) + w.b1);
            e.Direction = static_cast<std::uint8_t>((w.b0 % 32) / 8);
        }
    }
}

bool RipPallete(const RipContext& context, LevelArt& art, std::string& error) {
    return RipBlock<PalleteTable, kPalleteBytes>(
        context.SaveStatePath, LayoutOf(context.Kind).pallete, art.Pallete, error, DecodePallete);
}

bool RipTiles8x8(const RipContext& context, LevelArt& art, std::string& error) {
    return RipBlock<Tiles8x8Table, kTiles8x8Bytes>(context.SaveStatePath,
                                                   LayoutOf(context.Kind).tiles8x8, art.Tiles8x8,
                                                   error, DecodeTiles8x8);
}

bool RipTiles16x16(const RipContext& context, LevelArt& art, std::string& error) {
    return RipBlock<Tiles16x16Table, kTiles16x16Bytes>(context.SaveStatePath,
                                                       LayoutOf(context.Kind).tiles16x16,
                                                       art.Tiles16x16, error, DecodeTiles16x16);
}

bool RipTiles128x128(const RipContext& context, LevelArt& art, std::string& error) {
    const SaveStateLayout& layout = LayoutOf(context.Kind);
    if (!layout.tiles128x128) {
        error = std::string("a ") + ItemText(context.Kind) + " holds no 128x128 tiles";
        return false;
    }
    return RipBlock<Tiles128x128Table, kTiles128x128Bytes>(
        context.SaveStatePath, *layout.tiles128x128, art.Tiles128x128, error, DecodeTiles128x128);
}

bool RipTiles256x256(const RipContext& context, LevelArt& art, std::string& error) {
    const SaveStateLayout& layout = LayoutOf(context.Kind);
    if (!layout.tiles256x256) {
        error = std::string("a ") + ItemText(context.Kind) + " holds no 256x256 tiles";
        return false;
    }
    const std::string& path = layout.largeTilesInMmd ? context.MmdPath : context.SaveStatePath;
    return RipBlock<Tiles256x256Table, kTiles256x256Bytes>(
        path, *layout.tiles256x256, art.Tiles256x256, error, DecodeTiles256x256);
}

}  // namespace ripper::levelart
