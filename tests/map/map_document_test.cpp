#include "map/map_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "forms/map_commands.h"
#include "largest_allocation.h"
#include "support/fuzz_seeds.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

namespace ripper::map {
namespace {

using platform::Icon;
using platform::ScriptedDialogs;
using testing::FolderEntries;
using testing::ReadWholeFile;
using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kWrongIdentifier = "Error : File isn't a Kestova Map File!";

std::uint16_t U16At(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
std::uint32_t U32At(const Bytes& b, std::size_t at) {
    return U16At(b, at) | static_cast<std::uint32_t>(U16At(b, at + 2)) << 16;
}
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Composes a map file by hand, part by part, the way the layout describes it.
class FileMaker {
public:
    FileMaker& U8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    FileMaker& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    FileMaker& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    FileMaker& Header(const std::string& id, std::uint8_t width, std::uint8_t height,
                      std::int16_t scrLines, std::uint8_t music, std::uint8_t bossMusic) {
        U16(static_cast<std::uint16_t>(id.size()));
        for (char c : id) U8(static_cast<std::uint8_t>(c));
        return U8(width)
            .U8(height)
            .U16(static_cast<std::uint16_t>(scrLines))
            .U8(music)
            .U8(bossMusic);
    }
    // Bounds as the file lists them: the last index first. Cells count up from first.
    FileMaker& Table(std::uint16_t dims, const std::vector<Bound>& fileOrder, std::size_t cells,
                     std::uint8_t first = 1) {
        U16(dims);
        for (const Bound& b : fileOrder) U32(b.Count).U32(static_cast<std::uint32_t>(b.LowerBound));
        for (std::size_t i = 0; i < cells; ++i) U8(static_cast<std::uint8_t>(first + i));
        return *this;
    }
    FileMaker& FixedTables(std::uint8_t fill = 0) {
        bytes.insert(bytes.end(), kFixedTableBytes, fill);
        return *this;
    }
    Bytes bytes;
};

// A document with something other than zero in every field, cell and table entry.
std::unique_ptr<cMap> FullDocument(std::uint8_t width = 9, std::uint8_t height = 4,
                                   std::int16_t lines = 2, int seed = 1) {
    auto map = std::make_unique<cMap>();
    map->Create(width, height, lines);
    map->Header().ScrLines = -3;
    map->SetMusic(7);
    map->SetBossMusic(200);
    MapLayers& layers = map->Layers();
    for (std::span<std::uint8_t> cells :
         {layers.Layer1.Cells(), layers.Layer2.Cells(), layers.Lines.Cells()})
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<std::uint8_t>(i * 37 + seed * 11 + cells.size());
    for (std::size_t i = 0; i < kTable256Entries; ++i)
        map->Table256()[i] = {static_cast<std::uint8_t>(i + seed),
                              static_cast<std::int16_t>(i * 257 - 30000 + seed),
                              static_cast<std::uint8_t>(255 - i)};
    for (std::size_t i = 0; i < kTable1024Entries; ++i)
        for (std::size_t j = 0; j < 257; ++j)
            map->Table1024()[i][j] = static_cast<std::uint8_t>(i * 31 + j * 7 + seed);
    for (std::size_t i = 0; i < kTable1301Entries; ++i) {
        map->Table1301()[i].Value = static_cast<std::uint8_t>(i ^ 0x5A ^ seed);
        for (std::size_t j = 0; j < 10; ++j)
            map->Table1301()[i].Bytes[j] = static_cast<std::uint8_t>(i * 3 + j + seed);
    }
    return map;
}

Bytes FileOf(const cMap& map) { return map.FileBytes().value(); }

// The part of a map file that varies from map to map: all but the three fixed tables, which
// the fuzz target adds itself.
void WriteSeed(std::string name, const Bytes& file, std::size_t variablePart) {
    std::replace(name.begin(), name.end(), ' ', '-');
    testing::WriteFuzzSeed("map_load", name,
                           std::span(file).first(std::min(file.size(), variablePart)));
}

class MapDocument : public ::testing::Test {
protected:
    TempFolder folder;
    ScriptedDialogs dialogs;
    platform::ScopedDialogs scope{dialogs};
};

TEST_F(MapDocument, ANewDocumentIsEmpty) {
    const cMap map;
    EXPECT_EQ(map.Header(), MapHeader{});
    EXPECT_FALSE(map.Layers().Layer1.HasStorage());
    EXPECT_FALSE(map.Layers().Layer2.HasStorage());
    EXPECT_FALSE(map.Layers().Lines.HasStorage());
    EXPECT_TRUE(std::all_of(map.Table256().begin(), map.Table256().end(),
                            [](const Entry256& e) { return e == Entry256{}; }));
    EXPECT_TRUE(std::all_of(map.Table1024().begin(), map.Table1024().end(),
                            [](const Entry1024& e) { return e == Entry1024{}; }));
    EXPECT_TRUE(std::all_of(map.Table1301().begin(), map.Table1301().end(),
                            [](const Entry1301& e) { return e == Entry1301{}; }));
}

TEST_F(MapDocument, TheSmallestMapIsWrittenByteForByte) {
    cMap map;
    map.Create(0, 0, 0);
    const std::string path = folder / "small.map";
    ASSERT_TRUE(forms::SaveMap(map, path));
    const Bytes file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), 278563u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 11),
              (Bytes{3, 0, 'K', 'S', 'V', 0, 0, 0, 0, 0, 0}));

