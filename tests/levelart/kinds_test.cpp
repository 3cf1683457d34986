/*
 * Tests kind descriptions and the registry that holds them. One valid kind file, kValid, is the
 * base. Hostile cases each change one part of it with Replaced and expect a one-line error naming
 * the file, line and key. Registry tests add kinds from text and from folders and check names,
 * clashes and order. Later tests check that large-tile entry bits, recognition and layout reading
 * follow each kind's description, including layouts read from a ROM.
 */
#include "levelart/kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "levelart/decoders.h"
#include "levelart/kind_recognition.h"
#include "levelart/level_layout.h"
#include "sample_art.h"
#include "support/fuzz_seeds.h"
#include "support/temp_folder.h"

namespace ripper::levelart {
namespace {

// A whole kind file; each hostile case below changes one thing of it.
const std::string kValid = R"(name = "Sonic 1 Two-Eight"
short = "sonic1-28"
notice = "A hack."

[palette]
address = 0xFFFFFB00
underwater = 0xFFFA80

[patterns]
bits = 11

[tiles16x16]
address = 0xFFB000
count = 768

[large_tiles]
side = 128
address = 0xFF0000
count = 256
tile_bits = 10
hflip_bit = 10
vflip_bit = 11

[layout]
format = "sonic2"
address = 0xFF8000
)";

// Returns kValid with the first occurrence of from replaced by to. If from is not in kValid, the
// current test fails and the text comes back unchanged. That keeps std::string::replace from being
// called with npos, which would throw.
std::string Replaced(const std::string& from, const std::string& to) {
    std::string text = kValid;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(KindDescription, AValidFileReadsToItsTables) {
    const Result<KindDescription> kind = ReadKindDescription(kValid, "two-eight.toml");
    ASSERT_TRUE(kind) << kind.error().what;
    EXPECT_EQ(kind->name, "Sonic 1 Two-Eight");
    EXPECT_EQ(kind->shortName, "sonic1-28");
    EXPECT_EQ(kind->notice, "A hack.");
    EXPECT_EQ(kind->palette, 0xFFFB00u);  // the $FFFFxxxx form of the address
    EXPECT_EQ(kind->underwaterPalette, 0xFFFA80u);
    EXPECT_EQ(kind->tiles16x16, 0xFFB000u);
    EXPECT_EQ(kind->tiles16x16Count, 768);
    EXPECT_EQ(kind->side, 128);
    EXPECT_EQ(kind->largeTiles, 0xFF0000u);
    EXPECT_FALSE(kind->largeTilesInMmd);
    EXPECT_EQ(kind->layout, LayoutFormat::Sonic2);
    EXPECT_EQ(kind->layoutAddress, 0xFF8000u);
    // GensOffset maps a RAM address to its file offset: 0xFFFB00 - 0xFF0000 + 0x2478 = 0x11F78.
    EXPECT_EQ(GensOffset(kind->palette), 0x11F78u);
    // water_level is optional and stays empty when the file has none. The second read adds it
    // after the underwater line, and its $FFFFxxxx form reads as 0xFFF648, like the palette
    // address.
    EXPECT_FALSE(kind->waterLevel);
    const Result<KindDescription> water = ReadKindDescription(
        Replaced("underwater = 0xFFFA80", "underwater = 0xFFFA80\nwater_level = 0xFFFFF648"), "w");
    ASSERT_TRUE(water) << water.error().what;
    EXPECT_EQ(water->waterLevel, 0xFFF648u);
}

// Each refused with one line that names the file, the line and the key.
TEST(KindDescription, HostileFilesAreRefusedNamingLineAndKey) {
    struct Case {
        std::string text;
        std::string line;  // "Line N"
        std::string key;
    } const cases[] = {
        {"name = \"unterminated\n", "Line 1", "not TOML"},
        {Replaced("[layout]", "[layout]\n[layout]"), "Line 25", "not TOML"},
        {std::string("name = \"a\0b\"\n", 13), "Line 1", "not TOML"},
        {"\xff\xfe\x00\x01garbage", "Line 1", "not TOML"},
        // Letters outside quotes, which TOML never allows (and the parser's white-space test
        // must never see): a broken byte-order mark, a key with an accent.
        {"\xef\xbb\xaf# Sonic 2\nname = \"x\"\n", "Line 1", "not TOML"},
        {Replaced("[palette]", "[palette]\nadr\xc3\xa9sse = 1"), "Line 6", "not TOML"},
        {Replaced("[layout]\nformat = \"sonic2\"\naddress = 0xFF8000\n", ""), "Line 1", "layout"},
        {Replaced("short = \"sonic1-28\"\n", ""), "Line 1", "short"},
        {Replaced("bits = 11", "bits = 11\ncolours = 3"), "Line 11", "patterns.colours"},
        {Replaced("side = 128", "side = \"128\""), "Line 17", "large_tiles.side"},
        {Replaced("side = 128", "side = 200"), "Line 17", "large_tiles.side"},
        {Replaced("count = 768", "count = 0"), "Line 14", "tiles16x16.count"},
        {Replaced("count = 768", "count = 2000"), "Line 14", "tiles16x16.count"},
        {Replaced("address = 0xFFB000", "address = 0xFFF000"), "Line 13", "tiles16x16.address"},
        {Replaced("address = 0xFFFFFB00", "address = 0x2478"), "Line 6", "palette.address"},
        {Replaced("address = 0xFFFFFB00", "address = -1"), "Line 6", "palette.address"},
        {Replaced("address = 0xFFFFFB00", "address = 0x7FFFFFFFFFFFFFFF"), "Line 6",
         "palette.address"},
        {Replaced("address = 0xFF0000\ncount = 256", "address = 0xFF8100\ncount = 256"), "Line 18",
         "large_tiles.address"},
        {Replaced("count = 256", "count = 256\nfirst = 1"), "Line 19", "large_tiles.count"},
        {Replaced("address = 0xFF0000\n", "address = 0xFF0000\nmmd = 0x10000\n"), "Line 16",
         "large_tiles.address"},
        {Replaced("tile_bits = 10", "tile_bits = 12"), "Line 20", "large_tiles.tile_bits"},
        {Replaced("vflip_bit = 11", "vflip_bit = 10"), "Line 22", "large_tiles.vflip_bit"},
        {Replaced("hflip_bit = 10", "hflip_bit = 9"), "Line 21", "large_tiles.hflip_bit"},
        {Replaced("format = \"sonic2\"", "format = \"sonic4\""), "Line 25", "layout.format"},
        {Replaced("address = 0xFF8000\n", "address = 0xFFFC00\n"), "Line 26", "layout.address"},
        {Replaced("name = \"Sonic 1 Two-Eight\"", "name = \"two\\nlines\""), "Line 1", "name"},
        {Replaced("short = \"sonic1-28\"", "short = \"Sonic 1\""), "Line 2", "short"},
        {Replaced("[palette]", "palette = 3\n[palettes]"), "Line 6", "palettes"},
        // A water level needs the underwater palette, and both words in the RAM.
        {Replaced("underwater = 0xFFFA80", "water_level = 0xFFF648"), "Line 7",
         "palette.water_level"},
        {Replaced("underwater = 0xFFFA80", "underwater = 0xFFFA80\nwater_level = 0xFFFFFF"),
         "Line 8", "palette.water_level"},
        {Replaced("underwater = 0xFFFA80", "underwater = 0xFFFF90"), "Line 7",
         "palette.underwater"},
    };
    for (const Case& c : cases) {
        const Result<KindDescription> kind = ReadKindDescription(c.text, "hack.toml");
        // The case text is printed on failure, so a wrongly accepted case shows which one it was.
        ASSERT_FALSE(kind) << c.text;
        const Error& error = kind.error();
        EXPECT_EQ(error.file, "hack.toml");
        EXPECT_EQ(error.what.rfind(c.line + ",", 0) == 0 || error.what.rfind(c.line + ":", 0) == 0,
                  true)
            << error.what;
        EXPECT_NE(error.what.find(c.key), std::string::npos) << error.what;
        // A newline anywhere in the message fails the case, including one from an escaped newline
        // in a name.
        EXPECT_EQ(error.what.find('\n'), std::string::npos) << error.what;
    }
}

// Letters of any script stand in quotes and comments, after a byte-order mark.
TEST(KindDescription, LettersInQuotesAndCommentsAreTaken) {
    // The text opens with a proper byte-order mark and a comment line, and the name uses the TOML
    // escape for a quote. The read must keep the other bytes as they are and turn each escape into
    // a plain quote.
    const std::string text =
        "\xef\xbb\xbf# S\xc3\xb6nic \xe2\x80\x94 \xd0\xa1\xd0\xbe\n" +
        Replaced("name = \"Sonic 1 Two-Eight\"",
                 "name = \"S\xc3\xb6nic \\\"\xd0\xa1\xd0\xbe\\\" '\xc3\xa9'\"");
    const Result<KindDescription> kind = ReadKindDescription(text, "hack.toml");
    ASSERT_TRUE(kind) << kind.error().what;
    EXPECT_EQ(kind->name, "S\xc3\xb6nic \"\xd0\xa1\xd0\xbe\" '\xc3\xa9'");
}

TEST(KindDescription, ElementZeroBeforeTheStateIsRefused) {
    // Sonic 1 reads element 0 from the tile before $FF0000: 255 tiles before is before the file.
    const std::string text = Replaced("side = 128\naddress = 0xFF0000\ncount = 256",
                                      "side = 256\naddress = 0xFF0000\nfirst = 255\ncount = 1");
    // GensOffset(0xFF0000) is 0x2478, 9336 bytes, while 255 tiles of 512 bytes come to 130560. So
    // element 0 would start well before the file's first byte.
    const Result<KindDescription> kind = ReadKindDescription(text, "early.toml");
    ASSERT_FALSE(kind);
    // The error names first, the key that moved element 0 back, rather than address or count.
    EXPECT_NE(kind.error().what.find("large_tiles.first"), std::string::npos);
}

// The five built-ins hold LoadAs values 0 to 4 in this order, which the cast in the loop relies
// on.
TEST(KindRegistry, TheFiveBuiltInKindsInTheirOrder) {
    const KindRegistry kinds;
    const char* const names[][2] = {{"Sonic 1 Save State", "sonic1"},
                                    {"Sonic 2 Save State", "sonic2"},
                                    {"Sonic 3 Save State", "sonic3"},
                                    {"Sonic Crackers Save State", "crackers"},
                                    {"Sonic CD Save State", "cd"}};
    ASSERT_EQ(kinds.All().size(), 5u);
    for (int n = 0; n < 5; ++n) {
        const LoadAs kind = static_cast<LoadAs>(n);
        EXPECT_EQ(kinds.Describe(kind).name, names[n][0]);
        EXPECT_EQ(kinds.Describe(kind).shortName, names[n][1]);
        EXPECT_EQ(kinds.Named(names[n][1]), kind);
        // Full names match regardless of letter case. For Sonic 1, "SONIC " plus the name from its
        // seventh letter gives "SONIC 1 Save State".
        EXPECT_EQ(kinds.Named("SONIC " + std::string(names[n][0]).substr(6)), kind);
        EXPECT_EQ(kinds.Known(kind).origin, "built in");
        const std::string& text = kinds.Known(kind).text;
        // Each built-in kind's text is also written as a fuzzing seed named by its short name.
        testing::WriteFuzzSeed("kind_file", names[n][1],
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // An unknown short name gives an empty result.
    EXPECT_FALSE(kinds.Named("sonic4"));
}

TEST(KindRegistry, KindFilesAddToTheFiveAndClashesAreRefused) {
    KindRegistry kinds;
    const Result<LoadAs> added = kinds.Add(kValid, "two-eight.toml");
    ASSERT_TRUE(added) << added.error().what;
    // An added kind takes the next LoadAs value after the five built-ins, which is 5.
    EXPECT_EQ(static_cast<int>(*added), 5);
    EXPECT_EQ(kinds.Named("sonic1-28"), *added);
    EXPECT_EQ(kinds.Known(*added).origin, "two-eight.toml");
    // Known keeps the exact text and the name of the file it came from.
    EXPECT_EQ(kinds.Known(*added).text, kValid);
    // The same file given twice is one kind.
    EXPECT_EQ(kinds.Add(kValid, "two-eight.toml").value(), *added);

    // Each text clashes with a kind already known: a built-in name in other letter case, a
    // built-in short name, a name equal, ignoring case, to Sonic 3's short name, and kValid again
    // from another file. Giving kValid again from the same file is accepted as the same kind.
    const std::string clashes[] = {
        Replaced("name = \"Sonic 1 Two-Eight\"", "name = \"sonic 2 save state\""),
        Replaced("short = \"sonic1-28\"", "short = \"cd\""),
        Replaced("name = \"Sonic 1 Two-Eight\"", "name = \"Sonic3\""),
        kValid,  // the same kind from another file
    };
    for (const std::string& text : clashes) {
        const Result<LoadAs> clash = kinds.Add(text, "other.toml");
        ASSERT_FALSE(clash) << text;
        // The error names the file being added.
        EXPECT_EQ(clash.error().file, "other.toml");
    }
    // No refused text was added, so the registry still holds the five built-ins plus Two-Eight.
    EXPECT_EQ(kinds.All().size(), 6u);
}

TEST(KindRegistry, AFolderAddsItsGoodFilesAndNamesEachBadOne) {
    const testing::TempFolder folder;
    const auto write = [&](const std::string& name, const std::string& text) {
        folder.Write(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    };
    // Only the broken TOML and the 70000-byte file are refused, and in that order. The .txt file
    // is not refused.
    write("a-broken.toml", "name = [");
    write("b-good.toml", kValid);
    write("c-readme.txt", "not a kind file");
    write("d-huge.toml", std::string(70000, '#'));
    KindRegistry kinds;
    const std::vector<Error> refused = kinds.AddFolder(folder.path());
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].file, folder / "a-broken.toml");
    EXPECT_EQ(refused[1].file, folder / "d-huge.toml");
    EXPECT_EQ(kinds.All().size(), 6u);
    EXPECT_TRUE(kinds.Named("sonic1-28"));
    // A folder that does not exist gives no errors.
    EXPECT_TRUE(kinds.AddFolder(folder / "not-there").empty());
}

// EntryBits are the tile bit count, then the two flip bit numbers; the first flip bit adds 1 to
// the direction and the second adds 2. For 0x1A05 with {10, 10, 11}, the tile is the low 10 bits,
// 0x205. Bit 10 is clear and bit 11 is set, so the direction is 2.
TEST(DecodeLargeTiles, TheEntryBitsAreTheKinds) {
    struct Case {
        unsigned word;
        EntryBits bits;
        int tile;
        int direction;
    } const cases[] = {
        {0x1A05, {10, 10, 11}, 0x205, 2},  // Sonic 2's 128x128 entries
        {0x1A05, {9, 11, 12}, 0x005, 3},   // fewer tile bits, the flips of 256x256 entries
        {0x8001, {10, 15, 14}, 0x001, 1},  // flips in the top bits
        {0x4001, {10, 15, 14}, 0x001, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> block(kTiles128x128Bytes, 0);
        // Bytes 2 and 3 hold entry 1 of tile 0, which is read below as Entries[1].
        block[2] = static_cast<std::uint8_t>(c.word >> 8);
        block[3] = static_cast<std::uint8_t>(c.word);
        auto table = std::make_unique<Tiles128x128Table>();
        DecodeTiles128x128(std::span<const std::uint8_t, kTiles128x128Bytes>(block), *table,
                           c.bits);
        EXPECT_EQ((*table)[0].Entries[1].Tile, c.tile) << std::hex << c.word;
        EXPECT_EQ((*table)[0].Entries[1].Direction, c.direction) << std::hex << c.word;
    }
}

// Each shipped kind file's sample is recognised as its kind, over the built-in kind whose art it
// holds (whose own sample stays that kind), and reads as that sample: the same art in the kind's
// places and shapes, and the same layout, from the RAM or from the ROM.
TEST(ShippedKind, EachSampleIsItsKindAndReadsAsItsBuiltInSample) {
    const std::unique_ptr<LevelArt> made = samples::MakeSampleArt();
    std::vector<std::string> files;
    for (const samples::ShippedKindSample& sample : samples::MakeShippedKindSamples()) {
        SCOPED_TRACE(sample.file);
        files.push_back(sample.file);
        const std::vector<std::uint8_t> builtIn = samples::EncodeSaveState(*made, sample.builtIn);
        for (const auto& [state, kind] :
             {std::pair{&sample.state, sample.kind}, std::pair{&builtIn, sample.builtIn}}) {
            const Recognition recognition = RecogniseKind(*state);
            ASSERT_TRUE(recognition.kind)
                << recognition.scores[0].why << " / " << recognition.scores[1].why;
            EXPECT_EQ(*recognition.kind, kind) << ItemText(*recognition.kind);
        }

        auto art = std::make_unique<LevelArt>();
        // Decoding with the shipped kind must give back the sample art's palette, 16x16 and
        // 128x128 tables exactly.
        ASSERT_TRUE(DecodeSaveState(sample.state, sample.kind, *art));
        EXPECT_TRUE(art->Pallete == made->Pallete);
        EXPECT_TRUE(art->Tiles16x16 == made->Tiles16x16);
        EXPECT_TRUE(art->Tiles128x128 == made->Tiles128x128);

        // The shipped kind's layout is read with the sample's ROM and the built-in kind's layout
        // from its state alone, and both must hold the same cells.
        const Result<LevelLayout> layout =
            ReadLevelLayout(sample.state, sample.kind, "s.gs0", sample.rom);
        ASSERT_TRUE(layout) << layout.error().what;
        const Result<LevelLayout> theirs = ReadLevelLayout(builtIn, sample.builtIn);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(layout->foreground.cells, theirs->foreground.cells);
        EXPECT_EQ(layout->background.cells, theirs->background.cells);
        // For the shipped kind, layout cell 5 names large tile 5 unchanged.
        EXPECT_EQ(LargeTileOf(sample.kind, 5), 5);
    }
    // Every file shipped has its sample here.
    std::vector<std::string> shipped;
    // Lists each .toml in the shipped folder as folder + "/" + name, the same form as the samples'
    // file names. Sorting both lists makes the comparison ignore order.
    for (const auto& entry : std::filesystem::directory_iterator(samples::ShippedKindsFolder()))
        if (entry.path().extension() == ".toml")
            shipped.push_back(samples::ShippedKindsFolder() + "/" +
                              entry.path().filename().string());
    std::sort(shipped.begin(), shipped.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, shipped);
    EXPECT_EQ(ItemText(samples::MakeTwoEightSample().kind),
              std::string("Sonic 1 Two-Eight Save State"));
    EXPECT_EQ(ItemText(samples::MakeSonic3ProtoSample().kind),
              std::string("Sonic 3 Prototype Save State"));
}

// Read as Sonic 1's layout, the Two-Eight pointers at $FFA400 are a few cells; whatever their
// bytes, they must not make Sonic 1 a near rival (a ROM layout at $0A1B90 names four chunks).
TEST(ShippedKind, TheTwoEightLayoutPointersDoNotMakeSonic1ARival) {
    const samples::TwoEightSample sample = samples::MakeTwoEightSample();
    // For each pointer value, the row pointer goes to $FFA400 and the pointer 0x80 further on goes
    // to $FFA404. Each is written as four big-endian bytes, so 0x0A1B90 becomes 00 0A 1B 90.
    for (const std::uint32_t pointer : {samples::kTwoEightLayout, 0x0A1B90u}) {
        std::vector<std::uint8_t> state = sample.state;
        for (const std::uint32_t row : {pointer, pointer + 0x80}) {
            const std::uint32_t at = GensOffset(row == pointer ? 0xFFA400 : 0xFFA404);
            for (int i = 0; i < 4; ++i)
                state[at + i] = static_cast<std::uint8_t>(row >> (24 - 8 * i));
        }
        const Recognition recognition = RecogniseKind(state);
        ASSERT_TRUE(recognition.kind) << std::hex << pointer << ": " << recognition.scores[0].why
                                      << " / " << recognition.scores[1].why;
        // Whichever pointer is written, the Two-Eight kind must still win.
        EXPECT_EQ(*recognition.kind, sample.kind) << ItemText(*recognition.kind);
    }
}

TEST(ShippedKind, ARomLayoutNeedsTheRightRom) {
    const samples::TwoEightSample sample = samples::MakeTwoEightSample();
    // Without a ROM, a layout held in the ROM cannot be read, and the error points to --rom.
    const Result<LevelLayout> none = ReadLevelLayout(sample.state, sample.kind, "s.gs0");
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().what.find("--rom"), std::string::npos);
    // A ROM that ends before the layout the state points at.
    const std::vector<std::uint8_t> shorter(sample.rom.begin(),
                                            sample.rom.begin() + samples::kTwoEightLayout + 0x800);
    const Result<LevelLayout> cut = ReadLevelLayout(sample.state, sample.kind, "s.gs0", shorter);
    ASSERT_FALSE(cut);
    EXPECT_NE(cut.error().what.find("$012340"), std::string::npos) << cut.error().what;
    // CheckMegaDriveRom accepts the sample ROM but refuses 0x400 bytes of 'x', naming the file it
    // was given.
    EXPECT_TRUE(CheckMegaDriveRom(sample.rom, "game.bin"));
    const std::vector<std::uint8_t> notRom(0x400, 'x');
    const Result<void> refused = CheckMegaDriveRom(notRom, "notes.txt");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().file, "notes.txt");
}

// Sonic 2's layout ($FF8000) and 16x16 tiles ($FF9000) lie inside Sonic 1's 256x256 tiles: a
// level of many large tiles fills them with entries, which read as a layout and 16x16 tiles that
// agree with each other, as in Labyrinth Zone.
TEST(RecogniseKind, ASonic1TableFillingSonic2sPlacesIsSonic1) {
    auto art = samples::MakeSampleArt();
    // Chunks whose right-hand columns are empty, as a level's often are.
    for (int element = 1; element <= 82; ++element)
        for (int e = 0; e < 256; ++e)
            art->Tiles256x256[element].Entries[e] = {
                // Columns 12 to 15 of each 16-wide element stay empty, and the rest get tiles 1 to
                // 40, never 0. For example, element 1, entry 0 gets 1 + 1 % 40 = 2.
                0, static_cast<std::int16_t>(e % 16 < 12 ? 1 + (e + element) % 40 : 0)};
    const std::vector<std::uint8_t> state = samples::EncodeSaveState(*art, LoadAs::Sonic1);
    const Recognition recognition = RecogniseKind(state);
    ASSERT_TRUE(recognition.kind) << recognition.scores[0].why << " / "
                                  << recognition.scores[1].why;
    EXPECT_EQ(*recognition.kind, LoadAs::Sonic1);
    // What shows the fault: Sonic 2 scores more than half of Sonic 1 here.
    double sonic2 = 0;
    // Looks up Sonic 2 by kind; the score stays 0 if it has none.
    for (const KindScore& score : recognition.scores)
        if (score.kind == LoadAs::Sonic2) sonic2 = score.score;
    EXPECT_GT(2 * sonic2, recognition.scores[0].score) << sonic2;
}

}  // namespace
}  // namespace ripper::levelart
