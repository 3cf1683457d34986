// Level art of our own for the sample save states and the test fixtures: a palette of four
// distinct lines, patterns that show their flips and lines at a glance (hex digits with a corner
// mark, arrows, shapes, solid colours), 16x16 tiles that use every flip and palette line, and
// large tiles that form pictures. Plus the encoders that lay art out as a save state or an MMD
// file, the inverse of the decoders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levelart/tables.h"

namespace ripper::samples {

using levelart::LevelArt;
using levelart::LoadAs;

// Patterns of the sample art.
inline constexpr int kHexGlyphs = 1;       // 1..16: the digits 0 to F
inline constexpr int kArrows = 17;         // 17..20: up, right, down, left
inline constexpr int kShapes = 21;         // 21..28
inline constexpr int kSolidPatterns = 29;  // 29..44: every pixel colour k = n - 29
// Patterns from 1024 on, in the upper half of the video RAM; 16x16 tiles 512 to 1023 use some.
inline constexpr int kUpperPatterns = 1024;
// 16x16 tiles filled with one colour: colour k of line p is tile kSolidTiles + 16p + k.
inline constexpr int kSolidTiles = 256;
// Large tiles 60 to 69 (of both tables) are the capitals A, E, I, K, O, P, R, S, T and V.
inline constexpr int kCapitalTiles = 60;

// The whole art, every table filled. Palette colours are multiples of 17, as a load gives.
std::unique_ptr<LevelArt> MakeSampleArt();

// The sample art as a state saved while the game was still loading the level holds it: the
// first eight solid patterns, which fill most of the capitals, not yet in the video RAM (blank).
std::unique_ptr<LevelArt> MakeStillLoadingArt();
// The sample art as a state saved before the game loaded the last of the level's 16x16 tiles
// holds it: every pattern there, but the tiles of one colour (kSolidTiles on), which some large
// tiles name, still empty.
std::unique_ptr<LevelArt> MakeTilesStillLoadingArt();

// The length of the sample save states: every block of every kind fits.
inline constexpr std::uint32_t kSaveStateBytes = 0x22478;

// A Gens save state of the kind holding the art: palette (in the kind's RAM copy and in the
// colour RAM), patterns, 16x16 tiles, the kind's large-tile table (none for SonicCD) and the
// sample level layout, written in the order of
// their offsets, so that where two blocks overlap the later one is whole and the earlier one
// loses its tail. (Sonic 1's layout lies inside its 256x256 block, over elements 83 and 84, as in
// the game, whose chunks end before it: MakeSampleArt gives those two elements what the layout's
// bytes decode to.)
std::vector<std::uint8_t> EncodeSaveState(const LevelArt& art, LoadAs kind);

// The level layout of a sample save state: its place in the file and its bytes as the kind keeps
// them. The foreground spells KESTOVA in capitals over large tiles 1 to 7, the background
// RIPPER over the same. None for a kind whose layout is not known (Sonic Crackers) or lies in the
// ROM.
struct SampleLayout {
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> bytes;
};
std::optional<SampleLayout> MakeSampleLayout(LoadAs kind);

// An MMD file holding the 256x256 tiles at 0x10000.
std::vector<std::uint8_t> EncodeMmd(const LevelArt& art);

// The samples' file names, beside the program: "sample-sonic2.gs0" and so on.
std::string SampleFileName(LoadAs kind);
inline constexpr const char* kSampleMmdName = "sample-cd.mmd";

// The sample of a kind file shipped in kinds/: its kind (added to the run's kinds), a save state
// of the sample art in the kind's shape, and, for a kind that keeps its layout in the ROM, the
// ROM that holds it where the state's RAM says. Each holds the art and the layout of the sample
// of one built-in kind, in its own places: ripped, it gives that sample's files.
struct ShippedKindSample {
    LoadAs kind;
    std::vector<std::uint8_t> state;
    std::vector<std::uint8_t> rom;  // empty for a layout in the RAM
    std::string file;               // the kind file's path (in the source tree's kinds/)
    LoadAs builtIn;                 // the built-in kind whose sample it rips as
};

// Sonic 1 with 128x128 large tiles, as the Two-Eight disassembly builds it, holding the Sonic 2
// sample's art, and its layout in the ROM at kTwoEightLayout.
using TwoEightSample = ShippedKindSample;
inline constexpr std::uint32_t kTwoEightLayout = 0x12340;
// The shipped kind file's path (in the source tree's kinds/).
std::string TwoEightKindFile();
TwoEightSample MakeTwoEightSample();

// The Sonic 3 prototype of November 1993, holding the Sonic 3 sample's art and layout: the
// palette at $FFED00 and nothing where Sonic 3 keeps its palette.
ShippedKindSample MakeSonic3ProtoSample();

// The samples of every shipped kind file, and the folder of those files (the source tree's
// kinds/).
std::vector<ShippedKindSample> MakeShippedKindSamples();
std::string ShippedKindsFolder();

// The water the Sonic 2 sample holds where the game keeps it, read by nothing but the composed
// level: an underwater palette (the sample palette, bluer), the water level (a pixel row of the
// level) and the backdrop colour in VDP register 7 (palette line 3, colour 5).
inline constexpr int kSampleWaterLevel = 184;
inline constexpr std::uint8_t kSampleBackdrop = 0x35;
levelart::PalleteTable SampleUnderwaterPallete();
// Writes them into a save state of a kind that keeps an underwater palette and a water level.
void AddWater(std::vector<std::uint8_t>& state, LoadAs kind);

// Writes the five save states and the MMD file into folder; false with the reason. The Sonic 2
// sample holds the water of AddWater.
bool WriteSamples(const std::string& folder, std::string& error);

}  // namespace ripper::samples
