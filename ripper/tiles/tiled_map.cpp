/*
 * Writes a level as Tiled files: a map of two CSV layers, a tileset file that names an image, and
 * that image. Cells numbers each map cell, either one per large tile (Chunks) or as the 16x16
 * tiles that make up a large tile (Blocks). Each number is the tile + 1 with Tiled's flip flags,
 * which matches the tileset's firstgid of 1. TiledFileNames derives the tileset's and image's
 * paths from the map's path. SaveTiledLevel writes the image, then the tileset, then the map, and
 * stops at the first error.
 */
#include "tiles/tiled_map.h"

#include <algorithm>
#include <vector>

#include "core/utf8.h"
#include "platform/files.h"

namespace ripper::tiles {

namespace {

using levelart::LayoutPlane;
using levelart::LoadAs;

// What ends a folder's name in a path: on Windows a backslash too, elsewhere a character of a
// file's name.
#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// The format version of the files written; every Tiled since 1.8 reads them.
constexpr const char* kFormatVersion = "1.8";

// For example, a side of 128 gives 8 cells per chunk and 256 gives 16.
int CellsPerChunk(LoadAs kind) { return levelart::LargeTileSide(kind) / 16; }

int ChunkPixels(LoadAs kind) { return 16 * CellsPerChunk(kind); }

// Tiled's number for the tile of one map cell: 0 for none, else the tileset's tile + 1 with the
// flip flags.
class Cells {
public:
    Cells(LoadAs kind, const levelart::LevelArt& art, TiledTiles tiles)
        : kind_(kind),
          art_(art),
          tiles_(tiles),
          scale_(tiles == TiledTiles::Blocks ? CellsPerChunk(kind) : 1) {}

    // How many map cells one layout cell becomes across and down.
    int scale() const { return scale_; }

