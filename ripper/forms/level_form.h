// The level window's model, free of any toolkit: the whole level of the save state last loaded,
// one plane at a time, at a zoom, scrolled in a view, saved as an indexed PNG file or a Tiled map;
// its controls, where they stand, what they do, and its texts. A window makes the controls,
// binds them to the commands, paints what the model renders and lends it a LevelView.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/commands.h"
#include "forms/form_table.h"
#include "levelart/decoders.h"
#include "levelart/level_layout.h"
#include "levelart/tables.h"
#include "tiles/composed_picture.h"
#include "tiles/picture_files.h"

namespace ripper::forms {

// Both: the level as the game shows it, the planes composed over the backdrop colour by priority,
// with the water where the kind keeps it (see tiles/composed_picture.h).
enum class LevelPlane { Foreground, Background, Both };

inline constexpr const char* kLevelTitle = "Level";

// The zoom steps the window offers: the picture is shown num / den times its size.
struct ZoomStep {
    int num;
    int den;
    const char* caption;
};
inline constexpr ZoomStep kZoomSteps[] = {{1, 8, "12.5%"}, {1, 4, "25%"},  {1, 2, "50%"},
                                          {1, 1, "100%"},  {2, 1, "200%"}, {4, 1, "400%"}};
inline constexpr int kZoomOneToOne = 3;

// What a level window shows: the layout of the save state last loaded, each plane without its
// trailing empty columns and rows (as ripper-cli's level command draws it), and its kind.
struct LevelSource {
    levelart::LoadAs kind = levelart::LoadAs::Sonic1;
    levelart::LayoutPlane foreground;
    levelart::LayoutPlane background;
    // For Both: the backdrop's colour number (VDP register 7) and the water, if any.
    int backdrop = 0;
    std::optional<levelart::Water> water;
};

// The level of the save state last loaded, from the bytes that load read. Nothing when there is
// no level to show, and the user is told why: an information box before any load, for a kind
// whose layout is not known, for one whose layout lies in a ROM the load was not given, and for
// a layout whose every cell is 0; an error box naming the
// file for a layout that cannot be read.
std::optional<LevelSource> OpenLevel(const levelart::ModVars& vars);

// The texts the window and ripper-cli's level command say alike. A picture's size: "128 x 16
// tiles of 128x128, 16384 x 2048 pixels".
std::string SizeText(int columns, int rows, int tile);
// "The level layout of a Sonic Crackers Save State is not known, so no level picture can be
// made of it."
std::string NoLayoutText(levelart::LoadAs kind);
// "The level layout of a Two-Eight save state lies in the game's ROM, which the save state does
// not hold: give the ROM in the load dialog's "ROM..." field and load the state again."
std::string NoRomText(levelart::LoadAs kind);
// "A Sonic CD save state keeps no water level."
std::string NoWaterText(levelart::LoadAs kind);
// "The foreground plane is empty (every cell is 0)", to which each adds what follows.
std::string EmptyPlaneText(LevelPlane plane);

// A point, and a rectangle whose right and bottom edges lie outside it, in pixels: of the
// screen, of a window's inside, of the picture as shown.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const ScreenRect&) const = default;
};

// The window's size at 96 DPI when it opens, and the smallest it can be made (at most that).
inline constexpr ScreenPoint kLevelWindowSize{960, 640};
inline constexpr ScreenPoint kLevelWindowSmallest{480, 240};

// Where the level window opens, as a window of width x height (frame and all) would like to:
// no larger than the work area of the monitor it opens on, centred on its owner's window, and
// moved into the work area where being centred would take it past an edge.
ScreenRect LevelWindowPlace(int width, int height, const ScreenRect& owner, const ScreenRect& work);

// The level window's controls, made as the forms' controls of their kinds and placed by
// ArrangeLevelWindow: a bar along the top, left to right the plane switch, "Zoom:" and its list,
// the size, and the two save buttons at the right edge; the picture under it. The twips give
// the width and height at 96 DPI; a width of 0 takes the room the others leave, a height of 0
// the bar's.
constexpr Control LevelControl(std::string_view name, ControlKind kind, std::string_view caption,
                               int width, int height, int tabIndex) {
    Control control;
    control.name = name;
    control.kind = kind;
    control.caption = caption;
    control.place = {0, 0, width, height};
    control.tabIndex = tabIndex;
    return control;
}
inline constexpr Control kLevelControls[] = {
    LevelControl("optForeground", ControlKind::Option, "Foreground", 1350, 0, 0),
    LevelControl("optBackground", ControlKind::Option, "Background", 1350, 0, kNoTab),
    LevelControl("optBoth", ControlKind::Option, "Both", 900, 0, kNoTab),
    LevelControl("lblZoom", ControlKind::Label, "Zoom:", 600, 255, kNoTab),
    LevelControl("cmbZoom", ControlKind::List, {}, 1200, 0, 1),
    LevelControl("lblSize", ControlKind::Label, {}, 0, 255, kNoTab),
    LevelControl("cmdSave", ControlKind::Button, "Save as PNG...", 1650, 0, 2),
    LevelControl("cmdSaveTiled", ControlKind::Button, "Save as Tiled map...", 1950, 0, 3),
    LevelControl("picLevel", ControlKind::PictureBox, {}, 0, 0, 4),
};
inline constexpr int kLevelControlCount = static_cast<int>(std::size(kLevelControls));