    FileMaker expected;
    expected.Header("KSV", 0, 0, 0, 0, 0)
        .Table(2, {{1, 0}, {1, 0}}, 1, 0)
        .Table(2, {{1, 0}, {1, 0}}, 1, 0)
        .Table(1, {{1, 0}}, 1, 0)
        .FixedTables();
    EXPECT_EQ(file, expected.bytes);
    EXPECT_TRUE(dialogs.shown.empty());
    WriteSeed("smallest", file, file.size() - kFixedTableBytes);
}

struct CreateCase {
    std::uint8_t width, height;
    std::int16_t lines;
    std::uint32_t columns, rows;
    std::uint32_t lineEntries;
};

TEST_F(MapDocument, CreateSizesTheLayersAndLinesAndTheDescriptorsSaySo) {
    const CreateCase cases[] = {
        {0, 0, 0, 1, 1, 1},
        {255, 255, 0, 256, 256, 1},
        {9, 4, 2, 10, 5, 3},
        {3, 7, 32767, 4, 8, 32768},
        // A negative line count leaves the line table without storage: its descriptor says
        // 1 dimension of 0 entries.
        {2, 1, -1, 3, 2, 0},
        {2, 1, -32768, 3, 2, 0},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Create(" << int(c.width) << ", " << int(c.height)
                                          << ", " << c.lines << ")");
        cMap map;
        map.Create(c.width, c.height, c.lines);
        EXPECT_EQ(map.Header().ID, "KSV");
        EXPECT_EQ(map.Header().Width, c.width);
        EXPECT_EQ(map.Header().Height, c.height);
        EXPECT_EQ(map.Header().ScrLines, 0);
        EXPECT_EQ(map.Layers().Lines.HasStorage(), c.lineEntries > 0);

        const Bytes file = FileOf(map);
        const std::size_t layerBytes = std::size_t{c.columns} * c.rows;
        ASSERT_EQ(file.size(), 11 + 2 * (18 + layerBytes) + 10 + c.lineEntries + 278503);
        EXPECT_EQ(U16At(file, 7), 0u) << "the header's ScrLines";
        for (std::size_t layer : {11 + 0 * (18 + layerBytes), 11 + 1 * (18 + layerBytes)}) {
            EXPECT_EQ(U16At(file, layer), 2u);
            EXPECT_EQ(U32At(file, layer + 2), c.rows);
            EXPECT_EQ(U32At(file, layer + 6), 0u);
            EXPECT_EQ(U32At(file, layer + 10), c.columns);
            EXPECT_EQ(U32At(file, layer + 14), 0u);
        }
        const std::size_t lines = 11 + 2 * (18 + layerBytes);
        EXPECT_EQ(U16At(file, lines), 1u);
        EXPECT_EQ(U32At(file, lines + 2), c.lineEntries);
        EXPECT_EQ(U32At(file, lines + 6), 0u);
    }
}

