// A plane of a level as one picture: every layout cell drawn with its large tile, whose cells
// carry their own flips. The picture is made band by band like the sheets, however large.
#pragma once

#include "levelart/level_layout.h"
#include "tiles/picture.h"

namespace ripper::tiles {

class LevelPicture : public CellPicture {
public:
    // The plane's large tiles are 256x256 for Sonic1 and SonicCD, 128x128 for the others; an
    // empty cell is blank (colour 0 of line 0).
    LevelPicture(TileCache& tiles, const levelart::LayoutPlane& plane, levelart::LoadAs kind);
    int Columns() const override { return plane_.columns * cellsPerTile_; }
    int Rows() const override { return plane_.rows * cellsPerTile_; }
    void CellRow(int row, std::span<Cell> cells) const override;
    bool ShowsLevel() const override { return true; }

private:
    const levelart::LayoutPlane& plane_;
    levelart::LoadAs kind_;
    int cellsPerTile_;
};

}  // namespace ripper::tiles