// Where each control of kLevelControls stands in a client area of width x height pixels, at
// `dpi` (96 where the toolkit scales by itself), in the same order. The list's rectangle is its
// field's; a control lower than the bar stands in its middle.
std::array<ScreenRect, kLevelControlCount> ArrangeLevelWindow(int width, int height, int dpi);

// What the level form needs of its window.
class LevelView {
public:
    virtual ~LevelView() = default;
    // The picture shown has changed (another plane or zoom): its size, the size text, the zoom
    // chosen, where it is scrolled to, and every pixel.
    virtual void PictureChanged() = 0;
    // The view moved by (dx, dy) pixels over the shown picture: what stays in view moves the
    // other way, and the scroll bars follow.
    virtual void Scrolled(int dx, int dy) = 0;
};

class LevelForm {
public:
    // Draws from the tables as they stand at each call; the window is modal, so they are those of
    // the load the layout came from. Shows the foreground first, or the background when the
    // foreground is empty.
    LevelForm(const levelart::LevelArt& art, LevelSource source, LevelView& view);

    // What the controls do, by their names in kLevelControls.
    std::vector<Command> Commands();

    LevelPlane plane() const { return plane_; }
    void SetPlane(LevelPlane plane);
    // An index into kZoomSteps; 100% at first. A new zoom keeps the picture's pixel at the
    // middle of the view there, as far as the picture's edges let it.
    int zoom() const { return zoom_; }
    void SetZoom(int step);
    // Ctrl and the wheel: steps in (+) or out (-).
    void Zoom(int steps);

    const levelart::LayoutPlane& Layout(LevelPlane plane) const;
    // The plane's picture at 1:1 (0 x 0 for a plane whose every cell is 0), and at the zoom.
    int PictureWidth() const;
    int PictureHeight() const;
    int ShownWidth() const;
    int ShownHeight() const;
    // "128 x 16 tiles of 128x128, 16384 x 2048 pixels", or that the plane is empty.
    std::string Description() const;

    // The view: the inside of the control that shows the picture, whose size the window gives
    // whenever it changes, scrolled over the shown picture to a place that keeps the view on it
    // (0 on a side where the whole picture fits).
    void SetViewSize(int width, int height);
    ScreenPoint scroll() const { return scroll_; }
    // The largest place on each side: the shown picture less the view, at least 0.
    ScreenPoint ScrollLimit() const;
    void ScrollTo(int x, int y);
    // The steps of a scroll bar and of the keys, on one side: a line (an arrow, 32 pixels), a
    // page (the view's size), to the start or the end; and a thumb moved to a place.
    enum class Side { Across, Down };
    enum class Step { LineBack, LineOn, PageBack, PageOn, Start, End };
    static constexpr int kScrollLine = 32;
    void Scroll(Side side, Step step);
    void ScrollTo(Side side, int place);
    // The wheel without Ctrl, in 120ths of a notch: three lines a notch, a positive turn towards
    // the start (up; to the left across, for Shift and the wheel, or a wheel that turns sideways).
    void Wheel(int delta, Side side = Side::Down);
    // The picture dragged: it follows the pointer from where the button went down.
    void StartDrag(ScreenPoint at);
    void DragTo(ScreenPoint at);
    // The part of the shown picture under a rectangle of the view; empty where none is.
    ScreenRect PictureUnder(const ScreenRect& area) const;

    // The pixels of a rectangle of the picture as shown (at the zoom, left and top not negative),
    // one byte each, rows top first and `stride` bytes apart: palette line x 16 + colour, the
    // colour numbers of the PNG file. Places past the picture's edge are 0. Nothing is drawn
    // into an `out` too small for the rectangle.
    void Render(int left, int top, int width, int height, std::span<std::uint8_t> out,
                std::ptrdiff_t stride);
    // The 64 colours those numbers stand for (color::ToRgb32), from the palette as it stands.
    std::array<std::uint32_t, 64> Colors() const;
    // The colours of the numbers Render gives for the plane shown: those 64, and for Both with
    // water the 64 underwater colours after them.
    std::vector<std::uint32_t> ShownColors() const;

    // "Save as PNG...": the shown plane's whole picture at 1:1, written as ripper-cli's level
    // command writes it, whatever the name's extension. A cancelled dialog writes nothing; an
    // empty plane has no picture to save (an information box says so).
    void cmdSave_Click();
    // "Save as Tiled map...": both planes as a Tiled map (TMX), with its tileset (TSX) and the
    // tileset's image (an indexed PNG) beside it, as ripper-cli level --format tmx writes them;
    // the type chosen in the dialog says whether the map's tiles are the large tiles or the
    // 16x16 tiles. A cancelled dialog writes nothing.
    void cmdSaveTiled_Click();

private:
    void Changed();
    // Both: the composed picture, made when first shown.
    const tiles::ComposedPicture& Composed();

    const levelart::LevelArt& art_;
    LevelSource source_;
    LevelView& view_;
    LevelPlane plane_ = LevelPlane::Foreground;
    int zoom_ = kZoomOneToOne;
    ScreenPoint viewSize_;
    ScreenPoint scroll_;
    ScreenPoint dragFrom_;
    ScreenPoint dragScroll_;
    tiles::ArtWriter writer_;  // PNG: its tiles draw both the file and the window's pixels
    std::unique_ptr<tiles::ComposedPicture> composed_;
};

}  // namespace ripper::forms
