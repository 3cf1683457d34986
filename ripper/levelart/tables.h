// The level-art tables of one ripped level, the kinds of save state, and what a run keeps from
// one load to the next.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/color.h"
#include "savestate/state_file.h"

namespace ripper::levelart {

// One colour of the palette: its red, green and blue intensities.
using PalColor = color::Rgb;

// Flip codes of mappings and chunk entries.
enum Direction : std::uint8_t { kNoFlip = 0, kHorizontal = 1, kVertical = 2, kBothFlips = 3 };

// 8 x 8 colour indices, row by row: column x of row y is Pixels[y * 8 + x].
struct Tile8x8 {
    std::array<std::uint8_t, 64> Pixels{};
    std::uint8_t& at(int x, int y) { return Pixels[y * 8 + x]; }
    std::uint8_t at(int x, int y) const { return Pixels[y * 8 + x]; }
    bool operator==(const Tile8x8&) const = default;
};

// One quarter of a 16x16 tile.
struct TileMapping {
    std::uint8_t Priority = 0;  // kept from the mapping word; nothing draws with it
    std::int16_t Tile = 0;      // index into Tiles8x8, 0 to 2047
    std::uint8_t Direction = 0;
    std::uint8_t Pallete = 0;  // palette line
    bool operator==(const TileMapping&) const = default;
};

// Four mappings: top-left, top-right, bottom-left, bottom-right.
struct Tile16x16 {
    std::array<TileMapping, 4> Mappings{};
    TileMapping& at(int column, int row) { return Mappings[row * 2 + column]; }
    const TileMapping& at(int column, int row) const { return Mappings[row * 2 + column]; }
    bool operator==(const Tile16x16&) const = default;
};

// One 16 x 16 cell of a large tile.
struct ChunkEntry {
    std::uint8_t Direction = 0;  // flips the 16x16 tile in its own square
    std::int16_t Tile = 0;       // index into Tiles16x16
    bool operator==(const ChunkEntry&) const = default;
};

// A grid of N x N chunk entries stored row by row.
template <int N>
struct LargeTile {
    static constexpr int kCells = N;
    std::array<ChunkEntry, N * N> Entries{};
    ChunkEntry& at(int column, int row) { return Entries[row * N + column]; }
    const ChunkEntry& at(int column, int row) const { return Entries[row * N + column]; }
    bool operator==(const LargeTile&) const = default;
};
using Tile128x128 = LargeTile<8>;
using Tile256x256 = LargeTile<16>;

inline constexpr int kPalleteLines = 4;
inline constexpr int kColorsPerLine = 16;
// The whole 64 KB of video RAM: a mapping names a pattern by 11 bits.
inline constexpr int kTiles8x8 = 2048;
inline constexpr int kTiles16x16 = 1024;
inline constexpr int kLargeTiles = 256;

using PalleteTable = std::array<std::array<PalColor, kColorsPerLine>, kPalleteLines>;
using Tiles8x8Table = std::array<Tile8x8, kTiles8x8>;
using Tiles16x16Table = std::array<Tile16x16, kTiles16x16>;
using Tiles128x128Table = std::array<Tile128x128, kLargeTiles>;
using Tiles256x256Table = std::array<Tile256x256, kLargeTiles>;

// The five tables, all zero until a load fills them.
struct LevelArt {
    PalleteTable Pallete{};
    Tiles8x8Table Tiles8x8{};
    Tiles16x16Table Tiles16x16{};
    Tiles128x128Table Tiles128x128{};
    Tiles256x256Table Tiles256x256{};

    LevelArt() = default;
    // A copy holds the same tables under a version of its own.
    LevelArt(const LevelArt& other);
    LevelArt& operator=(const LevelArt& other);

    // Which contents the tables hold: a number that no other contents of any tables have had.
    // Whoever changes the tables in place calls Changed(), which gives them a new one; what is
    // drawn from the tables may be kept while it stays the same (see tiles::TileCache).
    std::uint64_t Version() const { return version_; }
    void Changed();

    // The tables, not their versions.
    bool operator==(const LevelArt& other) const;

private:
    std::uint64_t version_ = NewVersion();
    static std::uint64_t NewVersion();
};

// The kind of save state: the five built in by name; the kinds read from kind files follow them,
// numbered in the order the run took them (see levelart/kinds.h, which describes each).
enum class LoadAs : std::uint16_t {
    Sonic1 = 0,
    Sonic2 = 1,
    Sonic3 = 2,
    SonicCrackers = 3,
    SonicCD = 4
};

inline constexpr int kBuiltInKindCount = 5;
inline constexpr std::array<LoadAs, kBuiltInKindCount> kBuiltInKinds = {
    LoadAs::Sonic1, LoadAs::Sonic2, LoadAs::Sonic3, LoadAs::SonicCrackers, LoadAs::SonicCD};

// The kind list's item text: "Sonic 1 Save State" and so on.
const char* ItemText(LoadAs kind);
// The kind in a sentence: "a Sonic 2 save state".
std::string KindWords(LoadAs kind);

// True for the kinds whose large tiles are 256x256 (Sonic1, SonicCD).
bool Fills256x256(LoadAs kind);
// The side in pixels of the kind's large tiles, the cells of its level layout: 256 or 128.
int LargeTileSide(LoadAs kind);
// Empties the large-tile table of the size the kind does not fill, so that a load of the kind
// leaves nothing of an earlier game's large tiles for the previews and the Dump to show.
void EmptyTablesNotFilledBy(LoadAs kind, LevelArt& art);

// Where a load takes the palette from: the game's own copy in the 68000 RAM (at the kind's
// offset), or the colour RAM, the 64 colours the VDP was showing when the state was saved (which
// differ from the copy during a fade), or the game's underwater palette, for the kinds that keep
// one (the colours it shows under the water line).
enum class PalleteSource : std::uint8_t { GameCopy, Cram, Water };

struct RipContext {
    std::string SaveStatePath;  // as the user entered or picked it
    std::string MmdPath;        // the MMD file last chosen for the CD kind
    LoadAs Kind = LoadAs::Sonic1;
    // The bytes of the save state last loaded, as the load read them (it was loaded as Kind,
    // from SaveStatePath), in the Gens layout; empty before the first load. The level layout is
    // read from them.
    std::vector<std::uint8_t> SaveState;
    // The format of that file, as told from its bytes.
    savestate::Format SaveStateFormat = savestate::Format::Unknown;
    // The game's ROM given with the last load, for a kind that keeps its level layout there
    // (checked to hold it); empty otherwise.
    std::vector<std::uint8_t> Rom;
    // Where loads take the palette from; the swatches' context menu switches it.
    PalleteSource Source = PalleteSource::GameCopy;
};

// Raised, without data, at the end of every load.
class PalleteChangedSignal {
public:
    using Handler = std::function<void()>;
    // Returns a number that Unsubscribe takes.
    int Subscribe(Handler handler);
    void Unsubscribe(int id);
    void Raise() const;

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

// What a run holds: the tables, the context kept between loads and the palette signal.
struct ModVars {
    LevelArt art;
    RipContext context;
    PalleteChangedSignal PalleteChanged;
};

// The one instance of the run. Tests make their own ModVars instead.
ModVars& RunModVars();

}  // namespace ripper::levelart
