// The forms' control tables: the places, captions and tab order of the forms as they were drawn,
// and the rules every window relies on when it builds from them.
#include "forms/form_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace ripper::forms {
namespace {

using K = ControlKind;

struct Expected {
    const char* name;
    K kind;
    const char* caption;
    TwipsRect place;
    int tabIndex;
    const char* parent = "";
    int max = 0;
};

void ExpectControls(const FormTable& form, const std::vector<Expected>& expected) {
    ASSERT_GE(form.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Control& c = form.controls[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.name, e.name);
        EXPECT_EQ(c.index, -1);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(c.caption, e.caption);
        EXPECT_EQ(c.place.left, e.place.left);
        EXPECT_EQ(c.place.top, e.place.top);
        EXPECT_EQ(c.place.width, e.place.width);
        EXPECT_EQ(c.place.height, e.place.height);
        EXPECT_EQ(c.tabIndex, e.tabIndex);
        EXPECT_EQ(c.parent, e.parent);
        EXPECT_EQ(c.max, e.max);
    }
}

// "-Name (contribution)": a hyphen, a name that starts with neither a space nor a parenthesis,
// a space, and a contribution in parentheses that ends the line.
bool IsCredit(std::string_view line) {
    const std::size_t open = line.find('(');
    if (line.size() < 2 || line[0] != '-' || line[1] == ' ' || line[1] == '(') return false;
    if (open == std::string_view::npos || open < 3 || line[open - 1] != ' ') return false;
    const std::string_view inside = line.substr(open + 1);
    return inside.size() >= 2 && inside.back() == ')' && inside.find(')') == inside.size() - 1;
}

TEST(FormTable, CreditLinePattern) {
    for (const char* line : {"-Nibbler (Bit Shift explanation)", "-A B (c)"})
        EXPECT_TRUE(IsCredit(line)) << line;
    for (const char* line :
         {"Nibbler (Bit Shift explanation)", "- Nibbler (x)", "-(x)", "-Nibbler(x)", "-Nibbler ()",
          "-Nibbler (x) more", "-Nibbler (x))", "-Nibbler"})
        EXPECT_FALSE(IsCredit(line)) << line;
}

TEST(FormTable, MainForm) {
    const FormTable& form = MainTable();
    EXPECT_EQ(form.name, "frmMain");
    EXPECT_EQ(form.caption, "Kestova Ripping Tool");
    EXPECT_EQ(form.width, 8325);
    EXPECT_EQ(form.height, 4425);
    EXPECT_FALSE(form.place.has_value());
    ExpectControls(form,
                   {{"cmdLoad", K::Button, "Load Save State", {6720, 4080, 1575, 255}, 0},
                    {"VScroll2", K::ScrollBar, "", {1440, 2160, 255, 1935}, 1, "", 1019},
                    {"Picture1", K::PictureBox, "", {120, 2160, 1335, 1935}, 2},
                    {"Picture2", K::PictureBox, "", {1800, 2160, 1935, 1935}, 3},
                    {"VScroll3", K::ScrollBar, "", {3720, 2160, 255, 1935}, 4, "", 255},
                    {"cmdSave16x16", K::Button, "Dump 16x16 Tiles", {120, 4080, 1575, 255}, 5},
                    {"cmdSave128x128", K::Button, "Dump 128x128 Tiles", {1800, 4080, 2175, 255}, 6},
                    {"Command1",
                     K::Button,
                     "Set a color for the first column (on every row)",
                     {120, 1680, 3855, 255},
                     7},
                    {"cmdAbout", K::Button, "About...", {5040, 4080, 1575, 255}, 8},
                    {"Picture3", K::PictureBox, "", {4080, 120, 3855, 3615}, 9},
                    {"VScroll1", K::ScrollBar, "", {7920, 120, 255, 3615}, 10, "", 255},
                    {"cmd256x256", K::Button, "Dump 256x256 Tiles", {4080, 3720, 4215, 255}, 11}});
    // Swatch n shows entry n % 16 of palette line n / 16: a row of 16 squares per line.
    ASSERT_EQ(form.controls.size(), 12u + 64u);
    for (int n = 0; n < 64; ++n) {
        const Control* swatch = FindControl(form, "shpPallete", n);
        ASSERT_NE(swatch, nullptr) << n;
        EXPECT_EQ(ControlName(*swatch), "shpPallete(" + std::to_string(n) + ")");
        EXPECT_EQ(swatch->kind, K::Shape);
        EXPECT_EQ(swatch->tabIndex, kNoTab);
        EXPECT_EQ(swatch->place.left, 120 + 240 * (n % 16)) << n;
        EXPECT_EQ(swatch->place.top, 240 + 360 * (n / 16)) << n;
        EXPECT_EQ(swatch->place.width, 255);
        EXPECT_EQ(swatch->place.height, 255);
    }
    EXPECT_EQ(FindControl(form, "shpPallete", 64), nullptr);
    EXPECT_EQ(FindControl(form, "shpPallete"), nullptr);
}

TEST(FormTable, LoadForm) {
    const FormTable& form = LoadTable();
    EXPECT_EQ(form.name, "frmLoad");
    EXPECT_EQ(form.caption, "Load a Save State");
    // Wider and taller than the dialog's first 4620 x 1785 by the screen preview at the right,
    // and taller by the row of the field some kinds need, which is shown only for them.
    EXPECT_EQ(form.width, 7200);
    EXPECT_EQ(form.height, 1920 + kLoadFieldRow);
    EXPECT_FALSE(form.place.has_value());
    ExpectControls(form, {{"frmSave", K::Frame, "Save State", {120, 120, 4215, 735}, 0},
                          {"txtFile", K::TextBox, "", {240, 240, 3495, 285}, 1, "frmSave"},
                          {"cmdBrowse", K::Button, "...", {3720, 240, 255, 255}, 2, "frmSave"},
                          // The "Load as" frame bears the form's own name.
                          {"frmLoad", K::Frame, "Load as", {120, 960, 2805, 735}, 3},
                          {"cmbLoadAs", K::ComboBox, "", {120, 240, 2565, 315}, 4, "frmLoad"},
                          // The field row: the disc image or the ROM, in the same place.
                          {"cmdDisc", K::Button, "Disc image...", {120, 1860, 1215, 315}, 5},
                          {"txtDisc", K::TextBox, "", {1440, 1875, 5640, 285}, 6},
                          {"cmdRom", K::Button, "ROM...", {120, 1860, 1215, 315}, 7},
                          {"txtRom", K::TextBox, "", {1440, 1875, 5640, 285}, 8},
                          {"cmdLoad", K::Button, "Load", {3030, 960, 1545, 375}, 9},
                          {"cmdCancel", K::Button, "Cancel", {3030, 1320, 1545, 375}, 10},
                          // The chosen state's screen, half size (160 x 112 pixels).
                          {"picScreen", K::PictureBox, "", {4680, 120, 2400, 1680}, kNoTab}});
    EXPECT_EQ(form.controls.size(), 12u);
    // The row lies below everything else, and the dialog without it still holds the rest.
    const int rowTop = FindControl(form, "cmdDisc")->place.top;
    for (const Control& c : form.controls) {
        if (!c.parent.empty()) continue;
        const bool row = c.name.ends_with("Disc") || c.name.ends_with("Rom");
        EXPECT_EQ(c.place.top >= rowTop, row) << c.name;
        if (!row) {
            EXPECT_LE(c.place.top + c.place.height, rowTop) << c.name;
            EXPECT_LE(c.place.top + c.place.height, form.height - kLoadFieldRow) << c.name;
        }
    }
    // Enter must not load or cancel by itself.
    for (const Control& c : form.controls) EXPECT_FALSE(c.isDefault) << c.name;
}

TEST(FormTable, AboutForm) {
    const FormTable& form = AboutTable();
    EXPECT_EQ(form.name, "frmAbout");
    EXPECT_EQ(form.caption, "About Kestova and this Tool");
    EXPECT_EQ(form.width, 3795);
    EXPECT_EQ(form.height, 3600);
    ASSERT_TRUE(form.place.has_value());
    EXPECT_EQ(form.place->left, 2340);
    EXPECT_EQ(form.place->top, 1935);
    const char* const made =
        "Made by Kestova, following the level\nhacking guide written by Hexwarden";
    ExpectControls(
        form,
        {{"Label1", K::Label, made, {120, 240, 3135, 495}, kNoTab},
         {"Label2", K::Label, "Special thanks to :", {120, 720, 3135, 255}, kNoTab},
         {"Label3",
          K::Label,
          "-Brannock (Support and help on data ripping)",
          {240, 960, 3495, 255},
          kNoTab},
         {"Label4", K::Label, "-Quillfeather (C++ support)", {240, 1200, 2535, 255}, kNoTab},
         {"Label5", K::Label, "-Nibbler (Bit Shift explanation)", {240, 1440, 2535, 255}, kNoTab},
         {"Label6", K::Label, "-Patchwork (Vexbit DLL)", {240, 1680, 2535, 255}, kNoTab},
         {"Label7", K::Label, "-Pixelmoth (Bitmap routines)", {240, 1920, 2535, 255}, kNoTab},
         {"lblVersion", K::Label, "Version " RIPPER_VERSION, {120, 2205, 3135, 255}, kNoTab},
         {"Command1", K::Button, "Ok", {840, 2520, 2175, 375}, 0},
         {"Label9", K::Label, "Hexwarden Home Page:", {120, 3000, 2775, 255}, kNoTab},
         {"Label8", K::Label, "https://hexwarden.example.org/", {120, 3240, 3615, 255}, kNoTab}});
    EXPECT_EQ(form.controls.size(), 11u);
    EXPECT_TRUE(FindControl(form, "Command1")->isDefault);
}

// The credits hang together: every thanks line reads "-Name (contribution)", Label9 names the
// guide's author whom Label1 credits, and Label8 is that author's page.
TEST(FormTable, AboutCredits) {
    const FormTable& form = AboutTable();
    auto caption = [&](const char* name) { return std::string(FindControl(form, name)->caption); };
    for (const char* line : {"Label3", "Label4", "Label5", "Label6", "Label7"})
        EXPECT_TRUE(IsCredit(caption(line))) << caption(line);
    const std::string home = " Home Page:";
    const std::string page = caption("Label9");
    ASSERT_GT(page.size(), home.size());
    ASSERT_EQ(page.substr(page.size() - home.size()), home);
    std::string author = page.substr(0, page.size() - home.size());
    const std::string by = "guide written by " + author;
    const std::string made = caption("Label1");
    EXPECT_NE(made.find("Kestova"), std::string::npos);
    EXPECT_EQ(made.substr(made.size() - by.size()), by);
    EXPECT_EQ(std::count(made.begin(), made.end(), '\n'), 1);
    std::transform(author.begin(), author.end(), author.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(caption("Label8"), "https://" + author + ".example.org/");
}

// What a window building from a table takes for granted: one control to a name, tab indexes
// 0, 1, 2... without gaps, frames made before what they hold, and every control inside its
// parent. At most one default button.
TEST(FormTable, EveryTableCanBeBuiltAsItIs) {
    for (const FormTable* form : {&MainTable(), &LoadTable(), &AboutTable()}) {
        SCOPED_TRACE(std::string(form->name));
        std::set<std::string> names;
        std::vector<int> tabs;
        std::vector<const Control*> frames;
        int defaults = 0;
        for (const Control& c : form->controls) {
            SCOPED_TRACE(ControlName(c));
            EXPECT_TRUE(names.insert(ControlName(c)).second);
            if (c.tabIndex != kNoTab) tabs.push_back(c.tabIndex);
            defaults += c.isDefault;
            EXPECT_TRUE(c.isDefault == false || c.kind == K::Button);
            TwipsRect room{0, 0, form->width, form->height};
            if (!c.parent.empty()) {
                auto frame = std::find_if(frames.begin(), frames.end(),
                                          [&](const Control* f) { return f->name == c.parent; });
                ASSERT_NE(frame, frames.end()) << "no frame " << c.parent << " before it";
                room = {0, 0, (*frame)->place.width, (*frame)->place.height};
            }
            EXPECT_GE(c.place.left, 0);
            EXPECT_GE(c.place.top, 0);
            EXPECT_GT(c.place.width, 0);
            EXPECT_GT(c.place.height, 0);
            EXPECT_LE(c.place.left + c.place.width, room.width);
            EXPECT_LE(c.place.top + c.place.height, room.height);
            if (c.kind == K::Frame) frames.push_back(&c);
            EXPECT_EQ(c.max > 0, c.kind == K::ScrollBar);
        }
        std::sort(tabs.begin(), tabs.end());
        for (std::size_t i = 0; i < tabs.size(); ++i) EXPECT_EQ(tabs[i], static_cast<int>(i));
        EXPECT_LE(defaults, 1);
    }
}

// A control's place in pixels of the form: frames hold controls at their own place.
struct PixelRect {
    int left, top, right, bottom;
};
PixelRect InForm(const FormTable& form, const Control& c) {
    PixelRect r{Px(c.place.left), Px(c.place.top), 0, 0};
    for (const Control* frame = FindControl(form, c.parent); frame != nullptr;
         frame = FindControl(form, frame->parent)) {
        r.left += Px(frame->place.left);
        r.top += Px(frame->place.top);
    }
    r.right = r.left + Px(c.place.width);
    r.bottom = r.top + Px(c.place.height);
    return r;
}

bool Holds(const FormTable& form, const Control& frame, const Control& c) {
    for (const Control* p = FindControl(form, c.parent); p != nullptr;
         p = FindControl(form, p->parent))
        if (p == &frame) return true;
    return false;
}

// Every control can be seen: where two overlap, they share an edge one pixel thick at most,
// unless one is a frame and holds the other.
TEST(FormTable, NoControlHidesAnother) {
    for (const FormTable* form : {&MainTable(), &LoadTable(), &AboutTable()}) {
        for (const Control& a : form->controls)
            for (const Control& b : form->controls) {
                if (&a >= &b || Holds(*form, a, b) || Holds(*form, b, a)) continue;
                // The load dialog shows one field's row at a time, in the same place.
                if (form == &LoadTable() && a.name.substr(3) == "Disc" &&
                    b.name.substr(3) == "Rom")
                    continue;
                const PixelRect ra = InForm(*form, a), rb = InForm(*form, b);
                const int width = std::min(ra.right, rb.right) - std::max(ra.left, rb.left);
                const int height = std::min(ra.bottom, rb.bottom) - std::max(ra.top, rb.top);
                if (width > 0 && height > 0) {
                    EXPECT_EQ(std::min(width, height), 1)
                        << form->name << ": " << ControlName(a) << " and " << ControlName(b);
                }
            }
    }
}

std::vector<std::string> Names(const std::vector<const Control*>& controls) {
    std::vector<std::string> names;
    for (const Control* c : controls) names.push_back(ControlName(*c));
    return names;
}

// Every control once; the frames at the bottom, an inner frame over its holder, so that what a
// frame holds is over it; the controls the Tab key visits in its order above the others.
TEST(FormTable, StackingOrder) {
    EXPECT_EQ(Names(StackingOrder(LoadTable())),
              (std::vector<std::string>{"txtFile", "cmdBrowse", "cmbLoadAs", "cmdDisc", "txtDisc",
                                        "cmdRom", "txtRom", "cmdLoad", "cmdCancel", "picScreen",
                                        "frmSave", "frmLoad"}));
    const std::vector<std::string> main = Names(StackingOrder(MainTable()));
    ASSERT_EQ(main.size(), MainTable().controls.size());
    EXPECT_EQ(std::vector<std::string>(main.begin(), main.begin() + 12),
              (std::vector<std::string>{"cmdLoad", "VScroll2", "Picture1", "Picture2", "VScroll3",
                                        "cmdSave16x16", "cmdSave128x128", "Command1", "cmdAbout",
                                        "Picture3", "VScroll1", "cmd256x256"}));
    for (int n = 0; n < 64; ++n) EXPECT_EQ(main[12 + n], "shpPallete(" + std::to_string(n) + ")");
    const std::vector<std::string> about = Names(StackingOrder(AboutTable()));
    EXPECT_EQ(about.front(), "Command1");
    EXPECT_EQ(about.size(), AboutTable().controls.size());

    // A frame held by a frame, and a control in each.
    const Control nested[] = {
        {"outer", -1, K::Frame, "Outer", {0, 0, 3000, 3000}, 0, ""},
        {"inner", -1, K::Frame, "Inner", {150, 150, 1500, 1500}, 1, "outer"},
        {"deep", -1, K::Button, "Deep", {150, 150, 600, 300}, 2, "inner"},
        {"label", -1, K::Label, "Label", {150, 2000, 600, 300}, kNoTab, "outer"},
        {"shallow", -1, K::Button, "Shallow", {2000, 150, 600, 300}, 3, "outer"},
    };
    const FormTable form{"frmTest", "Test", 3000, 3000, std::nullopt, nested};
    EXPECT_EQ(Names(StackingOrder(form)),
              (std::vector<std::string>{"deep", "shallow", "label", "inner", "outer"}));
}

}  // namespace
}  // namespace ripper::forms
