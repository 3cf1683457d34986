// The three dump commands, shared by the main window and ripper-cli: each asks for its file
// names through the current dialogs backend, draws the sheet into a 24-bit bitmap with the
// compositor and saves it. A sheet is one column of tiles, the first at the top; the 128x128
// and 256x256 sheets are split over two files.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "levelart/tables.h"
#include "raster/bitmap.h"
#include "tiles/compositor.h"

namespace ripper::tiles {

enum class DumpResult {
    Written,    // every file of the command was written
    Cancelled,  // a file dialog was cancelled; files written before it stay
    Failed,     // a file could not be written (reported); the command stopped there
};

class SheetExport {
public:
    explicit SheetExport(const levelart::LevelArt& art) : compositor_(art) {}

    // "Dump 16x16 Tiles": tiles 0 to 1023 into 16 x 16368 (tile 1023 falls below the sheet).
    DumpResult DumpTiles16x16();
    // "Dump 128x128 Tiles": tiles 0-127 and 127-255 into two 128 x 16256 files.
    DumpResult DumpTiles128x128();
    // "Dump 256x256 Tiles": tiles 0-63 and 63-127 into two 256 x 16384 files.
    DumpResult DumpTiles256x256();

    // Whether the two-file commands first say, in an information box, that the sheet is split;
    // the command line, which names both files itself, leaves it out.
    bool announceSplit = true;

    // The bitmap of the file being built: made just after its name is chosen, released just
    // after it is saved.
    std::unique_ptr<raster::cBitMap> bmpDump;

private:
    using DrawTile = std::function<void(raster::cBitMap&, std::int16_t Tile, std::int16_t y)>;
    DumpResult WriteSheet(const std::string& title, int width, int height, int first, int last,
                          int tileHeight, const DrawTile& draw);
    DumpResult WriteSplitSheet(int width, int height, int split, int last, int tileHeight,
                               const DrawTile& draw);

    Compositor compositor_;
};

}  // namespace ripper::tiles
