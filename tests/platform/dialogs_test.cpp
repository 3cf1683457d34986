#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scripted_dialogs.h"

namespace ripper::platform {
namespace {

TEST(ScopedDialogs, InstallsAndRestores) {
    ScriptedDialogs outer, inner;
    ScopedDialogs a(outer);
    {
        ScopedDialogs b(inner);
        ReportError({"f", "w."}, " Kept.");
    }
    ReportError({"", "v."});
    ASSERT_EQ(inner.shown.size(), 1u);
    EXPECT_EQ(inner.shown[0].text, "f\r\n\r\nw. Kept.");
    EXPECT_EQ(inner.shown[0].title, "Error!");
    EXPECT_EQ(inner.shown[0].icon, Icon::Error);
    ASSERT_EQ(outer.shown.size(), 1u);
    EXPECT_EQ(outer.shown[0].text, "v.");
}

TEST(FilterText, JoinsPairs) {
    EXPECT_EQ(FilterText({{"Gens Savestate", "*.gs?"}}), "Gens Savestate|*.gs?");
    EXPECT_EQ(FilterText({{"A", "*.a"}, {"B", "*.b"}}), "A|*.a|B|*.b");
}

// A name's extension decides, in any case, the first filter standing for names it matches none
// of; a name without one takes the filter chosen.
TEST(FilterOfName, TheExtensionOrElseTheChosenFilter) {
    const std::vector<FileFilter> filters = {
        {"Windows Bitmap", "*.bmp"}, {"PNG image", "*.png"}, {"Pictures", "*.gif;*.tga"}};
    struct Case {
        const char* name;
        std::size_t chosen;
        std::size_t filter;
    } const cases[] = {
        {"a.png", 0, 1},
        {"/x/b.PNG", 0, 1},
        {"c.pNg", 2, 1},
        {".png", 0, 1},
        {"d.bmp", 1, 0},
        {"f.png.bmp", 1, 0},
        {"g.pngx", 1, 0},
        {"h.txt", 2, 0},
        {"k.TGA", 0, 2},
        {"m.gif", 1, 2},
        {"e", 0, 0},
        {"e", 1, 1},
        {"e", 2, 2},
        {"e", 7, 0},
        {"h png", 1, 1},
        {"png", 1, 1},
        {"/dir.png/i", 0, 0},
        {"/dir.bmp/i", 1, 1},
        {"C:\\d.png\\i", 1, 1},
        {"", 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterOfName(c.name, filters, c.chosen), c.filter)
            << c.name << " with filter " << c.chosen;
}

// The scripted backend answers a save dialog with the next file and the next filter, the first
// filter once none is queued; a cancelled dialog takes no filter, and SaveFile takes one too.
TEST(ScriptedDialogs, SaveDialogsTakeTheirFilters) {
    ScriptedDialogs dialogs;
    dialogs.files = {"a", "", "b", "c"};
    dialogs.filters = {1, 2};
    const FileDialogSetup setup{"/f", "T", {{"A", "*.a"}, {"B", "*.b"}, {"C", "*.c"}}};
    const SaveChoice first = dialogs.SaveFileAs(setup);
    EXPECT_EQ(first.path, "a");
    EXPECT_EQ(first.filter, 1u);
    EXPECT_TRUE(dialogs.SaveFileAs(setup).path.empty());
    EXPECT_EQ(dialogs.SaveFile(setup), "b");
    const SaveChoice last = dialogs.SaveFileAs(setup);
    EXPECT_EQ(last.path, "c");
    EXPECT_EQ(last.filter, 0u);
    EXPECT_EQ(dialogs.shown.size(), 4u);
}

}  // namespace
}  // namespace ripper::platform
