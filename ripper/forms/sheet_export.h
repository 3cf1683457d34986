// The window's three dump commands: the tile sheets written under names the user gives in save
// dialogs, and what went wrong said in a box.
#pragma once

#include <string>

#include "levelart/tables.h"
#include "tiles/picture_files.h"
#include "tiles/sheet_export.h"

namespace ripper::forms {

// The window's three dump commands: each asks for its file names through the current dialogs
// backend and writes the files under the names as given: an indexed PNG file for a name ending
// in ".png", a BMP file for any other extension, and the format of the filter chosen for a name
// without one. A file that cannot be written is reported in an error box and stops the command.
// A table that holds nothing (never loaded, or emptied by a load of a kind that does not fill
// it) is said to be empty in a box, in place of any dialog and of a blank sheet.
enum class DumpResult {
    Written,    // every file of the command was written
    Cancelled,  // a file dialog was cancelled; files written before it stay
    Failed,     // a file could not be written (reported); the command stopped there
    Empty,      // the table holds nothing (said in a box); nothing was asked or written
};

class SheetExport {
public:
    explicit SheetExport(const levelart::LevelArt& art)
        : art_(art), bmp_(art), png_(art, {tiles::ImageFormat::Png}) {}

    // "Dump 16x16 Tiles".
    DumpResult DumpTiles16x16();
    // "Dump 128x128 Tiles": an information box says the sheet is split, then two files.
    DumpResult DumpTiles128x128();
    // "Dump 256x256 Tiles": likewise.
    DumpResult DumpTiles256x256();

private:
    DumpResult Dump(const std::string& title, tiles::SheetFile file);
    DumpResult DumpSplit(tiles::SheetFile first, tiles::SheetFile second);
    // True, after saying so in a box, when the table of tiles of that side holds nothing.
    bool SaidEmpty(int side) const;

    const levelart::LevelArt& art_;

    // One writer a format, each keeping the tiles it drew for the next file.
    tiles::ArtWriter bmp_;
    tiles::ArtWriter png_;
};

}  // namespace ripper::forms
