// The three forms' controls as data - name, kind, caption, place in twips, tab order, frame -
// from which every window builds its widgets and against which its tests check them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ripper::forms {

// Places are in twips, 15 to a pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) { return twips / kTwipsPerPixel; }

// Pixels at 96 DPI as pixels at `dpi`, rounded to the nearest, as the windows scale them.
constexpr int Scaled(int pixels, int dpi) { return (pixels * dpi + 48) / 96; }

// The captions were sized for an 8-point dialog font of about 5 pixels to the average character,
// drawn with whole-pixel advances. Liberation Sans (Debian's fonts-liberation2) at 8 points,
// fully hinted so that its advances are whole pixels too, keeps every caption within its
// control; the machine's usual sans-serif is wider and cut them, so the family is named rather
// than left to whatever the machine resolves.
struct FontFace {
    const char* family;
    int points;
};
inline constexpr FontFace kFormFont{"Liberation Sans", 8};
// On Windows the same size of Arial, whose advances Liberation Sans was made to share (Wine
// draws Arial with it): the Windows dialog fonts are wider and cut "-Brannock (Support and help
// on data ripping)".
inline constexpr FontFace kWindowsFormFont{"Arial", 8};
// What Wine draws that family with, which the Windows window's test accepts in its place.
inline constexpr const char* kWindowsFormFontUnderWine = "Liberation Sans";

enum class ControlKind {
    Frame,       // a captioned frame that holds other controls
    Button,      // a push button
    TextBox,     // one line of editable text
    ComboBox,    // a drop-down list whose text can also be typed, and is used as typed
    Label,       // text that takes no focus
    ScrollBar,   // vertical, 0 to max, moved by 1 for an arrow or a page click
    PictureBox,  // shows what is drawn onto its surface
    Shape,       // a filled square with a one-pixel black border
    Option,      // one of a group of choices, the first of which the Tab key visits
    List,        // a drop-down list to choose from, whose text cannot be typed
};

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A control that the Tab key never visits.
inline constexpr int kNoTab = -1;

struct Control {
    std::string_view name;
    int index = -1;  // place in a control array, -1 for a control of its own
    ControlKind kind = ControlKind::Label;
    std::string_view caption;  // a button's, label's or frame's text
    TwipsRect place;           // within the parent: the form, or the frame named below
    int tabIndex = kNoTab;     // visiting order of the Tab key, from 0
    std::string_view parent;   // the frame holding the control; empty for the form
    int max = 0;               // a scroll bar's largest value
    bool isDefault = false;    // the button that Enter presses; no other button does
};

struct ScreenPlace {
    int left = 0;
    int top = 0;
};

struct FormTable {
    std::string_view name;
    std::string_view caption;  // the title bar
    int width = 0;             // the inside of the form, twips
    int height = 0;
    std::optional<ScreenPlace> place;  // where the form stands on the screen, when it says
    // Frames before what they hold; which control lies over which is StackingOrder's.
    std::span<const Control> controls;
};

const FormTable& MainTable();
const FormTable& LoadTable();
// The room the row of the disc image or the ROM takes at the foot of the load dialog, in twips:
// the dialog is that much shorter than its table while neither is shown.
inline constexpr int kLoadFieldRow = 375;
const FormTable& AboutTable();

// The controls from the top of the stack to the bottom: which one every window shows where two
// overlap. First the controls the Tab key visits, in its order, an earlier over a later (where
// they share an edge: the 256x256 preview over the top row of "Dump 256x256 Tiles", whose last
// 15 rows the preview's box is too short to show anyway); then the others but the frames, in
// table order; then the frames, a frame under every control, so that what it holds is seen, and
// one held by another over its holder. Where Win32 walks the Tab key down the stack, this order
// keeps the table's tab order.
std::vector<const Control*> StackingOrder(const FormTable& table);

// "cmdLoad", or "shpPallete(5)" for an element of a control array.
std::string ControlName(const Control& control);

// The control of that name (and index, in an array); nullptr when the form has none.
const Control* FindControl(const FormTable& form, std::string_view name, int index = -1);

}  // namespace ripper::forms
