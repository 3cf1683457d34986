/*
 * Builds the three form tables as compile-time arrays of Control, made by small helpers that fill
 * in kind, caption, place and tab index, and hands them out by reference. StackingOrder sorts a
 * table's controls by tab index, then the untabbed ones, then frames by nesting depth. ControlName
 * and FindControl identify a control by its name together with its control-array index, where -1
 * means a control outside any array.
 */
#include "forms/form_table.h"

#include <algorithm>
#include <array>

#include "levelart/tables.h"

namespace ripper::forms {

namespace {

using K = ControlKind;

// Sets every field but index, max and isDefault, which keep Control's defaults of -1, 0 and false
// until a caller sets them.
constexpr Control Make(std::string_view name, ControlKind kind, std::string_view caption,
                       TwipsRect place, int tabIndex, std::string_view parent = {}) {
    Control control;
    control.name = name;
    control.kind = kind;
    control.caption = caption;
    control.place = place;
    control.tabIndex = tabIndex;
    control.parent = parent;
    return control;
}

constexpr Control Button(std::string_view name, std::string_view caption, TwipsRect place,
                         int tabIndex, std::string_view parent = {}) {
    return Make(name, K::Button, caption, place, tabIndex, parent);
}

// Takes no parent, so the default button can only sit on the form itself.
constexpr Control DefaultButton(std::string_view name, std::string_view caption, TwipsRect place,
                                int tabIndex) {
    Control control = Make(name, K::Button, caption, place, tabIndex);
    control.isDefault = true;
    return control;
}

// Scroll bars have no caption; max is their largest value, 1019 for VScroll2 and 255 for the other
// two.
constexpr Control ScrollBar(std::string_view name, TwipsRect place, int tabIndex, int max) {
    Control control = Make(name, K::ScrollBar, {}, place, tabIndex);
    control.max = max;
    return control;
}

constexpr Control Picture(std::string_view name, TwipsRect place, int tabIndex) {
    return Make(name, K::PictureBox, {}, place, tabIndex);
}

// Labels never take a tab stop.
constexpr Control Label(std::string_view name, std::string_view caption, TwipsRect place) {
    return Make(name, K::Label, caption, place, kNoTab);
}

constexpr int kMainCommands = 12;
// One swatch for each palette entry, so the array holds the twelve commands plus all the swatches.
constexpr int kSwatches = levelart::kPalleteLines * levelart::kColorsPerLine;

// The commands, then the palette: swatch n shows entry n % 16 of line n / 16.
constexpr std::array<Control, kMainCommands + kSwatches> MakeMainControls() {
    // The twelve commands fill the first kMainCommands slots with tab indices 0 to 11; the slots
    // after them are overwritten by the loop below.
    std::array<Control, kMainCommands + kSwatches> controls = {{
        Button("cmdLoad", "Load Save State", {6720, 4080, 1575, 255}, 0),
        ScrollBar("VScroll2", {1440, 2160, 255, 1935}, 1, 1019),
        Picture("Picture1", {120, 2160, 1335, 1935}, 2),
        Picture("Picture2", {1800, 2160, 1935, 1935}, 3),
        ScrollBar("VScroll3", {3720, 2160, 255, 1935}, 4, 255),
        Button("cmdSave16x16", "Dump 16x16 Tiles", {120, 4080, 1575, 255}, 5),
        Button("cmdSave128x128", "Dump 128x128 Tiles", {1800, 4080, 2175, 255}, 6),
        Button("Command1", "Set a color for the first column (on every row)",
               {120, 1680, 3855, 255}, 7),
        Button("cmdAbout", "About...", {5040, 4080, 1575, 255}, 8),
        Picture("Picture3", {4080, 120, 3855, 3615}, 9),
        ScrollBar("VScroll1", {7920, 120, 255, 3615}, 10, 255),
        Button("cmd256x256", "Dump 256x256 Tiles", {4080, 3720, 4215, 255}, 11),
    }};
    for (int n = 0; n < kSwatches; ++n) {
        const int line = n / levelart::kColorsPerLine, entry = n % levelart::kColorsPerLine;
        Control& swatch = controls[kMainCommands + n];
        swatch = Make("shpPallete", K::Shape, {}, {120 + 240 * entry, 240 + 360 * line, 255, 255},
                      kNoTab);
        swatch.index = n;
    }
    return controls;
}

constexpr auto kMainControls = MakeMainControls();

// Controls held by a frame follow it and name it as their parent, so their places are relative to
// the frame. The disc and ROM button and text box pairs have identical rectangles.
constexpr Control kLoadControls[] = {
    Make("frmSave", K::Frame, "Save State", {120, 120, 4215, 735}, 0),
    Make("txtFile", K::TextBox, {}, {240, 240, 3495, 285}, 1, "frmSave"),
    Button("cmdBrowse", "...", {3720, 240, 255, 255}, 2, "frmSave"),
    // The "Load as" frame shares the form's name.
    // Wide enough for the longest shipped kind's text, "Sonic 1 Two-Eight Save State".
    Make("frmLoad", K::Frame, "Load as", {120, 960, 2805, 735}, 3),
    Make("cmbLoadAs", K::ComboBox, {}, {120, 240, 2565, 315}, 4, "frmLoad"),
    // The row at the foot that some kinds need, one of the two at a time in the same place.
    Button("cmdDisc", "Disc image...", {120, 1860, 1215, 315}, 5),
    Make("txtDisc", K::TextBox, {}, {1440, 1875, 5640, 285}, 6),
    Button("cmdRom", "ROM...", {120, 1860, 1215, 315}, 7),
    Make("txtRom", K::TextBox, {}, {1440, 1875, 5640, 285}, 8),
    Button("cmdLoad", "Load", {3030, 960, 1545, 375}, 9),
    Button("cmdCancel", "Cancel", {3030, 1320, 1545, 375}, 10),
    // The screen the chosen state was saved on, half size, beside its name.
    Picture("picScreen", {4680, 120, 2400, 1680}, kNoTab),
};

// Every label has no tab stop, so Command1 is the form's only tab stop, at 0.
constexpr Control kAboutControls[] = {
    Label("Label1", "Made by Kestova, following the level\nhacking guide written by Hexwarden",
          {120, 240, 3135, 495}),
    Label("Label2", "Special thanks to :", {120, 720, 3135, 255}),
    Label("Label3", "-Brannock (Support and help on data ripping)", {240, 960, 3495, 255}),
    Label("Label4", "-Quillfeather (C++ support)", {240, 1200, 2535, 255}),
    Label("Label5", "-Nibbler (Bit Shift explanation)", {240, 1440, 2535, 255}),
    Label("Label6", "-Patchwork (Vexbit DLL)", {240, 1680, 2535, 255}),
    Label("Label7", "-Pixelmoth (Bitmap routines)", {240, 1920, 2535, 255}),
    // The version of the build, in the room between the credits and the button.
    Label("lblVersion", "Version " RIPPER_VERSION, {120, 2205, 3135, 255}),
    DefaultButton("Command1", "Ok", {840, 2520, 2175, 375}, 0),
    Label("Label9", "Hexwarden Home Page:", {120, 3000, 2775, 255}),
    Label("Label8", "https://hexwarden.example.org/", {120, 3240, 3615, 255}),
};

const FormTable kMain{"frmMain", "Kestova Ripping Tool", 8325, 4425, std::nullopt, kMainControls};
// The load form's table height includes the foot row: 1920 + 375 = 2295 twips.
const FormTable kLoad{"frmLoad", "Load a Save State", 7200, 1920 + kLoadFieldRow, std::nullopt,
                      kLoadControls};
// Only the About form gives a screen place; the other two leave it empty.
const FormTable kAbout{"frmAbout", "About Kestova and this Tool", 3795,
                       3600,       ScreenPlace{2340, 1935},       kAboutControls};

}  // namespace

const FormTable& MainTable() { return kMain; }
const FormTable& LoadTable() { return kLoad; }
const FormTable& AboutTable() { return kAbout; }

std::vector<const Control*> StackingOrder(const FormTable& table) {
    // Counts frames by following parent names through FindControl, ending at a control with no
    // parent or at a parent name the table does not have.
    const auto depth = [&table](const Control* c) {
        int frames = 0;
        for (; c != nullptr && !c->parent.empty(); c = FindControl(table, c->parent)) ++frames;
        return frames;
    };
    // Tab stops by their index, then the rest, then the frames, the innermost first.
    const auto rank = [&](const Control* c) {
        // Ranks compare as pairs. Group 0 holds the tab stops by index and group 1 all untabbed
        // controls as equals. Group 2 holds frames by negated depth, so a nested frame at {2, -1}
        // comes before its holder at {2, 0}.
        if (c->kind == ControlKind::Frame) return std::pair{2, -depth(c)};
        if (c->tabIndex == kNoTab) return std::pair{1, 0};
        return std::pair{0, c->tabIndex};
    };
    std::vector<const Control*> order;
    for (const Control& control : table.controls) order.push_back(&control);
    // stable_sort keeps table order among equal ranks, which is what orders the untabbed controls
    // and frames of equal depth.
    std::stable_sort(order.begin(), order.end(),
                     [&](const Control* a, const Control* b) { return rank(a) < rank(b); });
    return order;
}

std::string ControlName(const Control& control) {
    std::string name(control.name);
    // Only array elements get the suffix: element 5 of shpPallete becomes shpPallete(5).
    if (control.index >= 0) name.append("(").append(std::to_string(control.index)).append(")");
    return name;
}

// Name and index must both match, so a plain name never finds an array element and an element
// needs its index; the first match is returned.
const Control* FindControl(const FormTable& form, std::string_view name, int index) {
    for (const Control& control : form.controls)
        if (control.name == name && control.index == index) return &control;
    return nullptr;
}

}  // namespace ripper::forms