    // Example with scale 8: column 19, row 5 lies in chunk (2, 0), at cell c = 3, r = 5. A cell
    // beyond the plane, as in the smaller plane of a map sized by the larger one, stays empty (0),
    // and so does a chunk number outside the table.
    std::uint32_t At(const LayoutPlane& plane, int column, int row) const {
        const int chunkColumn = column / scale_, chunkRow = row / scale_;
        if (chunkColumn >= plane.columns || chunkRow >= plane.rows) return 0;
        const int chunk = levelart::LargeTileOf(kind_, plane.at(chunkColumn, chunkRow));
        if (chunk < 0 || chunk >= levelart::kLargeTiles) return 0;
        if (tiles_ == TiledTiles::Chunks) return static_cast<std::uint32_t>(chunk) + 1;
        const int c = column % scale_, r = row % scale_;
        const levelart::ChunkEntry& e =
            scale_ == 16 ? art_.Tiles256x256[chunk].at(c, r) : art_.Tiles128x128[chunk].at(c, r);
        const int flips = FlipBits(e.Direction);
        // For example, tile 40 with flips 3 becomes 41 with both flip flags set.
        return (static_cast<std::uint32_t>(e.Tile) + 1) | ((flips & 1) ? kTiledFlipHorizontal : 0) |
               ((flips & 2) ? kTiledFlipVertical : 0);
    }

private:
    LoadAs kind_;
    const levelart::LevelArt& art_;
    TiledTiles tiles_;
    int scale_;
};

Result<void> Put(ByteSink& sink, const std::string& text) {
    return sink.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The layer's header comes first, then one line of CSV per map row.
Result<void> Layer(ByteSink& sink, int id, const char* name, const LayoutPlane& plane,
                   const Cells& cells, int width, int height) {
    std::string line = " <layer id=\"";
    line += std::to_string(id) + "\" name=\"" + name + "\" width=\"" + std::to_string(width) +
            "\" height=\"" + std::to_string(height) + "\">\n  <data encoding=\"csv\">\n";
    RIPPER_TRY(Put(sink, line));
    for (int row = 0; row < height; ++row) {
        line.clear();
        for (int column = 0; column < width; ++column) {
            line += std::to_string(cells.At(plane, column, row));
            // A comma follows every value but the last of the whole layer. For example, 2 x 2
            // gives "a,b," then "c,d".
            if (column + 1 < width || row + 1 < height) line += ',';
        }
        line += '\n';
        RIPPER_TRY(Put(sink, line));
    }
    return Put(sink, "</data>\n </layer>\n");
}

}  // namespace

TiledFiles TiledFileNames(const std::string& map, TiledTiles tiles) {
    // When there is no separator, npos + 1 wraps to 0, so the whole path is the leaf.
    const std::size_t leaf = map.find_last_of(kSeparators) + 1;
    const std::size_t dot = map.find_last_of('.');
    // The dot counts only inside the leaf, so "dir.v2/map" has no extension.
    const bool extension = dot != std::string::npos && dot >= leaf;
    // The map names the tileset and the tileset its image by these leaves: ones Tiled reads as
    // files' names (a colon would make a URL of them), whatever the map's own name holds.
    std::string stem = CleanUtf8(map.substr(leaf, (extension ? dot : map.size()) - leaf), '_');
    std::replace_if(
        stem.begin(), stem.end(), [](char c) { return c == '\\' || c == ':'; }, '_');
    // The folder part is kept as it was. For example, "levels/x.tmx" with Blocks gives
    // "levels/x_blocks.tsx" and "levels/x_blocks.png".
    stem = map.substr(0, leaf) + stem + (tiles == TiledTiles::Chunks ? "_chunks" : "_blocks");
    return {map, stem + ".tsx", stem + ".png"};
}

std::string LeafName(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TilesetSheet TilesetSheetOf(LoadAs kind, TiledTiles tiles) {
    // Blocks lays all 16x16 tiles out in 32 columns. Chunks uses 16 columns of large tiles,
    // 256x256 when Fills256x256 says so, else 128x128.
    if (tiles == TiledTiles::Blocks) return {TileSize::Tiles16x16, 32, levelart::kTiles16x16};
    return {levelart::Fills256x256(kind) ? TileSize::Tiles256x256 : TileSize::Tiles128x128, 16,
            levelart::kLargeTiles};
}

// Escapes text for a quoted XML attribute. Tab, newline and carriage return become character
// references, because a parser would turn them, written raw, into spaces.
std::string XmlAttribute(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Only valid UTF-8 is XML: a byte that starts no character becomes U+FFFD.
            char32_t code = 0;
            const std::size_t length = Utf8Character(std::string_view(text).substr(at), code);
            if (length == 0) escaped += "\xEF\xBF\xBD";
            escaped.append(text, at, length);
            // An invalid byte has length 0: U+FFFD is written and one byte is skipped, so the loop
            // always moves on.
            at += std::max<std::size_t>(length, 1);
            continue;
        }
        ++at;
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            case '\n':
                escaped += "&#10;";
                break;
            case '\r':
                escaped += "&#13;";
                break;
            case '\t':
                escaped += "&#9;";
                break;
            default:
                // XML takes no other control character, not even as a reference.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    escaped += "\xEF\xBF\xBD";
                else
                    escaped += c;
        }
    }
    return escaped;
}

