#include "sample_art.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "levelart/decoders.h"
#include "levelart/kinds.h"
#include "levelart/mmd_file.h"
#include "platform/files.h"

namespace ripper::samples {

namespace {

using levelart::ChunkEntry;
using levelart::PalColor;
using levelart::Tile16x16;
using levelart::Tile8x8;
using levelart::TileMapping;

// 5 x 7 digits, drawn at columns 2 to 6 and rows 1 to 7 of a pattern.
constexpr std::array<std::array<const char*, 7>, 16> kDigits = {{
    {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},
    {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},
    {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},
    {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "},
    {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},
    {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},
    {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "},
    {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},
    {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},
    {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "},
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},
    {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "},
    {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "},
    {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "},
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "},
}};

constexpr std::array<const char*, 8> kArrowUp = {"   ##   ", "  ####  ", " ###### ", "########",
                                                 "   ##   ", "   ##   ", "   ##   ", "   ##   "};

// 5 x 7 capitals for the words the sample levels spell, in the order of kLetters.
constexpr const char* kLetters = "AEIKOPRSTV";
constexpr std::array<std::array<const char*, 7>, 10> kCapitals = {{
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // A
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},  // E
    {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},  // I
    {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"},  // K
    {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // O
    {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "},  // P
    {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
    {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "},  // S
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},  // T
    {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "},  // V
}};

constexpr std::uint8_t kMark = 9;  // the top-left pixel of digits and arrows: shows any flip

Tile8x8 Digit(int digit, std::uint8_t background) {
    Tile8x8 tile;
    tile.Pixels.fill(background);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            if (kDigits[digit][y][x] == '#') tile.at(x + 2, y + 1) = 15;
    tile.at(0, 0) = kMark;
    return tile;
}

// An arrow turned clockwise by quarter turns: 0 up, 1 right, 2 down, 3 left.
Tile8x8 Arrow(int turns) {
    Tile8x8 tile;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int sx = x, sy = y;
            for (int t = 0; t < turns; ++t) {  // undo one clockwise turn
                const int nx = sy, ny = 7 - sx;
                sx = nx;
                sy = ny;
            }
            tile.at(x, y) = kArrowUp[sy][sx] == '#' ? 12 : 3;
        }
    }
    tile.at(0, 0) = kMark;
    return tile;
}

Tile8x8 Shape(int shape) {
    Tile8x8 tile;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int dx = 2 * x - 7, dy = 2 * y - 7;  // doubled distances from the centre
            std::uint8_t c = 0;
            switch (shape) {
                case 0:
                    c = dx * dx + dy * dy <= 49 ? 10 : 4;
                    break;  // disc
                case 1:
                    c = std::abs(dx) + std::abs(dy) <= 8 ? 11 : 5;
                    break;  // diamond
                case 2:
                    c = (x == 0 || y == 0 || x == 7 || y == 7) ? 13 : 1;
                    break;  // frame
                case 3:
                    c = (x == 3 || x == 4 || y == 3 || y == 4) ? 14 : 6;
                    break;  // cross
                case 4:
                    c = x <= y ? 7 : 1;
                    break;  // wedge
                case 5:
                    c = ((x ^ y) & 1) ? 8 : 1;
                    break;  // checks
                case 6:
                    c = (x + y) % 4 < 2 ? 6 : 2;
                    break;  // stripes
                default:
                    c = static_cast<std::uint8_t>(1 + x + y);
                    break;  // ramp
            }
            tile.at(x, y) = c;
        }
    }
    return tile;
}

PalColor Nibbles(int r, int g, int b) { return color::FromPaletteWord(b, g << 4 | r); }

void MakePallete(LevelArt& art) {
    for (int i = 0; i < 16; ++i) {
        art.Pallete[0][i] = Nibbles(i, i, i);          // greys
        art.Pallete[1][i] = Nibbles(i, i / 3, 0);      // reds and oranges
        art.Pallete[2][i] = Nibbles(0, i, i / 3);      // greens
        art.Pallete[3][i] = Nibbles(i / 2, i / 3, i);  // blues and violets
    }
}

void MakePatterns(LevelArt& art) {
    for (int d = 0; d < 16; ++d) art.Tiles8x8[kHexGlyphs + d] = Digit(d, 2);
    for (int a = 0; a < 4; ++a) art.Tiles8x8[kArrows + a] = Arrow(a);
    for (int s = 0; s < 8; ++s) art.Tiles8x8[kShapes + s] = Shape(s);
    for (int k = 0; k < 16; ++k) art.Tiles8x8[kSolidPatterns + k].Pixels.fill(k);
    for (int n = kSolidPatterns + 16; n < levelart::kTiles8x8; ++n)
        art.Tiles8x8[n] = Digit(n & 15, static_cast<std::uint8_t>(1 + (n >> 4) % 14));
}

TileMapping Mapping(int pattern, int line, int direction, int priority = 0) {
    return {static_cast<std::uint8_t>(priority), static_cast<std::int16_t>(pattern),
            static_cast<std::uint8_t>(direction), static_cast<std::uint8_t>(line)};
}

// A tile that shows its own number in hex on top, an arrow and a shape below, with flips and
// palette lines that change from tile to tile.
Tile16x16 NumberTile(int t) {
    Tile16x16 tile;
    const int line = (t >> 8) & 3;
    tile.Mappings[0] = Mapping(kHexGlyphs + ((t >> 4) & 15), line, 0);
    tile.Mappings[1] = Mapping(kHexGlyphs + (t & 15), line, 0);
    tile.Mappings[2] = Mapping(kArrows + t % 4, t % 4, (t / 4) % 4, t & 1);
    // From tile 512 on, the last quarter is a digit from the upper half of the video RAM,
    // which only the pattern number's eleventh bit reaches (a 10-bit read draws a shape).
    tile.Mappings[3] =
        Mapping((t >= 512 ? kUpperPatterns : 0) + kShapes + t % 8, (t / 2) % 4, (t / 16) % 4);
    return tile;
}

void MakeTiles16x16(LevelArt& art) {
    for (int t = 1; t < levelart::kTiles16x16; ++t) art.Tiles16x16[t] = NumberTile(t);
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 16; ++k) {
            Tile16x16& tile = art.Tiles16x16[kSolidTiles + 16 * p + k];
            tile.Mappings.fill(Mapping(kSolidPatterns + k, p, 0));
        }
    }
}

ChunkEntry Solid(int line, int color) {
    return {0, static_cast<std::int16_t>(kSolidTiles + 16 * line + color)};
}

ChunkEntry Numbered(int tile, int direction) {
    return {static_cast<std::uint8_t>(direction), static_cast<std::int16_t>(1 + tile % 255)};
}

// Large tile L is one of six pictures, in palette line (L / 6) mod 4.
template <typename Large>
void MakePicture(Large& large, int L) {
    const int n = Large::kCells;
    const int line = (L / 6) % 4;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int dc = 2 * c - (n - 1), dr = 2 * r - (n - 1);  // doubled, from the centre
            ChunkEntry e;
            switch (L % 6) {
                case 0:  // rings
                    e = Solid(line, 1 + (std::max(std::abs(dc), std::abs(dr)) / 2) % 15);
                    break;
                case 1:  // diamond on numbered tiles
                    e = std::abs(dc) + std::abs(dr) <= n ? Solid(line, 14)
                                                         : Numbered(L * 4 + c + r, 0);
                    break;
                case 2:  // stripes
                    e = Solid(line, (c + r) % 4 < 2 ? 10 : 4);
                    break;
                case 3:  // an arrow pointing up, on tiles numbered with L
                    e = (r < n / 2 ? std::abs(dc) <= 2 * r + 1 : std::abs(dc) <= n / 4)
                            ? Solid(line, 15)
                            : Numbered(L - 1, 0);
                    break;
                case 4:  // every flip, cell by cell
                    e = Numbered(16 + c + n * r, (c + r) % 4);
                    break;
                default:  // a frame around tiles numbered with L, flipped variously
                    e = (c == 0 || r == 0 || c == n - 1 || r == n - 1)
                            ? Solid(line, 12)
                            : Numbered(L - 1, (c * r) % 4);
                    break;
            }
            large.at(c, r) = e;
        }
    }
}

// A capital drawn in cells: light on dark, each of its 5 x 7 points one cell (128x128 tiles)
// or two by two cells (256x256 tiles), in the middle of the tile.
template <typename Large>
void MakeCapital(Large& large, int letter) {
    const int n = Large::kCells, scale = n / 8;
    const int left = (n - 5 * scale) / 2, top = (n - 7 * scale) / 2;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int x = (c - left) / scale, y = (r - top) / scale;
            const bool ink =
                c >= left && r >= top && x < 5 && y < 7 && kCapitals[letter][y][x] == '#';
            large.at(c, r) = ink ? Solid(3, 15) : Solid(0, 2);
        }
}

// The large-tile byte a layout holds for table element `element`: a layout of Sonic 1's format
// numbers its chunks from 1 (Sonic 1 with the table's element 1 first, Sonic CD with element 0
// first); the others name the element after the table's first.
std::uint8_t LayoutByte(LoadAs kind, int element) {
    const levelart::KindDescription& d = levelart::Describe(kind);
    const int first = d.firstLargeTile;
    return static_cast<std::uint8_t>(
        d.layout == levelart::LayoutFormat::Sonic1 ? element - first + 1 : element - first);
}

// Cells of a plane: a word in capitals on its first row, large tiles 1 to 7 on its second.
std::vector<std::vector<int>> PlaneRows(const char* word) {
    std::vector<int> letters, pictures;
    for (const char* c = word; *c; ++c)
        letters.push_back(kCapitalTiles + static_cast<int>(std::string(kLetters).find(*c)));
    for (int L = 1; L <= 7; ++L) pictures.push_back(L);
    return {letters, pictures};
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t offset, unsigned word) {
    out[offset] = static_cast<std::uint8_t>(word >> 8);
    out[offset + 1] = static_cast<std::uint8_t>(word & 0xFF);
}

unsigned MappingWord(const TileMapping& m) {
    return (m.Priority & 1u) << 15 | (m.Pallete & 3u) << 13 | ((m.Direction >> 1) & 1u) << 12 |
           (m.Direction & 1u) << 11 | (static_cast<unsigned>(m.Tile) & 0x7FF);
}

void Put128x128(const LevelArt& art, std::vector<std::uint8_t>& out, std::size_t offset) {
    for (const auto& tile : art.Tiles128x128)
        for (const ChunkEntry& e : tile.Entries) {
            PutWord(out, offset, (e.Direction & 3u) << 10 | (e.Tile & 0x3FF));
            offset += 2;
        }
}

void Put256x256(const LevelArt& art, std::vector<std::uint8_t>& out, std::size_t offset) {
    for (const auto& tile : art.Tiles256x256)
        for (const ChunkEntry& e : tile.Entries) {
            PutWord(out, offset, (e.Direction & 3u) << 11 | (e.Tile & 0x3FF));
            offset += 2;
        }
}

}  // namespace

std::optional<SampleLayout> MakeSampleLayout(LoadAs kind) {
    const std::vector<std::vector<int>> planes[2] = {PlaneRows("KESTOVA"), PlaneRows("RIPPER")};
    const levelart::KindDescription& d = levelart::Describe(kind);
    // Sonic 1's format (Sonic 1 and CD): 8 rows of 0x40 foreground then 0x40 background bytes;
    // Sonic 2's: 16 rows of 0x80 and 0x80 (see levelart/level_layout.cpp).
    const std::uint32_t offset = levelart::GensOffset(d.layoutAddress);
    const auto interleaved = [&](int columns, int rows) {
        SampleLayout layout{offset, std::vector<std::uint8_t>(2u * columns * rows, 0)};
        for (int p = 0; p < 2; ++p)
            for (std::size_t r = 0; r < planes[p].size(); ++r)
                for (std::size_t c = 0; c < planes[p][r].size(); ++c)
                    layout.bytes[r * 2 * columns + p * columns + c] =
                        LayoutByte(kind, planes[p][r][c]);
        return layout;
    };
    // A layout the RAM does not hold (in the ROM, or not known) has no sample here.
    if (d.layoutRomPointer) return std::nullopt;
    switch (d.layout) {
        case levelart::LayoutFormat::Sonic1:
            return interleaved(0x40, 8);
        case levelart::LayoutFormat::Sonic2:
            return interleaved(0x80, 16);
        case levelart::LayoutFormat::Sonic3: {
            // A header of four words (columns and rows of each plane), 32 pairs of row pointers
            // into the RAM's last 64 KB, then the rows ($8088 on, for a layout at $FF8000).
            SampleLayout layout{offset, std::vector<std::uint8_t>(0x1000, 0)};
            const unsigned base = d.layoutAddress & 0xFFFF;
            const int columns = 7, rows = 2;
            const unsigned header[4] = {columns, columns, rows, rows};
            for (int i = 0; i < 4; ++i) PutWord(layout.bytes, 2 * i, header[i]);
            unsigned next = base + 8 + 4 * 32;
            const unsigned emptyRow = next + 4 * columns;  // rows 2 on point at zeros
            for (int r = 0; r < 32; ++r)
                for (int p = 0; p < 2; ++p) {
                    const unsigned row = r < rows ? next : emptyRow;
                    PutWord(layout.bytes, 8 + 4 * r + 2 * p, row);
                    if (r >= rows) continue;
                    for (std::size_t c = 0; c < planes[p][r].size(); ++c)
                        layout.bytes[row - base + c] = LayoutByte(kind, planes[p][r][c]);
                    next += columns;
                }
            return layout;
        }
        case levelart::LayoutFormat::None:
            break;
    }
    return std::nullopt;
}

std::unique_ptr<LevelArt> MakeSampleArt() {
    auto art = std::make_unique<LevelArt>();
    MakePallete(*art);
    MakePatterns(*art);
    MakeTiles16x16(*art);
    for (int L = 0; L < levelart::kLargeTiles; ++L) {
        MakePicture(art->Tiles128x128[L], L);
        MakePicture(art->Tiles256x256[L], L);
    }
    for (int letter = 0; letter < 10; ++letter) {
        MakeCapital(art->Tiles128x128[kCapitalTiles + letter], letter);
        MakeCapital(art->Tiles256x256[kCapitalTiles + letter], letter);
    }
    // Sonic 1's layout lies over 256x256 elements 83 and 84: they hold what its bytes decode to.
    const std::vector<std::uint8_t> layout = MakeSampleLayout(LoadAs::Sonic1)->bytes;
    for (std::size_t i = 0; i < layout.size() / 2; ++i) {
        const unsigned b0 = layout[2 * i], b1 = layout[2 * i + 1];
        art->Tiles256x256[83 + i / 256].Entries[i % 256] = {
            static_cast<std::uint8_t>((b0 % 32) / 8),
            static_cast<std::int16_t>((b0 & 3) << 8 | b1)};
    }
    return art;
}

std::unique_ptr<LevelArt> MakeStillLoadingArt() {
    std::unique_ptr<LevelArt> art = MakeSampleArt();
    for (int n = kSolidPatterns; n < kSolidPatterns + 8; ++n) art->Tiles8x8[n] = {};
    return art;
}

std::unique_ptr<LevelArt> MakeTilesStillLoadingArt() {
    std::unique_ptr<LevelArt> art = MakeSampleArt();
    for (int t = kSolidTiles; t < kSolidTiles + 4 * 16; ++t)  // every line and colour
        art->Tiles16x16[t] = {};
    return art;
}

std::vector<std::uint8_t> EncodeSaveState(const LevelArt& art, LoadAs kind) {
    std::vector<std::uint8_t> out(kSaveStateBytes, 0);
    const levelart::TableBlocks& where = levelart::BlocksOf(kind);
    std::vector<std::pair<std::uint32_t, std::function<void(std::size_t)>>> blocks;
    blocks.emplace_back(where.pallete.offset, [&](std::size_t offset) {
        for (const auto& line : art.Pallete)
            for (const PalColor& c : line) {
                PutWord(out, offset, color::ToPaletteWord(c));
                offset += 2;
            }
    });
    blocks.emplace_back(where.tiles8x8.offset, [&](std::size_t offset) {
        for (const Tile8x8& tile : art.Tiles8x8)
            for (int y = 0; y < 8; ++y)
                for (int k = 0; k < 4; ++k)
                    out[offset++] = static_cast<std::uint8_t>((tile.at(2 * k, y) & 15) << 4 |
                                                              (tile.at(2 * k + 1, y) & 15));
    });
    blocks.emplace_back(where.tiles16x16.offset, [&](std::size_t offset) {
        for (const Tile16x16& tile : art.Tiles16x16)
            for (const TileMapping& m : tile.Mappings) {
                PutWord(out, offset, MappingWord(m));
                offset += 2;
            }
    });
    if (where.tiles128x128)
        blocks.emplace_back(where.tiles128x128->offset,
                            [&](std::size_t offset) { Put128x128(art, out, offset); });
    if (where.tiles256x256 && !where.largeTilesInMmd)
        blocks.emplace_back(where.tiles256x256->offset,
                            [&](std::size_t offset) { Put256x256(art, out, offset); });
    const std::optional<SampleLayout> level = MakeSampleLayout(kind);
    if (level)
        blocks.emplace_back(level->offset, [&](std::size_t offset) {
            std::copy(level->bytes.begin(), level->bytes.end(), out.begin() + offset);
        });
    // In order of their start, so that where two blocks overlap, the one that starts later
    // keeps its beginning.
    std::sort(blocks.begin(), blocks.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [offset, put] : blocks) put(offset);
    // What makes it a Gens state: its header, and the colours the VDP shows, which are the
    // palette's (little-endian, as Gens keeps them).
    static constexpr std::uint8_t kGensHeader[] = {'G', 'S', 'T', 0x40, 0xE0};
    std::copy(std::begin(kGensHeader), std::end(kGensHeader), out.begin());
    // The CD level program's stage: Palmtree Panic act 1 in the present (R11A__.MMD).
    if (kind == LoadAs::SonicCD) out[levelart::GensOffset(levelart::kCdTimeZone)] = 1;
    std::size_t at = savestate::kGensCram;
    for (const auto& line : art.Pallete)
        for (const PalColor& c : line) {
            const std::uint16_t word = color::ToPaletteWord(c);
            out[at++] = static_cast<std::uint8_t>(word);
            out[at++] = static_cast<std::uint8_t>(word >> 8);
        }
    // The VDP's registers as a Sonic game sets them during a level: display on, H40, planes A
    // and B at 0xC000 and 0xE000, the window at 0xA000 (shown nowhere), sprites at 0xF800,
    // horizontal scroll at 0xFC00, 64 x 32 planes, backdrop colour 0 of line 2. The video RAM
    // holds patterns alone (all 2048 are the art), so what the screen shows there is those
    // patterns' bytes read as name tables.
    static constexpr std::uint8_t kRegisters[] = {0x04, 0x74, 0x30, 0x28, 0x07, 0x7C, 0x00, 0x20,
                                                  0x00, 0x00, 0xDF, 0x00, 0x81, 0x3F, 0x00, 0x02,
                                                  0x01, 0x00, 0x00};
    std::copy(std::begin(kRegisters), std::end(kRegisters),
              out.begin() + savestate::kGensVdpRegisters);
    return out;
}

std::vector<std::uint8_t> EncodeMmd(const LevelArt& art) {
    std::vector<std::uint8_t> out(levelart::kMmdBytesNeeded, 0);
    const auto header = levelart::LevelMmdHeader();
    std::copy(header.begin(), header.end(), out.begin());
    Put256x256(art, out, levelart::BlocksOf(LoadAs::SonicCD).tiles256x256->offset);
    return out;
}

std::string SampleFileName(LoadAs kind) {
    switch (kind) {
        case LoadAs::Sonic1:
            return "sample-sonic1.gs0";
        case LoadAs::Sonic2:
            return "sample-sonic2.gs0";
        case LoadAs::Sonic3:
            return "sample-sonic3.gs0";
        case LoadAs::SonicCrackers:
            return "sample-crackers.gs0";
        case LoadAs::SonicCD:
            return "sample-cd.gs0";
    }
    return {};
}

namespace {

std::string ShippedKindFile(const char* name) { return ShippedKindsFolder() + "/" + name; }

// The sample art as a state of the shipped kind file's kind, with the kind's own layout where it
// keeps one in the RAM.
ShippedKindSample MakeShippedKindSample(const char* name, LoadAs builtIn) {
    const std::string file = ShippedKindFile(name);
    const Result<LoadAs> kind = levelart::RunKinds().AddFile(file);
    if (!kind) std::abort();  // the shipped files are tested to read
    return {*kind, EncodeSaveState(*MakeSampleArt(), *kind), {}, file, builtIn};
}

}  // namespace

std::string ShippedKindsFolder() { return RIPPER_SOURCE_KINDS; }

std::string TwoEightKindFile() { return ShippedKindFile("sonic1-two-eight.toml"); }

TwoEightSample MakeTwoEightSample() {
    TwoEightSample sample = MakeShippedKindSample("sonic1-two-eight.toml", LoadAs::Sonic2);
    // The pointers to the foreground's and the background's first rows, at $FFA400 and $FFA404.
    const std::pair<std::uint32_t, std::uint32_t> pointers[] = {{0xFFA400, kTwoEightLayout},
                                                                {0xFFA404, kTwoEightLayout + 0x80}};
    for (const auto& [ram, row] : pointers) {
        PutWord(sample.state, levelart::GensOffset(ram), row >> 16);
        PutWord(sample.state, levelart::GensOffset(ram) + 2, row & 0xFFFF);
    }
    // A ROM: its header names the system, and the layout lies where the pointer says, in the
    // Sonic 2 sample's shape.
    sample.rom.assign(kTwoEightLayout + 0x2000, 0);
    const std::string system = "SEGA MEGA DRIVE ";
    std::copy(system.begin(), system.end(), sample.rom.begin() + 0x100);
    const std::vector<std::uint8_t> layout = MakeSampleLayout(LoadAs::Sonic2)->bytes;
    std::copy(layout.begin(), layout.end(), sample.rom.begin() + kTwoEightLayout);
    return sample;
}

ShippedKindSample MakeSonic3ProtoSample() {
    return MakeShippedKindSample("sonic3-proto-1103.toml", LoadAs::Sonic3);
}

std::vector<ShippedKindSample> MakeShippedKindSamples() {
    return {MakeTwoEightSample(), MakeSonic3ProtoSample()};
}

levelart::PalleteTable SampleUnderwaterPallete() {
    levelart::PalleteTable table{};
    // The sample's lines, each made darker in red and green and lighter in blue.
    const auto water = [](int r, int g, int b) {
        return Nibbles(r / 2, g * 3 / 4, std::min(15, b + 6));
    };
    for (int i = 0; i < 16; ++i) {
        table[0][i] = water(i, i, i);
        table[1][i] = water(i, i / 3, 0);
        table[2][i] = water(0, i, i / 3);
        table[3][i] = water(i / 2, i / 3, i);
    }
    return table;
}

void AddWater(std::vector<std::uint8_t>& state, LoadAs kind) {
    const levelart::KindDescription& d = levelart::Describe(kind);
    if (!d.underwaterPalette || !d.waterLevel) return;
    std::size_t offset = levelart::GensOffset(*d.underwaterPalette);
    for (const auto& line : SampleUnderwaterPallete())
        for (const PalColor& c : line) {
            PutWord(state, offset, color::ToPaletteWord(c));
            offset += 2;
        }
    PutWord(state, levelart::GensOffset(*d.waterLevel), kSampleWaterLevel);
    state[savestate::kGensVdpRegisters + 7] = kSampleBackdrop;
}

bool WriteSamples(const std::string& folder, std::string& error) {
    const std::unique_ptr<LevelArt> art = MakeSampleArt();
    for (LoadAs kind : levelart::kBuiltInKinds) {
        const std::string path = folder + "/" + SampleFileName(kind);
        std::vector<std::uint8_t> state = EncodeSaveState(*art, kind);
        if (kind == LoadAs::Sonic2) AddWater(state, kind);
        if (Result<void> written = platform::WriteFileSafely(path, state); !written) {
            error = path + ": " + written.error().what;
            return false;
        }
    }
    const std::string mmd = folder + "/" + kSampleMmdName;
    if (Result<void> written = platform::WriteFileSafely(mmd, EncodeMmd(*art)); !written) {
        error = mmd + ": " + written.error().what;
        return false;
    }
    return true;
}

}  // namespace ripper::samples
