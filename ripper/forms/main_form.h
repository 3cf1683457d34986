// The main window's behaviour, free of any toolkit: the palette swatches, the three previews
// driven by their scroll bars, the commands (load, About, first-column colour, the three dumps)
// and the context menus of the swatches and the previews. A window drives it from its controls'
// events and lends it a MainView.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/commands.h"
#include "forms/context_menu.h"
#include "forms/level_form.h"
#include "forms/sheet_export.h"
#include "levelart/tables.h"
#include "platform/surface.h"
#include "raster/bitmap.h"
#include "tiles/compositor.h"

namespace ripper::forms {

// The previews' picture boxes: the column of 16x16 tiles, the 128x128 tile, the 256x256 tile.
enum class Picture { Picture1, Picture2, Picture3 };

// A picture for the clipboard: width x height pixels as 0x00RRGGBB, top row first.
struct ClipboardPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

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
    // Both show their form modally and return when it is closed. The load dialog shows the
    // path of a dropped file when one is given (see LoadForm).
    virtual void ShowLoadDialog(const std::string& dropped) = 0;
    virtual void ShowAboutBox() = 0;
    // The window's title.
    virtual void SetCaption(const std::string& caption) = 0;
    // Shows the level window over that level, modally, and returns when it is closed.
    virtual void ShowLevelWindow(LevelSource source) = 0;
    // Puts the picture on the clipboard in place of what it held.
    virtual void CopyToClipboard(const ClipboardPicture& picture) = 0;
};

// The main window's title: the program's, and after a load the file and its format
// ("Kestova Ripping Tool - act1.state (RetroArch)").
std::string MainCaption(const levelart::RipContext& context);

class MainForm {
public:
    // Paints the swatches at once and again whenever the palette signal is raised, until the
    // form is destroyed, so the view must take calls from the start.
    MainForm(levelart::ModVars& vars, MainView& view);
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // What the buttons and the scroll bars do, by their names in MainTable().
    std::vector<Command> Commands();

    // The start-up before the window is first shown: the load dialog, then the three preview
    // bitmaps, drawn at their scroll bars when the dialog loaded a save state, black otherwise.
    void Form_Load();

    void cmdLoad_Click();
    // A file dropped onto the window: the load dialog, showing its path.
    void FileDropped(const std::string& path);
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
    // Draws the three previews at their scroll bars' values, as a move of each would.
    void DrawPreviews();

    // The context menu of a control, by its name in the layout ("shpPallete" for every swatch):
    // "Save palette...", "Use the screen's palette (CRAM)" and "Use the underwater palette"
    // (each checked while it is in use; the last greyed while the state loaded keeps none) on
    // the swatches; "Save this tile as PNG..." and "Copy to clipboard" on the three previews,
    // and "Level..." on the 256x256 one. Empty for every other control.
    ContextMenu ContextMenuOf(std::string_view control);

    // "Use the screen's palette (CRAM)" and "Use the underwater palette": switches where loads
    // take the palette from, between the game's copy in RAM and the source (the colours the VDP
    // was showing, or the game's underwater palette), and takes it at once from the save state
    // last loaded. A later load of a kind that keeps no underwater palette takes the game's copy
    // and says so.
    void UsePalette(levelart::PalleteSource source);
    MenuItem UnderwaterItem();

    // "Save palette...": a GIMP palette for a name ending in ".gpl", the 64 colour words (128
    // bytes) for ".bin", the palette picture (indexed PNG) for ".png", in any case; a name with
    // any other extension gets the first filter's format, the GIMP palette, and a name without
    // one the format of the filter chosen. The name stays as it was given.
    void SavePalette();
    // "Save this tile as PNG...": the tile at the preview's scroll bar as the preview draws it
    // (the top 16x16 tile of the column, the 128x128 or the 256x256 tile), from the tables as
    // they stand, as an indexed PNG file whatever the name's extension.
    void SaveTile(Picture box);
    // "Copy to clipboard": the whole preview as it was last drawn (64 x 128, 128 x 128 or
    // 256 x 256, black until its scroll bar first moves). Nothing before Form_Load.
    void CopyPicture(Picture box);
    // "Level...": the level window over the layout of the save state last loaded, or a box
    // saying why there is none (see OpenLevel).
    void ShowLevel();

    // The previews: 64 x 128, 128 x 128 and 256 x 256 pixels at 24 bits; null before Form_Load.
    const raster::cBitMap* bmp16x16() const { return bmp16x16_.get(); }
    const raster::cBitMap* bmp128x128() const { return bmp128x128_.get(); }
    const raster::cBitMap* bmp256x256() const { return bmp256x256_.get(); }

private:
    void Present(const raster::cBitMap& bitmap, Picture box, int width, int height);
    // Every load ends here: the swatches, the title and the previews.
    void Loaded();

    levelart::ModVars& vars_;
    MainView& view_;
    tiles::Compositor compositor_;
    SheetExport sheets_;
    tiles::ArtWriter png_;         // the context menus' PNG files
    std::array<int, 3> values_{};  // the scroll bars' values, by Picture
    std::unique_ptr<raster::cBitMap> bmp16x16_;
    std::unique_ptr<raster::cBitMap> bmp128x128_;
    std::unique_ptr<raster::cBitMap> bmp256x256_;
    int subscription_;
};

}  // namespace ripper::forms