Result<void> WriteTiledMap(ByteSink& sink, const TiledFiles& files, const LayoutPlane& foreground,
                           const LayoutPlane& background, LoadAs kind,
                           const levelart::LevelArt& art, TiledTiles tiles) {
    const Cells cells(kind, art, tiles);
    // The map is as large as the larger plane. The smaller plane's missing cells are written as 0
    // by Cells::At.
    const int width = std::max(foreground.columns, background.columns) * cells.scale();
    const int height = std::max(foreground.rows, background.rows) * cells.scale();
    // The pixel size of one map cell: 16, or 128 or 256 for chunks.
    const int tile = tiles == TiledTiles::Blocks ? 16 : ChunkPixels(kind);
    const std::string head =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"") +
        kFormatVersion + "\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
        std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
        std::to_string(tile) + "\" tileheight=\"" + std::to_string(tile) +
        "\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n <tileset firstgid=\"1\" "
        "source=\"" +
        XmlAttribute(LeafName(files.tileset)) + "\"/>\n";
    RIPPER_TRY(Put(sink, head));
    // Tiled draws layers in file order, so the background goes first, under the foreground.
    RIPPER_TRY(Layer(sink, 1, "bg", background, cells, width, height));
    RIPPER_TRY(Layer(sink, 2, "fg", foreground, cells, width, height));
    return Put(sink, "</map>\n");
}

Result<void> SaveTiledMap(const TiledFiles& files, const LayoutPlane& foreground,
                          const LayoutPlane& background, LoadAs kind, const levelart::LevelArt& art,
                          TiledTiles tiles) {
    platform::SafeFileWriter writer(files.map);
    // On a failure it returns before Commit, so Commit is reached only after the whole map has
    // been written.
    RIPPER_TRY(WriteTiledMap(writer, files, foreground, background, kind, art, tiles));
    return writer.Commit();
}

std::string TiledTileset(const TiledFiles& files, LoadAs kind, TiledTiles tiles) {
    const TilesetSheet sheet = TilesetSheetOf(kind, tiles);
    const int tile = tiles == TiledTiles::Blocks ? 16 : ChunkPixels(kind);
    // Rows round up. For example, 1024 tiles in 32 columns make 32 rows.
    const int rows = (sheet.tiles + sheet.columns - 1) / sheet.columns;
    const std::string name = tiles == TiledTiles::Blocks
                                 ? "16x16 tiles"
                                 : std::to_string(tile) + "x" + std::to_string(tile) + " tiles";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += std::string("<tileset version=\"") + kFormatVersion + "\" name=\"" + XmlAttribute(name) +
           "\" tilewidth=\"" + std::to_string(tile) + "\" tileheight=\"" + std::to_string(tile) +
           "\" tilecount=\"" + std::to_string(sheet.tiles) + "\" columns=\"" +
           std::to_string(sheet.columns) + "\">\n";
    // The size Tiled expects the image to have: columns * tile by rows * tile. For example, Blocks
    // gives 512 pixels across.
    xml += " <image source=\"" + XmlAttribute(LeafName(files.image)) + "\" width=\"" +
           std::to_string(sheet.columns * tile) + "\" height=\"" + std::to_string(rows * tile) +
           "\"/>\n";
    xml += "</tileset>\n";
    return xml;
}

Result<void> SaveTilesetImage(const TiledFiles& files, const levelart::LevelArt& art, LoadAs kind,
                              TiledTiles tiles, ImageOptions options) {
    // Always PNG, whatever the options ask for, since the tileset names a ".png" image.
    options.format = ImageFormat::Png;
    ArtWriter writer(art, options);
    const TilesetSheet sheet = TilesetSheetOf(kind, tiles);
    return writer.Save(CompleteSheetPicture(writer.tiles(), sheet.size, sheet.columns),
                       files.image);
}

Result<void> SaveTiledLevel(const TiledFiles& files, const LayoutPlane& foreground,
                            const LayoutPlane& background, LoadAs kind,
                            const levelart::LevelArt& art, TiledTiles tiles, ImageOptions options) {
    // The map is written last, after the tileset and image it refers to; the first failure stops
    // the rest.
    RIPPER_TRY(SaveTilesetImage(files, art, kind, tiles, options));
    const std::string tileset = TiledTileset(files, kind, tiles);
    RIPPER_TRY(platform::WriteFileSafely(
        files.tileset, {reinterpret_cast<const std::uint8_t*>(tileset.data()), tileset.size()}));
    return SaveTiledMap(files, foreground, background, kind, art, tiles);
}

}  // namespace ripper::tiles
