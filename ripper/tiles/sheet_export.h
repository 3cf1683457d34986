// The tile sheets: the 16x16, 128x128 and 256x256 tiles each drawn as one column, the first at
// the top, in 24-bit BMP or indexed PNG files; the 128x128 and 256x256 sheets are split over two
// files. The files are written by the same writer for the window's dump commands
// (forms/sheet_export.h) and for ripper-cli.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "levelart/tables.h"
#include "tiles/picture.h"
#include "tiles/picture_files.h"

namespace ripper::tiles {

enum class SheetFile {
    Tiles16x16,          // tiles 0 to 1023 into 16 x 16368 (tile 1023 falls below the sheet)
    Tiles128x128First,   // tiles 0 to 127 into 128 x 16256 (tile 127 falls below)
    Tiles128x128Second,  // tiles 127 to 255 (254 and 255 fall below)
    Tiles256x256First,   // tiles 0 to 63 into 256 x 16384
    Tiles256x256Second,  // tiles 63 to 127
};

struct Sheet {
    int width;
    int height;
    int first;  // the tiles drawn, from first to last, one under the other
    int last;
    int tileHeight;  // 16, 128 or 256
};

Sheet SheetOf(SheetFile file);

// A sheet file as a picture of 16x16 cells: one cell column for the 16x16 sheet, 8 or 16 for
// the large tiles, whose cells carry their own flips. Tiles drawn below the sheet's last row
// leave nothing: the rows are those the sheet holds.
class SheetPicture : public CellPicture {
public:
    SheetPicture(TileCache& tiles, SheetFile file) : CellPicture(tiles), sheet_(SheetOf(file)) {}
    int Columns() const override { return sheet_.width / 16; }
    int Rows() const override { return sheet_.height / 16; }
    void CellRow(int row, std::span<Cell> cells) const override;

private:
    Sheet sheet_;
};

}  // namespace ripper::tiles