TEST_F(MapDocument, CreateClearsTheLayersAndLinesAndKeepsEverythingElse) {
    std::unique_ptr<cMap> map = FullDocument();
    const std::unique_ptr<cMap> before = std::make_unique<cMap>(*map);
    map->Create(2, 3, 1);
    EXPECT_EQ(map->Header().Width, 2);
    EXPECT_EQ(map->Header().Height, 3);
    EXPECT_EQ(map->Header().ScrLines, -3);
    EXPECT_EQ(map->Header().Music, 7);
    EXPECT_EQ(map->Header().BossMusic, 200);
    for (const Layer* layer : {&map->Layers().Layer1, &map->Layers().Layer2}) {
        EXPECT_EQ(layer->Bounds(), (std::array<Bound, 2>{Bound{3, 0}, Bound{4, 0}}));
        EXPECT_EQ(layer->Cells().size(), 12u);
        EXPECT_TRUE(std::all_of(layer->Cells().begin(), layer->Cells().end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(map->Layers().Lines, LineTable({Bound{2, 0}}));
    EXPECT_TRUE(
        std::equal(map->Table256().begin(), map->Table256().end(), before->Table256().begin()));
    EXPECT_TRUE(
        std::equal(map->Table1024().begin(), map->Table1024().end(), before->Table1024().begin()));
    EXPECT_TRUE(
        std::equal(map->Table1301().begin(), map->Table1301().end(), before->Table1301().begin()));
}

TEST_F(MapDocument, EachValueLandsWhereTheLayoutPutsIt) {
    cMap map;
    map.Create(9, 4, 2);
    map.SetMusic(7);
    map.SetBossMusic(9);
    map.Header().ScrLines = -2;
    map.Layers().Layer1.at(2, 1) = 0xA1;
    map.Layers().Layer2.at(9, 4) = 0xA2;
    map.Layers().Lines.at(2) = 0xA3;
    map.Table256()[1] = {0x11, 0x2233, 0x44};
    map.Table1024()[1023][256] = 0x55;
    map.Table1301()[1300].Value = 0x66;
    map.Table1301()[1300].Bytes[9] = 0x77;

    const Bytes file = FileOf(map);
    ASSERT_EQ(file.size(), 278663u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 11),
              (Bytes{3, 0, 'K', 'S', 'V', 9, 4, 0xFE, 0xFF, 7, 9}));
    // First layer: descriptor at 11, cells from 29, row by row.
    EXPECT_EQ(file[29 + 1 * 10 + 2], 0xA1);
    // Second layer: descriptor at 79, cells from 97; its last cell is the last of the part.
    EXPECT_EQ(file[97 + 4 * 10 + 9], 0xA2);
    EXPECT_EQ(file[146], 0xA2);
    // Line table: descriptor at 147, entries from 157.
    EXPECT_EQ(file[157 + 2], 0xA3);
    // Table256 from 160, four bytes an entry.
    EXPECT_EQ(Bytes(file.begin() + 164, file.begin() + 168), (Bytes{0x11, 0x33, 0x22, 0x44}));
    // Table1024 from 1184; Table1301 from 264352, ending the file.
    EXPECT_EQ(file[1184 + 1023 * 257 + 256], 0x55);
    EXPECT_EQ(file[264352 + 1300 * 11], 0x66);
    EXPECT_EQ(file.back(), 0x77);
    const int marked = static_cast<int>(
        std::count_if(file.begin() + 11, file.end(), [](std::uint8_t b) { return b > 10; }));
    EXPECT_EQ(marked, 10) << "nothing else than the marked values and descriptors";
}

TEST_F(MapDocument, SaveThenLoadReproducesEveryFieldCellAndEntry) {
    const struct {
        std::uint8_t w, h;
        std::int16_t s;
    } shapes[] = {{9, 4, 2}, {0, 0, 0}, {255, 255, 32767}, {17, 3, -1}};
    for (const auto [w, h, s] : shapes) {
        SCOPED_TRACE(::testing::Message() << int(w) << " x " << int(h) << ", " << s);
        const std::unique_ptr<cMap> original = FullDocument(w, h, s, 1);
        const std::string path = folder / "round.map";
        ASSERT_TRUE(forms::SaveMap(*original, path));

        std::unique_ptr<cMap> loaded = FullDocument(3, 3, 3, 2);  // every value different
        ASSERT_TRUE(forms::LoadMap(*loaded, path));
        EXPECT_TRUE(*loaded == *original);
        EXPECT_EQ(loaded->Header(), original->Header());
        EXPECT_EQ(loaded->Layers(), original->Layers());
        const Bytes file = ReadWholeFile(path);
        EXPECT_EQ(FileOf(*loaded), file);
        if (w < 20) WriteSeed("full-" + std::to_string(w), file, file.size() - kFixedTableBytes);
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MapDocument, ADocumentSavedBeforeCreateWritesEmptyTablesInTheSameForm) {
    cMap map;
    map.SetMusic(3);
    const std::string path = folder / "new.map";
    ASSERT_TRUE(forms::SaveMap(map, path));
    FileMaker expected;
    expected.Header("", 0, 0, 0, 3, 0)
        .Table(2, {{0, 0}, {0, 0}}, 0)
        .Table(2, {{0, 0}, {0, 0}}, 0)
        .Table(1, {{0, 0}}, 0)
        .FixedTables();
    EXPECT_EQ(ReadWholeFile(path), expected.bytes);

    // Its identifier is empty, so it reads back only as far as the header.
    std::unique_ptr<cMap> other = FullDocument();
    const MapLayers layers = other->Layers();
    EXPECT_FALSE(forms::LoadMap(*other, path));
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, kWrongIdentifier);
    EXPECT_EQ(other->Header(), map.Header());
    EXPECT_EQ(other->Layers(), layers);

    // With the identifier it reads back whole, the tables still without storage.
    map.Header().ID = "KSV";
    ASSERT_TRUE(forms::SaveMap(map, path));
    ASSERT_TRUE(forms::LoadMap(*other, path));
    EXPECT_TRUE(*other == map);
    EXPECT_FALSE(other->Layers().Layer1.HasStorage());
    EXPECT_FALSE(other->Layers().Lines.HasStorage());
    EXPECT_EQ(FileOf(*other), ReadWholeFile(path));
}

TEST_F(MapDocument, AnIdentifierOtherThanKSVIsRefusedAfterTheHeaderIsTakenOver) {
    const std::string identifiers[] = {"ksv",
                                       "Ksv",
                                       "KSv",
                                       "",
                                       "KS",
                                       "KSVX",
                                       " KSV",
                                       std::string("KSV\0", 4),
                                       std::string(300, 'K')};
    int seed = 0;
    for (const std::string& id : identifiers) {
        ++seed;
        for (bool wholeBody : {true, false}) {
            SCOPED_TRACE("identifier '" + id + "'" + (wholeBody ? "" : ", body cut short"));
            FileMaker maker;
            maker.Header(id, 12, 34, -5, 56, 78);
            if (wholeBody)
                maker.Table(2, {{1, 0}, {1, 0}}, 1)
                    .Table(2, {{1, 0}, {1, 0}}, 1)
                    .Table(1, {{1, 0}}, 1)
                    .FixedTables(9);
            const std::string path = folder.Write("other.map", maker.bytes);

            std::unique_ptr<cMap> map = FullDocument();
            const std::unique_ptr<cMap> before = std::make_unique<cMap>(*map);
            ScriptedDialogs local;
            platform::ScopedDialogs localScope(local);
            EXPECT_FALSE(forms::LoadMap(*map, path));
            ASSERT_EQ(local.shown.size(), 1u);
            EXPECT_EQ(local.shown[0].text, kWrongIdentifier);
            EXPECT_EQ(local.shown[0].title, "Error!");
            EXPECT_EQ(local.shown[0].icon, Icon::Error);
            EXPECT_EQ(local.shown[0].buttons, platform::Buttons::Ok);
            EXPECT_EQ(map->Header(), (MapHeader{id, 12, 34, -5, 56, 78}));
            // Nothing but the header changed.
            map->Header() = before->Header();
            EXPECT_TRUE(*map == *before);
            if (wholeBody && id.size() < 10)
                WriteSeed("identifier-" + std::to_string(seed), maker.bytes,
                          maker.bytes.size() - kFixedTableBytes);
        }
    }
}

// Offsets in the file of FullDocument(9, 4, 2).
constexpr std::size_t kLayer1 = 11, kLayer2 = 79, kLines = 147, kTable256 = 160, kTable1024 = 1184,
                      kTable1301 = 264352, kEnd = 278663;

struct BadFile {
    const char* name;
    std::function<void(Bytes&)> spoil;
    std::string problem;
};

TEST_F(MapDocument, ShortOrImplausibleFilesAreRefusedAndChangeNothing) {
    const auto cut = [](std::size_t size) { return [size](Bytes& b) { b.resize(size); }; };
    const auto put = [](std::size_t at, std::uint32_t v) {
        return [at, v](Bytes& b) { PutU32(b, at, v); };
    };
    const auto ends = [](const std::string& part, std::size_t size, std::size_t needed) {
        return "This file ends inside its " + part + " (it is " + std::to_string(size) +
               " bytes long; " + std::to_string(needed) + " are needed).";
    };
    const BadFile cases[] = {
        {"empty", cut(0), ends("header", 0, 2)},
        {"one byte", cut(1), "This file ends inside its header (it is 1 byte long; 2 are needed)."},
        {"header cut", cut(10), ends("header", 10, 11)},
        {"identifier longer than the file",
         [](Bytes& b) {
             b.resize(100);
             b[0] = 200;
         },
         ends("header", 100, 208)},
        {"first layer descriptor cut", cut(20), ends("first layer", 20, kLayer1 + 18)},
        {"first layer cells cut", cut(60), ends("first layer", 60, kLayer2)},
        {"second layer cut", cut(100), ends("second layer", 100, kLines)},
        {"line table cut", cut(158), ends("line table", 158, kTable256)},
        {"Table256 cut", cut(1000), ends("256-entry table", 1000, kTable1024)},
        {"Table1024 cut", cut(200000), ends("1024-entry table", 200000, kTable1301)},
        {"last byte missing", cut(kEnd - 1), ends("1301-entry table", kEnd - 1, kEnd)},
        {"layer of three dimensions", [](Bytes& b) { b[kLayer1] = 3; },
         "Its first layer is stored with 3 dimensions instead of 2."},
        {"layer of one dimension", [](Bytes& b) { b[kLayer1] = 1; },
         "Its first layer is stored with 1 dimension instead of 2."},
        {"line table of two dimensions", [](Bytes& b) { b[kLines] = 2; },
         "Its line table is stored with 2 dimensions instead of 1."},
        {"65535 dimensions", [](Bytes& b) { b[kLayer2] = b[kLayer2 + 1] = 0xFF; },
         "Its second layer is stored with 65535 dimensions instead of 2."},
        {"257 columns", put(kLayer1 + 10, 257),
         "Its first layer has 257 columns; it can have at most 256."},
        {"257 rows", put(kLayer2 + 2, 257),
         "Its second layer has 257 rows; it can have at most 256."},
        {"4 billion rows", put(kLayer1 + 2, 0xFFFFFFFF),
         "Its first layer has 4294967295 rows; it can have at most 256."},
        {"32769 lines", put(kLines + 2, 32769),
         "Its line table has 32769 entries; it can have at most 32768."},
        {"more cells than bytes left",
         [](Bytes& b) {
             PutU32(b, kLines + 2, 32768);
             b.resize(200);
         },
         ends("line table", 200, kLines + 10 + 32768)},
        {"counts that run into the fixed tables", put(kLines + 2, 32768),
         ends("1024-entry table", kEnd, kLines + 10 + 32768 + 1024 + 263168)},
        {"line numbers past the largest", put(kLines + 6, 0x7FFFFFFE),
         "Its line table numbers its entries from 2147483646, so the last would be past "
         "2147483647."},
        {"column numbers past the largest", put(kLayer1 + 14, 0x7FFFFFFF),
         "Its first layer numbers its columns from 2147483647, so the last would be past "
         "2147483647."},
        {"longer than any map", [](Bytes& b) { b.resize(kMaxMapFileBytes + 1, 0); },
         "This file is longer than any map file can be (442400 bytes)."},
    };
    const std::unique_ptr<cMap> base = FullDocument(9, 4, 2, 3);
    const Bytes good = FileOf(*base);
    ASSERT_EQ(good.size(), kEnd);
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        c.spoil(bytes);
        const std::string path = folder.Write("bad.map", bytes);
        std::unique_ptr<cMap> map = FullDocument();
        const std::unique_ptr<cMap> before = std::make_unique<cMap>(*map);
        ScriptedDialogs local;
        platform::ScopedDialogs localScope(local);
        EXPECT_FALSE(forms::LoadMap(*map, path));
        EXPECT_TRUE(*map == *before);
        ASSERT_EQ(local.shown.size(), 1u);
        EXPECT_EQ(local.shown[0].text, path + "\r\n\r\n" + c.problem + " Nothing was loaded.");
        EXPECT_EQ(local.shown[0].title, "Error!");
        EXPECT_EQ(local.shown[0].icon, Icon::Error);
        WriteSeed(std::string("bad-") + c.name, bytes, kTable256);
    }
}

TEST_F(MapDocument, CountsAreCheckedBeforeTheyAllocateAnything) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"largest layers and lines in 200 bytes",
         [] {
             Bytes b = FileMaker()
                           .Header("KSV", 255, 255, 32767, 0, 0)
                           .Table(2, {{256, 0}, {256, 0}}, 0)
                           .bytes;
             b.resize(200, 1);
             return b;
         }()},
        {"4 billion columns",
         FileMaker().Header("KSV", 0, 0, 0, 0, 0).Table(2, {{1, 0}, {0xFFFFFFFF, 0}}, 5).bytes},
        {"4 billion lines", FileMaker()
                                .Header("KSV", 0, 0, 0, 0, 0)
                                .U16(0)
                                .U16(0)
                                .Table(1, {{0xFFFFFFFF, 0}}, 5)
                                .bytes},
        {"65535 dimensions", FileMaker().Header("KSV", 0, 0, 0, 0, 0).U16(0xFFFF).bytes},
        {"an identifier of 65535 characters in 100 bytes",
         [] {
             Bytes b = FileMaker().U16(0xFFFF).bytes;
             b.resize(100, 'K');
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("counts.map", c.file);
        cMap map;
        testing::ResetLargestAllocation();
        EXPECT_FALSE(forms::LoadMap(map, path));
        EXPECT_LT(testing::LargestAllocation(), 4096u) << "something sized by the counts";
        WriteSeed(std::string("counts-") + c.name, c.file, c.file.size());
    }

    // A file longer than any map is read no further than one byte past the longest map.
    Bytes huge = FileMaker().Header("KSV", 0, 0, 0, 0, 0).bytes;
    huge.resize(4 * kMaxMapFileBytes, 0);
    const std::string path = folder.Write("huge.map", huge);
    cMap map;
    testing::ResetLargestAllocation();
    EXPECT_FALSE(forms::LoadMap(map, path));
    EXPECT_EQ(testing::LargestAllocation(), kMaxMapFileBytes + 1);
    EXPECT_EQ(dialogs.MessageBoxes().size(), 6u);
}

