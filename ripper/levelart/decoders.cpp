/*
 * Turns the bytes of a save state or an MMD file into a LevelArt's tables. BlocksOf works out, for
 * each kind, where each table lies; each Rip function cuts its block out, checks it is whole,
 * decodes it and calls art.Changed(). DecodeSaveState checks the length, then rips the palette,
 * patterns, 16x16 tiles and, unless the kind keeps them in an MMD file, the large tiles; DecodeMmd
 * rips only the 256x256 table. Every bit field goes through the program's shift routines.
 */
#include "levelart/decoders.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "core/counted.h"
#include "levelart/bit_routines.h"
#include "levelart/kinds.h"
#include "levelart/mmd_file.h"
#include "platform/files.h"
#include "savestate/machine_image.h"

namespace ripper::levelart {

namespace {

constexpr Block At(std::uint32_t offset, std::uint32_t length) { return {offset, length}; }

// The item at position i of a block, high byte first.
struct Word {
    // The first byte, holding the word's high eight bits; b1 is the low byte.
    std::int32_t b0;
    std::int32_t b1;
};

// Item i is bytes 2i and 2i+1, so item 3 is bytes 6 and 7. The caller keeps i within the block.
Word ItemAt(std::span<const std::uint8_t> block, std::size_t i) {
    return {block[2 * i], block[2 * i + 1]};
}

// The block of bytes, or nothing when the bytes end before it.
template <std::size_t N>
std::optional<std::span<const std::uint8_t, N>> BlockOf(std::span<const std::uint8_t> bytes,
                                                        Block block) {
    // The block's length must equal N exactly and the bytes must reach block.end(); otherwise
    // nothing is returned, and callers then leave the table unchanged.
    if (block.length != N || bytes.size() < block.end()) return std::nullopt;
    return bytes.subspan(block.offset).first<N>();
}

// A large-tile block, which may run past the end of a whole state (a table near the end of the
// RAM, whose elements after the kind's count lie beyond it): those bytes are zeros, in padded.
template <std::size_t N>
std::optional<std::span<const std::uint8_t, N>> LargeBlockOf(std::span<const std::uint8_t> bytes,
                                                             Block block,
                                                             std::vector<std::uint8_t>& padded) {
    if (const auto whole = BlockOf<N>(bytes, block)) return whole;
    // Padding applies only to input at least kGensBytes long whose block starts inside it; a
    // shorter input still gets nothing. The bytes past the end stay zero.
    if (block.length != N || bytes.size() < savestate::kGensBytes || block.offset >= bytes.size())
        return std::nullopt;
    padded.assign(N, 0);
    std::copy(bytes.begin() + block.offset, bytes.end(), padded.begin());
    // The span points into padded, so the caller's padded vector must live as long as the result
    // is used.
    return std::span<const std::uint8_t, N>(padded.data(), N);
}

// A word's low `bits` bits, through the program's shifts as every decoder's fields are.
std::int32_t LowBits(const Word& w, int bits) {
    // With 11 bits the mask is 0x7FF: the high byte keeps 0x7FF >> 8 = 7 and the low byte keeps
    // 0xFF, so bytes 0xFF 0xFF give 0x7FF.
    const std::int32_t mask = (1 << bits) - 1;
    return ShiftLeft(w.b0 & (mask >> 8), 8) + (w.b1 & mask & 0xFF);
}

std::uint8_t Flips(const Word& w, const EntryBits& bits) {
    // The whole word is rebuilt so the flip bits can be given as positions in it; bit 0 of the
    // result is hflipBit, bit 1 vflipBit.
    const std::int32_t word = ShiftLeft(w.b0, 8) + w.b1;
    return static_cast<std::uint8_t>((ShiftRight(word, bits.hflipBit) & 1) |
                                     (ShiftRight(word, bits.vflipBit) & 1) << 1);
}

}  // namespace

Result<void> CheckLength(const std::string& file, std::size_t length, std::uint32_t needed,
                         const std::string& what) {
    // Enough bytes is success; otherwise the error names the file, its length and how many bytes
    // what needs.
    if (length >= needed) return {};
    return Error{file, "This file is " + Counted(length, "byte", "bytes") + " long; " + what +
                           " needs at least " + std::to_string(needed) + " bytes."};
}

namespace {

// The bytes read from the start of a file, refused when fewer than needed.
Result<std::vector<std::uint8_t>> ReadNeeded(const std::string& path, std::uint32_t needed,
                                             const std::string& what) {
    // Reads at most needed bytes, so a longer file is not read whole.
    std::vector<std::uint8_t> bytes = RIPPER_TRY(platform::ReadFileStart(path, needed));
    RIPPER_TRY(CheckLength(path, bytes.size(), needed, what));
    return bytes;
}

}  // namespace

TableBlocks BlocksOf(LoadAs kind) {
    const KindDescription& d = Describe(kind);
    // Palette, patterns and 16x16 tiles come first; the underwater palette and one large-tile
    // block are filled in below.
    TableBlocks blocks{At(GensOffset(d.palette), kPalleteBytes),
                       At(savestate::kGensVram, kTiles8x8Bytes),
                       At(GensOffset(d.tiles16x16), kTiles16x16Bytes),
                       std::nullopt,
                       std::nullopt,
                       d.largeTilesInMmd.has_value(),
                       std::nullopt};
    const std::uint32_t tileBytes = LargeTileBytes(d.side);
    // Element 0 may lie before the address (Sonic 1's chunk 1 is stored first), so the block
    // starts `first` tiles early.
    const std::uint32_t start =
        (d.largeTilesInMmd ? *d.largeTilesInMmd : GensOffset(d.largeTiles.value_or(0xFF0000))) -
        tileBytes * d.firstLargeTile;
    // A kind that names no underwater palette leaves it empty, which PalleteSourceProblem and
    // ReadWater check.
    if (d.underwaterPalette)
        blocks.underwater = At(GensOffset(*d.underwaterPalette), kPalleteBytes);
    // The block always holds kLargeTiles elements, whatever the kind's own count, so its end can
    // pass the end of the state; LargeBlockOf and SaveStateBytesNeeded allow for that.
    const Block large = At(start, tileBytes * kLargeTiles);
    // Only the block of the kind's side is set, so the Rip function of the other side does
    // nothing.
    if (d.side == 256)
        blocks.tiles256x256 = large;
    else
        blocks.tiles128x128 = large;
    return blocks;
}

std::uint32_t SaveStateBytesNeeded(LoadAs kind) {
    const TableBlocks blocks = BlocksOf(kind);
    // The state must reach the furthest end of the three fixed blocks.
    std::uint32_t end =
        std::max({blocks.pallete.end(), blocks.tiles8x8.end(), blocks.tiles16x16.end()});
    // A table near the end of the RAM runs past the state in its last elements, after the
    // kind's count: those are read as zeros (see LargeBlockOf).
    if (!blocks.largeTilesInMmd)
        for (const auto& large : {blocks.tiles128x128, blocks.tiles256x256})
            if (large) end = std::max(end, std::min(large->end(), savestate::kGensBytes));
    // For an MMD kind the large tiles are read from the MMD file and add nothing to what the state
    // needs.
    return end;
}

void DecodePallete(std::span<const std::uint8_t, kPalleteBytes> block, PalleteTable& table) {
    for (int i = 0; i < kPalleteLines * kColorsPerLine; ++i) {
        const Word w = ItemAt(block, i);
        table[i / kColorsPerLine][i % kColorsPerLine] =
            color::FromPaletteWord(w.b0, w.b1, LibraryShifts{});
    }
}

void DecodeTiles8x8(std::span<const std::uint8_t, kTiles8x8Bytes> block, Tiles8x8Table& table) {
    std::size_t position = 0;
    for (Tile8x8& tile : table) {
        for (int y = 0; y < 8; ++y) {
            for (int k = 0; k < 4; ++k) {
                // Each byte holds two pixels, the left in the high nibble, so 0x3A gives 3 then
                // 10. Four bytes make a row of eight, eight rows a tile.
                const std::int32_t v = block[position++];
                tile.at(2 * k, y) = static_cast<std::uint8_t>(ShiftRight(v, 4));
                tile.at(2 * k + 1, y) = static_cast<std::uint8_t>(v & 0x0F);
            }
        }
    }
}

void DecodeTiles16x16(std::span<const std::uint8_t, kTiles16x16Bytes> block, Tiles16x16Table& table,
                      int patternBits) {
    std::size_t item = 0;
    for (Tile16x16& tile : table) {
        for (TileMapping& m : tile.Mappings) {
            const Word w = ItemAt(block, item++);
            // Bit 7 of the high byte; as b0 is a byte, the shift leaves 0 or 1.
            const std::int32_t priority = ShiftRight(w.b0, 7);
            m.Priority = static_cast<std::uint8_t>(priority);
            m.Pallete = static_cast<std::uint8_t>(ShiftRight(w.b0, 5) - ShiftLeft(priority, 2));
            // Bits 3 and 4 of the high byte hold the two flips.
            m.Direction = static_cast<std::uint8_t>(ShiftRight(w.b0, 3) & 3);
            // 11 bits for the built-in kinds: patterns 1024 to 2047 lie in the upper half of
            // the video RAM.
            m.Tile = static_cast<std::int16_t>(LowBits(w, patternBits));
        }
    }
}

void DecodeTiles128x128(std::span<const std::uint8_t, kTiles128x128Bytes> block,
                        Tiles128x128Table& table, EntryBits bits) {
    std::size_t item = 0;
    for (Tile128x128& tile : table) {
        for (ChunkEntry& e : tile.Entries) {
            const Word w = ItemAt(block, item++);
            // The same fields as the 256x256 decoder; the order of the two assignments makes no
            // difference.
            e.Direction = Flips(w, bits);
            e.Tile = static_cast<std::int16_t>(LowBits(w, bits.tileBits));
        }
    }
}

void DecodeTiles256x256(std::span<const std::uint8_t, kTiles256x256Bytes> block,
                        Tiles256x256Table& table, EntryBits bits) {
    std::size_t item = 0;
    for (Tile256x256& tile : table) {
        for (ChunkEntry& e : tile.Entries) {
            const Word w = ItemAt(block, item++);
            e.Tile = static_cast<std::int16_t>(LowBits(w, bits.tileBits));
            e.Direction = Flips(w, bits);
        }
    }
}

Result<savestate::StateImage> ReadSaveState(const std::string& path, LoadAs kind) {
    const std::uint32_t needed = SaveStateBytesNeeded(kind);
    savestate::StateImage state = RIPPER_TRY(savestate::ReadStateFile(path, needed));
    // Refuses a state whose memory image is shorter than the kind needs, with the same length
    // message as the other checks.
    RIPPER_TRY(CheckLength(path, state.gens.size(), needed, KindWords(kind)));
    return state;
}

Result<std::vector<std::uint8_t>> ReadMmd(const std::string& path) {
    std::vector<std::uint8_t> mmd = RIPPER_TRY(ReadNeeded(path, kMmdBytesNeeded, "an MMD file"));
    // The header is checked only once the file is known to be long enough.
    RIPPER_TRY(CheckMmdHeader(mmd, path));
    return mmd;
}

namespace {

// The block of the kind's palette the source names in the RAM: none for the colour RAM, and
// for an underwater palette the kind does not keep.
std::optional<Block> PalleteBlock(LoadAs kind, PalleteSource source) {
    const TableBlocks blocks = BlocksOf(kind);
    // Game copy and underwater sources name blocks in the state; the colour RAM has none here and
    // is read by StatePalleteWords.
    if (source == PalleteSource::GameCopy) return blocks.pallete;
    if (source == PalleteSource::Water) return blocks.underwater;
    return std::nullopt;
}

}  // namespace

void RipPallete(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art,
                PalleteSource source) {
    const std::optional<Block> at = PalleteBlock(kind, source);
    // The colour RAM is always decoded. A copy in the RAM is decoded only when its block exists
    // and lies wholly in the state; otherwise the palette is left as it was.
    if (source == PalleteSource::Cram) {
        DecodePallete(StatePalleteWords(state, kind, source), art.Pallete);
        art.Changed();
    } else if (at) {
        if (const auto block = BlockOf<kPalleteBytes>(state, *at)) {
            DecodePallete(*block, art.Pallete);
            art.Changed();
        }
    }
}

std::optional<std::string> PalleteSourceProblem(LoadAs kind, PalleteSource source) {
    if (source != PalleteSource::Water || BlocksOf(kind).underwater) return std::nullopt;
    std::string words = KindWords(kind);
    // Capitalises the first letter so the kind's words can start the sentence.
    if (!words.empty()) words[0] = static_cast<char>(std::toupper(words[0]));
    return words + " keeps no underwater palette: its kind names none.";
}

std::optional<Water> ReadWater(std::span<const std::uint8_t> state, LoadAs kind) {
    const KindDescription& d = Describe(kind);
    const std::optional<Block> underwater = BlocksOf(kind).underwater;
    // The kind must name both the water level's address and the underwater palette.
    if (!d.waterLevel || !underwater) return std::nullopt;
    const Block level = At(GensOffset(*d.waterLevel), 2);
    const auto words = BlockOf<kPalleteBytes>(state, *underwater);
    // If either is missing from the state, the result is no water at all rather than half of it.
    if (!words || state.size() < level.end()) return std::nullopt;
    Water water;
    DecodePallete(*words, water.pallete);
    // A word, high byte first; the game keeps it as a signed pixel row.
    water.level = static_cast<std::int16_t>((state[level.offset] << 8) | state[level.offset + 1]);
    return water;
}

std::array<std::uint8_t, kPalleteBytes> StatePalleteWords(std::span<const std::uint8_t> state,
                                                          LoadAs kind, PalleteSource source) {
    std::array<std::uint8_t, kPalleteBytes> words{};
    if (source == PalleteSource::Cram) {
        const auto cram = savestate::GensCram(state);
        for (std::size_t i = 0; i < cram.size(); ++i) {
            // Each colour RAM word is stored high byte first, as a palette block is, so
            // DecodePallete reads both alike.
            words[2 * i] = static_cast<std::uint8_t>(cram[i] >> 8);
            words[2 * i + 1] = static_cast<std::uint8_t>(cram[i]);
        }
    } else if (const std::optional<Block> at = PalleteBlock(kind, source)) {
        if (const auto block = BlockOf<kPalleteBytes>(state, *at))
            std::copy(block->begin(), block->end(), words.begin());
    }
    return words;
}

void RipTiles8x8(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art) {
    // A state too short for the block leaves the table untouched and does not call Changed.
    if (const auto block = BlockOf<kTiles8x8Bytes>(state, BlocksOf(kind).tiles8x8)) {
        DecodeTiles8x8(*block, art.Tiles8x8);
        art.Changed();
    }
}

void RipTiles16x16(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art) {
    if (const auto block = BlockOf<kTiles16x16Bytes>(state, BlocksOf(kind).tiles16x16)) {
        DecodeTiles16x16(*block, art.Tiles16x16, Describe(kind).patternBits);
        art.Changed();
    }
}

namespace {

EntryBits EntryBitsOf(LoadAs kind) {
    const KindDescription& d = Describe(kind);
    return {d.tileBits, d.hflipBit, d.vflipBit};
}

}  // namespace

void RipTiles128x128(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art) {
    const TableBlocks blocks = BlocksOf(kind);
    // For a kind whose large tiles are 256x256 there is no 128x128 block, and this does nothing.
    if (!blocks.tiles128x128) return;
    std::vector<std::uint8_t> padded;
    if (const auto block = LargeBlockOf<kTiles128x128Bytes>(state, *blocks.tiles128x128, padded)) {
        DecodeTiles128x128(*block, art.Tiles128x128, EntryBitsOf(kind));
        art.Changed();
    }
}

void RipTiles256x256(std::span<const std::uint8_t> source, LoadAs kind, LevelArt& art) {
    const TableBlocks blocks = BlocksOf(kind);
    if (!blocks.tiles256x256) return;
    std::vector<std::uint8_t> padded;
    if (const auto block =
            blocks.largeTilesInMmd
                ? BlockOf<kTiles256x256Bytes>(source, *blocks.tiles256x256)
                : LargeBlockOf<kTiles256x256Bytes>(source, *blocks.tiles256x256, padded)) {
        DecodeTiles256x256(*block, art.Tiles256x256, EntryBitsOf(kind));
        art.Changed();
    }
}

Result<void> DecodeSaveState(std::span<const std::uint8_t> state, LoadAs kind, LevelArt& art,
                             const std::string& file, PalleteSource source) {
    // The length is checked before anything is decoded, so a refused state changes no table.
    RIPPER_TRY(CheckLength(file, state.size(), SaveStateBytesNeeded(kind), KindWords(kind)));
    // A palette source the kind cannot give is refused, also before any table changes.
    if (const std::optional<std::string> problem = PalleteSourceProblem(kind, source))
        return Error{file, *problem};
    RipPallete(state, kind, art, source);
    RipTiles8x8(state, kind, art);
    RipTiles16x16(state, kind, art);
    // For MMD kinds the large tiles are left to DecodeMmd.
    if (!BlocksOf(kind).largeTilesInMmd) {
        RipTiles128x128(state, kind, art);
        RipTiles256x256(state, kind, art);
    }
    return {};
}

bool PalleteBlockIsZero(std::span<const std::uint8_t> state, LoadAs kind, PalleteSource source) {
    const std::optional<Block> at = PalleteBlock(kind, source);
    // A RAM block that is missing or outside the state is not reported as zero, since
    // StatePalleteWords would give zeros for it anyway; the colour RAM is always checked.
    if (source != PalleteSource::Cram && (!at || state.size() < at->end())) return false;
    const auto words = StatePalleteWords(state, kind, source);
    return std::all_of(words.begin(), words.end(), [](std::uint8_t b) { return b == 0; });
}

Result<void> DecodeMmd(std::span<const std::uint8_t> mmd, LevelArt& art, const std::string& file,
                       LoadAs kind) {
    // The MMD file fills only the 256x256 table; for a kind with 128x128 large tiles
    // RipTiles256x256 does nothing.
    RIPPER_TRY(CheckLength(file, mmd.size(), kMmdBytesNeeded, "an MMD file"));
    RipTiles256x256(mmd, kind, art);
    return {};
}

}  // namespace ripper::levelart
