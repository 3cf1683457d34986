#include "levelart/kind_recognition.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "levelart/decoders.h"
#include "levelart/kinds.h"
#include "levelart/level_layout.h"
#include "savestate/machine_image.h"

namespace ripper::levelart {

namespace {

using savestate::kGensVram;

// Counts how many of the things looked at were as they should be.
struct Tally {
    int good = 0;
    int all = 0;
    void Add(bool ok) {
        good += ok ? 1 : 0;
        ++all;
    }
    // The share that was right, trusted fully only once `enough` were looked at.
    double Value(int enough) const {
        if (all == 0) return 0;
        return static_cast<double>(good) / all * std::min(1.0, static_cast<double>(all) / enough);
    }
    std::string Text() const { return std::to_string(good) + "/" + std::to_string(all); }
};

// The bytes of the state, read at Gens offsets; zero past their end.
class StateBytes {
public:
    explicit StateBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t Byte(std::uint32_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
    std::uint16_t Word(std::uint32_t at) const {
        return static_cast<std::uint16_t>(Byte(at) << 8 | Byte(at + 1));
    }
    bool Zero(std::uint32_t at, std::uint32_t length) const {
        for (std::uint32_t i = 0; i < length; ++i)
            if (Byte(at + i) != 0) return false;
        return true;
    }
    bool PatternBlank(int pattern) const { return Zero(kGensVram + 32u * pattern, 32); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
};

// Where a kind keeps what the score looks at, as Gens offsets, and the shapes of its tables.
struct Places {
    std::uint32_t palette;
    std::uint32_t blocks;  // the 16x16 tiles
    std::uint32_t chunks;  // the large tiles' element 0; none for a table in an MMD file
    int chunkWords;        // 64 (128x128) or 256 (256x256)
    int chunkEnd;          // the element after the table's last
    int patternMask;       // of a mapping word, the bits of its pattern
    int blockMask;         // of a chunk entry, the bits of its 16x16 tile
    int blockCount;        // the 16x16 tiles of the table
};

Places PlacesOf(LoadAs kind) {
    const TableBlocks blocks = BlocksOf(kind);
    const KindDescription& d = Describe(kind);
    const std::uint32_t chunks = blocks.largeTilesInMmd ? 0
                                 : blocks.tiles128x128  ? blocks.tiles128x128->offset
                                                        : blocks.tiles256x256->offset;
    return {blocks.pallete.offset,
            blocks.tiles16x16.offset,
            chunks,
            d.side == 256 ? 256 : 64,
            d.firstLargeTile + d.largeTileCount,
            (1 << d.patternBits) - 1,
            (1 << d.tileBits) - 1,
            d.tiles16x16Count};
}

// A palette copy holds 64 colour words 0000BBBBGGGGRRRR (the games set only the top three bits
// of each component, but any of the twelve is a colour) of several colours. The game keeps a
// second copy (the target of its fades) right after the first: the better of the two counts, so
// that a state saved while the screen was black is known too.
double PaletteScore(const StateBytes& state, std::uint32_t at, std::string& why) {
    double best = 0;
    for (const std::uint32_t copy : {at, at + kPalleteBytes}) {
        Tally words;
        std::set<std::uint16_t> colors;
        for (std::uint32_t i = 0; i < 64; ++i) {
            const std::uint16_t word = state.Word(copy + 2 * i);
            words.Add((word & 0xF000) == 0);
            if (word != 0) colors.insert(word);
        }
        const double share = static_cast<double>(words.good) / words.all;
        const double score =
            std::pow(share, 8) * std::min(1.0, static_cast<double>(colors.size()) / 8);
        if (score > best || copy == at) {
            if (score > best) best = score;
            why = "palette " + words.Text() + " colour words, " + std::to_string(colors.size()) +
                  " colours";
        }
    }
    return best;
}

// What the tables say of each other, from the chunks a layout uses (or, without a layout, every
// chunk that holds something) down to the patterns.
struct Chain {
    Tally chunks;    // layout cells whose chunk holds something
    Tally blocks;    // chunk entries whose 16x16 tile holds something
    Tally patterns;  // mappings whose pattern is drawn
};

bool BlockEmpty(const StateBytes& state, const Places& places, int block) {
    return state.Zero(places.blocks + 8u * block, 8);
}

void FollowBlocks(const StateBytes& state, const Places& places, const std::set<int>& blocks,
                  Chain& chain) {
    std::set<int> patterns;
    for (const int block : blocks)
        for (int q = 0; q < 4; ++q) {
            const int pattern = state.Word(places.blocks + 8u * block + 2 * q) & places.patternMask;
            if (pattern != 0) patterns.insert(pattern);
        }
    for (const int pattern : patterns) chain.patterns.Add(!state.PatternBlank(pattern));
}

// chunkOffsets: where each chunk that counts lies.
Chain FollowChunks(const StateBytes& state, const Places& places,
                   const std::vector<std::uint32_t>& chunkOffsets) {
    Chain chain;
    std::set<int> blocks;
    for (const std::uint32_t chunk : chunkOffsets)
        for (int e = 0; e < places.chunkWords; ++e) {
            const int block = state.Word(chunk + 2u * e) & places.blockMask;
            if (block != 0) blocks.insert(block);
        }
    for (const int block : blocks) chain.blocks.Add(!BlockEmpty(state, places, block));
    std::set<int> used;
    for (const int block : blocks)
        if (!BlockEmpty(state, places, block)) used.insert(block);
    FollowBlocks(state, places, used, chain);
    return chain;
}

// The chunks a plane's cells name, each once, and how many cells it has that are not empty.
struct Cells {
    std::set<int> chunks;
    int filled = 0;
};

Cells CellsOf(const LayoutPlane& plane, LoadAs kind) {
    Cells cells;
    for (const std::uint8_t cell : plane.cells) {
        const int chunk = LargeTileOf(kind, cell);
        if (chunk < 0) continue;
        ++cells.filled;
        cells.chunks.insert(chunk);
    }
    return cells;
}

KindScore Score(const StateBytes& state, LoadAs kind) {
    KindScore result{kind, 0, {}};
    const Places places = PlacesOf(kind);
    std::string paletteWhy;
    const double palette = PaletteScore(state, places.palette, paletteWhy);
    std::vector<std::string> found = {paletteWhy};
    double structure = 1;

    Cells cells;
    // A layout the score can follow: one in the RAM.
    const bool layoutInState = HasLevelLayout(kind) && !LayoutInRom(kind);
    if (LayoutInRom(kind)) {
        // The layout is in the game's ROM, which a save state does not hold; its RAM holds where
        // it lies: a ROM address, even and inside the largest ROM, where other data seldom is.
        const std::uint32_t pointer = GensOffset(*Describe(kind).layoutRomPointer);
        const std::uint32_t address =
            static_cast<std::uint32_t>(state.Word(pointer)) << 16 | state.Word(pointer + 2);
        const bool inRom = address != 0 && address % 2 == 0 && address < 0x400000;
        found.push_back(std::string("layout pointer ") + (inRom ? "into" : "not into") +
                        " the ROM");
        structure *= inRom ? 0.9 : 0.1;
    } else if (layoutInState) {
        const Result<LevelLayout> layout = ReadLevelLayout(state.bytes(), kind);
        if (layout) cells = CellsOf(layout->foreground, kind);
        found.push_back(layout ? "layout " + std::to_string(cells.filled) + " cells of " +
                                     std::to_string(cells.chunks.size()) + " chunks"
                               : "no layout");
        // A level has some width and height; a handful of cells may be anything: the pointers
        // a hack built from the game keeps where the game kept its layout read as six cells.
        structure *= std::pow(std::min(1.0, cells.filled / 12.0), 2);
        const LayoutFormat format = Describe(kind).layout;
        if (layout && format == LayoutFormat::Sonic1) {
            // These layouts are 0x40 cells wide, wider than any level: a row of one ends in
            // empty cells, where other data read as one seldom does.
            Tally ends;
            for (const LayoutPlane* plane : {&layout->foreground, &layout->background})
                for (int row = 0; row < plane->rows; ++row)
                    ends.Add(plane->at(plane->columns - 1, row) == 0 &&
                             plane->at(plane->columns - 2, row) == 0);
            found.push_back("rows " + ends.Text() + " end empty");
            structure *= std::pow(static_cast<double>(ends.good) / ends.all, 2);
        } else if (layout && format == LayoutFormat::Sonic2) {
            // 0x80 cells wide: foreground rows seldom reach the end (backgrounds repeat, and
            // may), but a level as wide as that is possible, so this only weighs.
            Tally ends;
            const LayoutPlane& plane = layout->foreground;
            for (int row = 0; row < plane.rows; ++row)
                ends.Add(plane.at(plane.columns - 1, row) == 0 &&
                         plane.at(plane.columns - 2, row) == 0);
            found.push_back("rows " + ends.Text() + " end empty");
            structure *= 0.4 + 0.6 * ends.good / ends.all;
        }
    } else {
        // Nothing to check the chunks against: never as sure as a kind whose layout agrees.
        structure *= 0.6;
    }

    Chain chain;
    if (places.chunks != 0) {
        std::vector<std::uint32_t> chunkOffsets;
        const std::uint32_t chunkBytes = 2u * places.chunkWords;
        if (layoutInState) {
            for (const int chunk : cells.chunks) {
                const std::uint32_t at = places.chunks + chunkBytes * chunk;
                // A chunk past the table's count is other data (Sonic 1's chunks end where its
                // layout starts, $FFA400: 0x52 of them).
                const bool inTable = chunk < places.chunkEnd;
                const bool filled = inTable && !state.Zero(at, chunkBytes);
                chain.chunks.Add(filled);
                if (filled) chunkOffsets.push_back(at);
            }
            found.push_back("chunks " + chain.chunks.Text() + " hold tiles");
            structure *= chain.chunks.Value(4);
        } else {
            for (int chunk = 0; chunk < places.chunkEnd; ++chunk)
                if (!state.Zero(places.chunks + chunkBytes * chunk, chunkBytes))
                    chunkOffsets.push_back(places.chunks + chunkBytes * chunk);
            structure *= std::min(1.0, chunkOffsets.size() / 8.0);
        }
        const Chain followed = FollowChunks(state, places, chunkOffsets);
        chain.blocks = followed.blocks;
        chain.patterns = followed.patterns;
        found.push_back("16x16 tiles " + chain.blocks.Text() + " hold patterns");
        structure *= chain.blocks.Value(16);
    } else {
        // The large tiles are elsewhere: every 16x16 tile that holds something.
        std::set<int> blocks;
        for (int block = 0; block < places.blockCount; ++block)
            if (!BlockEmpty(state, places, block)) blocks.insert(block);
        FollowBlocks(state, places, blocks, chain);
        structure *= 0.6 * std::min(1.0, blocks.size() / 16.0);
    }
    found.push_back("patterns " + chain.patterns.Text() + " drawn");
    structure *= chain.patterns.Value(16);

    result.score = palette * structure;
    for (std::size_t i = 0; i < found.size(); ++i) result.why += (i ? ", " : "") + found[i];
    return result;
}

// True when the large-tile table of `table` (as many tiles as its count, from its address in the
// RAM) holds where `other` keeps its 16x16 tiles and, when it has one in the RAM, its layout:
// Sonic 1's 256x256 tiles, $FF0000 to $FFA400, hold Sonic 2's layout ($FF8000) and 16x16 tiles
// ($FF9000), which a level of many large tiles (Labyrinth's 82) fills with its own.
bool FillsPlacesOf(LoadAs table, LoadAs other) {
    if (table == other) return false;
    const KindDescription& t = Describe(table);
    const KindDescription& o = Describe(other);
    if (!t.largeTiles) return false;
    const std::uint32_t start = *t.largeTiles;
    const std::uint32_t end = start + LargeTileBytes(t.side) * t.largeTileCount;
    const auto inside = [&](std::uint32_t address) { return address >= start && address < end; };
    const bool layout =
        o.layout == LayoutFormat::None || o.layoutRomPointer.has_value() || inside(o.layoutAddress);
    return layout && inside(o.tiles16x16);
}

}  // namespace

Recognition RecogniseKind(std::span<const std::uint8_t> bytes) {
    const StateBytes state(bytes);
    Recognition recognition;
    for (const LoadAs kind : AllKinds()) recognition.scores.push_back(Score(state, kind));
    std::stable_sort(recognition.scores.begin(), recognition.scores.end(),
                     [](const KindScore& a, const KindScore& b) { return a.score > b.score; });
    const KindScore& best = recognition.scores[0];
    // The likeliest other kind, leaving out those whose places the best kind's large tiles
    // fill: their tables are then the best kind's tiles, which agree as tiles do.
    double second = 0;
    for (std::size_t n = 1; n < recognition.scores.size(); ++n)
        if (!FillsPlacesOf(best.kind, recognition.scores[n].kind) ||
            FillsPlacesOf(recognition.scores[n].kind, best.kind)) {
            second = recognition.scores[n].score;
            break;
        }
    // Clearly best: most of what it was checked on agrees, and much more than for any other.
    if (best.score >= 0.5 && best.score >= 2 * second) recognition.kind = best.kind;
    return recognition;
}

std::optional<std::string> EmptyTablesNotice(std::span<const std::uint8_t> bytes, LoadAs kind) {
    const StateBytes state(bytes);
    const TableBlocks blocks = BlocksOf(kind);
    std::vector<std::string> empty;
    if (state.Zero(blocks.tiles8x8.offset, blocks.tiles8x8.length))
        empty.push_back("every 8x8 pattern is blank");
    if (state.Zero(blocks.tiles16x16.offset, blocks.tiles16x16.length))
        empty.push_back("every 16x16 tile is zero");
    if (HasLevelLayout(kind)) {
        const Result<LevelLayout> level = ReadLevelLayout(bytes, kind);
        if (level && Trimmed(level->foreground).columns == 0 &&
            Trimmed(level->background).columns == 0)
            empty.push_back("its level layout is empty");
    }
    if (empty.empty()) return std::nullopt;
    std::string text = "Loaded as " + KindWords(kind) + ", this save state shows nothing: ";
    for (std::size_t i = 0; i < empty.size(); ++i)
        text += (i == 0 ? "" : i + 1 == empty.size() ? " and " : ", ") + empty[i];
    text += ".";
    const Recognition recognition = RecogniseKind(bytes);
    if (recognition.kind && *recognition.kind != kind)
        text += " It looks like " + KindWords(*recognition.kind) + ".";
    return text;
}

std::optional<std::string> OtherKindNotice(const Recognition& recognition, LoadAs kind) {
    if (!recognition.kind || *recognition.kind == kind) return std::nullopt;
    return "This save state looks like " + KindWords(*recognition.kind) + ", not " +
           KindWords(kind) + ": its palette, tables and layout fit that kind. Load it as " +
           KindWords(*recognition.kind) + " to see its art.";
}

}  // namespace ripper::levelart
