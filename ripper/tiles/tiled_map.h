// A level as a map of Tiled, the general tile-map editor: a TMX map whose two tile layers are
// the level's planes, over a TSX tileset whose image is a complete sheet of the kind's large
// tiles (each layout cell one tile) or of its 16x16 tiles (each chunk cell one tile, with Tiled's
// flip flags for the chunk's flips). The files name each other by relative paths, so that they
// open wherever they are together.
#pragma once

#include <cstdint>
#include <string>

#include "core/byte_sink.h"
#include "core/result.h"
#include "levelart/level_layout.h"
#include "levelart/tables.h"
#include "tiles/art_pictures.h"
#include "tiles/picture_files.h"

namespace ripper::tiles {

enum class TiledTiles { Chunks, Blocks };

// The three files, beside each other: the map as named ("level.tmx"), and the tileset and its
// image after it ("level_chunks.tsx" and "level_chunks.png", or "_blocks"), their names cleaned
// of what Tiled would not read as a file's name (a backslash, a colon, a control character).
struct TiledFiles {
    std::string map;
    std::string tileset;
    std::string image;
};
TiledFiles TiledFileNames(const std::string& map, TiledTiles tiles);

// The name of a file without its folder (a backslash ends a folder on Windows only), as the
// files name each other.
std::string LeafName(const std::string& path);

// The tileset image: which complete sheet, how many tiles to a row (16 chunks, 32 blocks).
struct TilesetSheet {
    TileSize size;
    int columns;
    int tiles;
};
TilesetSheet TilesetSheetOf(levelart::LoadAs kind, TiledTiles tiles);

// Tiled's flags in the top bits of a cell's tile number.
inline constexpr std::uint32_t kTiledFlipHorizontal = 0x80000000u;
inline constexpr std::uint32_t kTiledFlipVertical = 0x40000000u;

// The map: as large as the larger plane; the background layer "bg" first, drawn first, the
// foreground "fg" over it; each layer's cells outside its own plane empty (0). The planes are
// the trimmed ones the level pictures draw. Written a row at a time, however large; the sink's
// error when it refused bytes.
Result<void> WriteTiledMap(ByteSink& sink, const TiledFiles& files,
                           const levelart::LayoutPlane& foreground,
                           const levelart::LayoutPlane& background, levelart::LoadAs kind,
                           const levelart::LevelArt& art, TiledTiles tiles);
// The same saved as files.map.
Result<void> SaveTiledMap(const TiledFiles& files, const levelart::LayoutPlane& foreground,
                          const levelart::LayoutPlane& background, levelart::LoadAs kind,
                          const levelart::LevelArt& art, TiledTiles tiles);

// The tileset the map names; it names its image.
std::string TiledTileset(const TiledFiles& files, levelart::LoadAs kind, TiledTiles tiles);

// The tileset's image: the complete sheet of its tiles as an indexed PNG, transparent and
// filtered by priority as options say.
Result<void> SaveTilesetImage(const TiledFiles& files, const levelart::LevelArt& art,
                              levelart::LoadAs kind, TiledTiles tiles, ImageOptions options);

// All three, one after another: the image, the tileset, the map. The first error is given, and
// no later file is written after it.
Result<void> SaveTiledLevel(const TiledFiles& files, const levelart::LayoutPlane& foreground,
                            const levelart::LayoutPlane& background, levelart::LoadAs kind,
                            const levelart::LevelArt& art, TiledTiles tiles, ImageOptions options);

// Text safe inside an XML attribute's double quotes: escaped, its other control characters and
// the bytes that are no UTF-8 made U+FFFD.
std::string XmlAttribute(const std::string& text);

}  // namespace ripper::tiles
