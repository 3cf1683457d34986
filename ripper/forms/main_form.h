// The main window's behaviour, free of any toolkit: the palette swatches, the three previews
// driven by their scroll bars, and the commands (load, About, first-column colour, the three
// dumps). A window drives it from its controls' events and lends it a MainView.
#pragma once

#include <cstdint>
#include <memory>

#include "levelart/tables.h"
#include "platform/surface.h"
#include "raster/bitmap.h"
#include "tiles/compositor.h"
#include "tiles/sheet_export.h"

namespace ripper::forms {

// The previews' picture boxes: the column of 16x16 tiles, the 128x128 tile, the 256x256 tile.
enum class Picture { Picture1, Picture2, Picture3 };

// What the main form needs of its window.
class MainView {
public:
    virtual ~MainView() = default;
    // Fills swatch shpPallete(n) with a packed colour (R + 256 G + 65536 B).
    virtual void SetSwatchColor(int n, std::uint32_t packed) = 0;
    // The picture box's drawing surface, as large as the box; lent, not to be released.
    virtual platform::HDC PictureSurface(Picture box) = 0;
    // Shows what was just drawn onto the picture box's surface.
    virtual void RepaintPicture(Picture box) = 0;
    // Both show their form modally and return when it is closed.
    virtual void ShowLoadDialog() = 0;
    virtual void ShowAboutBox() = 0;
};

class MainForm {
public:
    // Paints the swatches at once and again whenever the palette signal is raised, until the
    // form is destroyed, so the view must take calls from the start.
    MainForm(levelart::ModVars& vars, MainView& view);
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // The start-up before the window is first shown: the load dialog, then the three preview
    // bitmaps, black until a scroll bar changes.
    void Form_Load();

    void cmdLoad_Click();
    void cmdAbout_Click();
    // Sets colour 0 of every palette line to the colour chosen; a cancelled dialog changes
    // nothing. The previews are not redrawn.
    void Command1_Click();
    void cmdSave16x16_Click();
    void cmdSave128x128_Click();
    void cmd256x256_Click();

    // A scroll bar's new value: nine 16x16 tiles from Value (VScroll2, 0 to 1019), one 128x128
    // tile (VScroll3) or one 256x256 tile (VScroll1, both 0 to 255), drawn and presented.
    // Nothing happens before Form_Load.
    void VScroll2_Change(int Value);
    void VScroll3_Change(int Value);
    void VScroll1_Change(int Value);

    // Paints the 64 swatches from the palette.
    void RefreshPallete();

    // The previews: 64 x 128, 128 x 128 and 256 x 256 pixels at 24 bits; null before Form_Load.
    const raster::cBitMap* bmp16x16() const { return bmp16x16_.get(); }
    const raster::cBitMap* bmp128x128() const { return bmp128x128_.get(); }
    const raster::cBitMap* bmp256x256() const { return bmp256x256_.get(); }

private:
    void Present(const raster::cBitMap& bitmap, Picture box, int width, int height);

    levelart::ModVars& vars_;
    MainView& view_;
    tiles::Compositor compositor_;
    tiles::SheetExport sheets_;
    std::unique_ptr<raster::cBitMap> bmp16x16_;
    std::unique_ptr<raster::cBitMap> bmp128x128_;
    std::unique_ptr<raster::cBitMap> bmp256x256_;
    int subscription_;
};

}  // namespace ripper::forms