TEST_F(MapDocument, FilesThatCannotBeReadAreReportedAndChangeNothing) {
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {folder / "missing.map", "This file does not exist."},
        {folder / "no-folder/missing.map", "This file does not exist."},
        {folder.path(), "This is a folder, not a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<cMap> map = FullDocument();
        const std::unique_ptr<cMap> before = std::make_unique<cMap>(*map);
        ScriptedDialogs local;
        platform::ScopedDialogs localScope(local);
        EXPECT_FALSE(forms::LoadMap(*map, c.path));
        EXPECT_TRUE(*map == *before);
        ASSERT_EQ(local.shown.size(), 1u);
        EXPECT_EQ(local.shown[0].text, c.path + "\r\n\r\n" + c.problem + " Nothing was loaded.");
        EXPECT_EQ(local.shown[0].title, "Error!");
    }
    // A box about no file at all names none.
    ScriptedDialogs local;
    platform::ScopedDialogs localScope(local);
    cMap nameless;
    EXPECT_FALSE(forms::LoadMap(nameless, ""));
    ASSERT_EQ(local.shown.size(), 1u);
    EXPECT_EQ(local.shown[0].text, "No file name was given. Nothing was loaded.");
}

TEST_F(MapDocument, FilesTheProgramDidNotWriteThisWayAreReadAsTheyAre) {
    const struct {
        const char* name;
        Bytes file;
        std::function<void(const cMap&)> check;
        bool sameBytesOnSave;
    } cases[] = {
        {"tables of no dimensions",
         FileMaker().Header("KSV", 1, 2, 3, 4, 5).U16(0).U16(0).U16(0).FixedTables(1).bytes,
         [](const cMap& m) {
             EXPECT_FALSE(m.Layers().Layer1.HasStorage());
             EXPECT_FALSE(m.Layers().Layer2.HasStorage());
             EXPECT_FALSE(m.Layers().Lines.HasStorage());
             EXPECT_EQ(m.Table1301()[1300].Bytes[9], 1);
         },
         false},
        {"a zero count",
         FileMaker()
             .Header("KSV", 1, 2, 3, 4, 5)
             .Table(2, {{0, 0}, {7, 0}}, 0)
             .Table(2, {{3, 0}, {0, 4}}, 0)
             .Table(1, {{0, 9}}, 0)
             .FixedTables()
             .bytes,
         [](const cMap& m) { EXPECT_EQ(m.Layers(), MapLayers{}); }, false},
        {"lower bounds other than 0",
         FileMaker()
             .Header("KSV", 1, 2, 3, 4, 5)
             .Table(2, {{2, 7}, {3, -5}}, 6)
             .Table(2, {{1, -2147483647 - 1}, {1, 2147483647}}, 1)
             .Table(1, {{2, 100}}, 2)
             .FixedTables()
             .bytes,
         [](const cMap& m) {
             EXPECT_EQ(m.Layers().Layer1.Bounds(),
                       (std::array<Bound, 2>{Bound{3, -5}, Bound{2, 7}}));
             EXPECT_EQ(m.Layers().Layer1.at(2, 1), 6);
             EXPECT_EQ(m.Layers().Layer2.Bounds()[0], (Bound{1, 2147483647}));
             EXPECT_EQ(m.Layers().Lines.Bounds()[0], (Bound{2, 100}));
         },
         true},
        {"layers unlike each other and the header",
         FileMaker()
             .Header("KSV", 0, 0, 0, 0, 0)
             .Table(2, {{2, 0}, {3, 0}}, 6)
             .Table(2, {{4, 0}, {1, 0}}, 4, 50)
             .Table(1, {{5, 0}}, 5)
             .FixedTables()
             .bytes,
         [](const cMap& m) {
             EXPECT_EQ(m.Layers().Layer1.Count(0), 3u);
             EXPECT_EQ(m.Layers().Layer2.Count(1), 4u);
             EXPECT_EQ(m.Layers().Layer2.at(0, 3), 53);
             EXPECT_EQ(m.Layers().Lines.Cells().size(), 5u);
         },
         true},
        {"bytes after the last table",
         [] {
             Bytes b = FileMaker()
                           .Header("KSV", 0, 0, 0, 0, 0)
                           .Table(2, {{1, 0}, {1, 0}}, 1)
                           .Table(2, {{1, 0}, {1, 0}}, 1)
                           .Table(1, {{1, 0}}, 1)
                           .FixedTables(2)
                           .bytes;
             b.insert(b.end(), 5000, 0xEE);  // as left by a longer file written over
             return b;
         }(),
         [](const cMap& m) { EXPECT_EQ(m.Table1301()[1300].Bytes[9], 2); }, false},
        {"the largest map",
         FileMaker()
             .Header("KSV", 255, 255, 32767, 0, 0)
             .Table(2, {{256, 0}, {256, 0}}, 65536)
             .Table(2, {{256, 0}, {256, 0}}, 65536)
             .Table(1, {{32768, 0}}, 32768)
             .FixedTables()
             .bytes,
         [](const cMap& m) { EXPECT_EQ(m.Layers().Lines.at(32767), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("odd.map", c.file);
        std::unique_ptr<cMap> map = FullDocument();
        ASSERT_TRUE(forms::LoadMap(*map, path));
        c.check(*map);
        // Whatever was read saves and reads back as the same document.
        const Bytes saved = FileOf(*map);
        if (c.sameBytesOnSave) {
            EXPECT_EQ(saved, c.file);
        }
        cMap again;
        ASSERT_TRUE(again.ReadBytes("again", saved));
        EXPECT_TRUE(again == *map);
        if (c.file.size() < 100000)
            WriteSeed(std::string("odd-") + c.name, c.file, c.file.size() - kFixedTableBytes);
    }
    EXPECT_EQ(ReadWholeFile(folder / "odd.map").size(), kMaxMapFileBytes);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MapDocument, SaveReplacesALongerFileAndCutsItToItsOwnLength) {
    const std::string path = folder.Write("old.map", Bytes(500000, 0xAB));
    cMap map;
    map.Create(0, 0, 0);
    ASSERT_TRUE(forms::SaveMap(map, path));
    EXPECT_EQ(ReadWholeFile(path), FileOf(map));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"old.map"});
}

TEST_F(MapDocument, AFailedSaveIsReportedAndLeavesTheEarlierFileWhole) {
    const Bytes old = {1, 2, 3};
    const std::string existing = folder.Write("keep.map", old);
    cMap map;
    map.Create(9, 4, 2);
    cMap longId;
    longId.Header().ID.assign(65536, 'K');
    const struct {
        const cMap* map;
        std::string path;
        std::string problem;
    } cases[] = {
        {&map, folder / "no-folder/new.map",
         "This file cannot be written (No such file or directory). The map was not saved."},
        {&map, folder.path(), "This is a folder, not a file. The map was not saved."},
        {&longId, existing,
         "The map's identifier is 65536 characters long; a map file holds at most 65535. An "
         "earlier file of this name is left as it was. The map was not saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedDialogs local;
        platform::ScopedDialogs localScope(local);
        EXPECT_FALSE(forms::SaveMap(*c.map, c.path));
        ASSERT_EQ(local.shown.size(), 1u);
        EXPECT_EQ(local.shown[0].text, c.path + "\r\n\r\n" + c.problem);
        EXPECT_EQ(local.shown[0].title, "Error!");
        EXPECT_EQ(local.shown[0].icon, Icon::Error);
    }

#if !defined(_WIN32)
    // A write that fails part way (here the file size limit of the process) keeps the old file.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 100000;
    ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ScriptedDialogs local;
    {
        platform::ScopedDialogs localScope(local);
        EXPECT_FALSE(forms::SaveMap(map, existing));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(local.shown.size(), 1u);
    EXPECT_EQ(local.shown[0].text,
              existing +
                  "\r\n\r\nThis file cannot be written (File too large). An earlier file of "
                  "this name is left as it was. The map was not saved.");
    EXPECT_EQ(ReadWholeFile(existing), old);
#endif
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"keep.map"});
}

}  // namespace
}  // namespace ripper::map
