// Levels as Tiled maps: what the map and the tileset say. What Tiled draws of them is tested
// with ripper-cli's level command (tests/cli/tiled_test.cpp).
#include "tiles/tiled_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/memory_sink.h"

namespace ripper::tiles {
namespace {

using levelart::LayoutPlane;
using levelart::LoadAs;

std::string Text(const testing::MemorySink& sink) { return {sink.bytes.begin(), sink.bytes.end()}; }

// The numbers of a layer's CSV data, row by row.
std::vector<std::uint32_t> LayerCells(const std::string& map, const std::string& name) {
    const std::size_t layer = map.find("<layer id=\"");
    const std::size_t named = map.find("name=\"" + name + "\"", layer);
    const std::size_t start = map.find("<data encoding=\"csv\">", named);
    const std::size_t end = map.find("</data>", start);
    std::vector<std::uint32_t> cells;
    std::stringstream csv(map.substr(start + 21, end - start - 21));
    for (std::string cell; std::getline(csv, cell, ',');) cells.push_back(std::stoul(cell));
    return cells;
}

TEST(TiledMap, LayersCarryTheChunksOrTheBlocksWithTheirFlips) {
    auto art = std::make_unique<levelart::LevelArt>();
    art->Tiles128x128[3].at(2, 1) = {1, 5};  // mirrored left to right
    art->Tiles128x128[3].at(4, 6) = {3, 9};  // and top to bottom
    art->Tiles128x128[3].at(7, 7) = {2, 1023};
    const LayoutPlane foreground{2, 1, {3, 0}};
    const LayoutPlane background{1, 2, {7, 3}};
    const TiledFiles files = TiledFileNames("maps/level.tmx", TiledTiles::Blocks);
    EXPECT_EQ(files.tileset, "maps/level_blocks.tsx");
    EXPECT_EQ(files.image, "maps/level_blocks.png");

    testing::MemorySink sink;
    ASSERT_TRUE(WriteTiledMap(sink, files, foreground, background, LoadAs::Sonic2, *art,
                              TiledTiles::Blocks));
    const std::string map = Text(sink);
    EXPECT_NE(map.find("<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" "
                       "width=\"16\" height=\"16\" tilewidth=\"16\" tileheight=\"16\""),
              std::string::npos)
        << map.substr(0, 300);
    EXPECT_NE(map.find("<tileset firstgid=\"1\" source=\"level_blocks.tsx\"/>"), std::string::npos);
    EXPECT_LT(map.find("name=\"bg\""), map.find("name=\"fg\""));  // drawn first, under it
    const std::vector<std::uint32_t> fg = LayerCells(map, "fg");
    ASSERT_EQ(fg.size(), 256u);
    EXPECT_EQ(fg[1 * 16 + 2], 6u | kTiledFlipHorizontal);
    EXPECT_EQ(fg[6 * 16 + 4], 10u | kTiledFlipHorizontal | kTiledFlipVertical);
    EXPECT_EQ(fg[7 * 16 + 7], 1024u | kTiledFlipVertical);
    EXPECT_EQ(fg[0], 1u);           // chunk 3's other cells: block 0
    EXPECT_EQ(fg[0 * 16 + 8], 1u);  // chunk 0, Sonic 2's empty chunk, is a chunk all the same
    EXPECT_EQ(fg[8 * 16], 0u);      // below the foreground's one row: no tile
    const std::vector<std::uint32_t> bg = LayerCells(map, "bg");
    EXPECT_EQ(bg[8 * 16 + 1 * 16 + 2], 6u | kTiledFlipHorizontal);  // chunk 3 in the second row
    EXPECT_EQ(bg[8], 0u);                                           // right of the background

    // By chunks: one cell each, the layout's own numbering for Sonic 1 (empty is no tile).
    sink.bytes.clear();
    ASSERT_TRUE(WriteTiledMap(sink, TiledFileNames("level.tmx", TiledTiles::Chunks),
                              LayoutPlane{3, 1, {0, 0x05, 0x85}}, LayoutPlane{}, LoadAs::Sonic1,
                              *art, TiledTiles::Chunks));
    EXPECT_EQ(LayerCells(Text(sink), "fg"), (std::vector<std::uint32_t>{0, 6, 6}));
    EXPECT_EQ(LayerCells(Text(sink), "bg"), (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST(TiledMap, TheTilesetNamesItsImageAndItsSize) {
    const TiledFiles files = TiledFileNames("out/a&b.tmx", TiledTiles::Chunks);
    EXPECT_EQ(TiledTileset(files, LoadAs::Sonic1, TiledTiles::Chunks),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<tileset version=\"1.8\" name=\"256x256 tiles\" tilewidth=\"256\" "
              "tileheight=\"256\" tilecount=\"256\" columns=\"16\">\n"
              " <image source=\"a&amp;b_chunks.png\" width=\"4096\" height=\"4096\"/>\n"
              "</tileset>\n");
    EXPECT_NE(TiledTileset(files, LoadAs::Sonic3, TiledTiles::Blocks)
                  .find("tilewidth=\"16\" tileheight=\"16\" tilecount=\"1024\" columns=\"32\""),
              std::string::npos);
    EXPECT_EQ(XmlAttribute("<\"it's\"> & \n"), "&lt;&quot;it&apos;s&quot;&gt; &amp; &#10;");
}

// Whatever the map's own name, the files name each other by names Tiled reads as files' names,
// in attributes that are XML.
TEST(TiledMap, TheFilesNameEachOtherByNamesTiledReadsAsFiles) {
    const struct {
        std::string map;
        std::string tileset;
    } names[] = {
#if defined(_WIN32)
        {"out\\maps\\level.tmx", "out\\maps\\level_chunks.tsx"},
#else
        // A backslash is a character of a name here, and the name Tiled would split at it.
        {"out/back\\slash.tmx", "out/back_slash_chunks.tsx"},
#endif
        {"out/x:y.tmx", "out/x_y_chunks.tsx"},  // Tiled would read "x:" as a URL's scheme
        {"out/a\nb\x01"
         "c.tmx",
         "out/a_b_c_chunks.tsx"},
        {"out/bad\xff.tmx", "out/bad\xEF\xBF\xBD_chunks.tsx"},
        {"out/no.dot/level", "out/no.dot/level_chunks.tsx"},
    };
    for (const auto& n : names) {
        const TiledFiles files = TiledFileNames(n.map, TiledTiles::Chunks);
        EXPECT_EQ(files.map, n.map);
        EXPECT_EQ(files.tileset, n.tileset) << n.map;
        EXPECT_EQ(files.image, n.tileset.substr(0, n.tileset.size() - 4) + ".png") << n.map;
    }
    // Control characters are no XML even as references; bytes that are no UTF-8 are none either.
    EXPECT_EQ(XmlAttribute("a\x01"
                           "b\x1f\x7f\tc"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD&#9;c");
    EXPECT_EQ(XmlAttribute("\xff\xc3(\xc3\xa9"), "\xEF\xBF\xBD\xEF\xBF\xBD(\xc3\xa9");
}

}  // namespace
}  // namespace ripper::tiles
