// Names saved without an extension: the chosen type's is added, and a file already there under
// the completed name is asked about.
#include "forms/save_names.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"

namespace ripper::forms {
namespace {

using platform::Answer;
using platform::FileFilter;

TEST(SaveNames, ANameWithoutAnExtensionGetsTheChosenTypes) {
    const std::vector<FileFilter> filters = {{"GIMP palette", "*.gpl"},
                                             {"Pictures", "*.png;*.bmp"},
                                             {"All", "*.*"},
                                             {"States", "*.gs?"}};
    const struct {
        const char* path;
        std::size_t chosen;
        const char* named;
    } cases[] = {
        {"dir/pal", 0, "dir/pal.gpl"},
        {"dir/pal", 1, "dir/pal.png"},          // the first pattern of several
        {"dir/pal", 9, "dir/pal.gpl"},          // a filter that is not there: the first
        {"dir.v2/pal", 0, "dir.v2/pal.gpl"},    // a dot in a folder's name is no extension
        {"dir.v2\\pal", 0, "dir.v2\\pal.gpl"},  // nor in Windows' folders
        {"dir/pal.txt", 0, "dir/pal.txt"},      // any extension stays as typed
        {"dir/pal.GPL", 1, "dir/pal.GPL"},
        {"dir/.pal", 0, "dir/.pal"},
        {"dir/pal", 2, "dir/pal"},  // no one extension to give
        {"dir/pal", 3, "dir/pal"},
        {"", 0, ""},  // cancelled
        {"dir/", 0, "dir/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOfChosenType(c.path, filters, c.chosen), c.named)
            << c.path << " " << c.chosen;
}

// The dialog asked about the name as typed; a file under the completed name is asked about
// before it is replaced, and No cancels.
TEST(SaveNames, AFileUnderTheCompletedNameIsAskedAbout) {
    testing::TempFolder folder;
    platform::ScriptedDialogs dialogs;
    const platform::ScopedDialogs scope(dialogs);
    const platform::FileDialogSetup setup{
        folder.path(), "Save the level picture", {{"PNG image", "*.png"}}};
    dialogs.files = {folder / "new"};
    EXPECT_EQ(AskSaveName(setup).path, folder / "new.png");
    EXPECT_EQ(dialogs.MessageBoxes().size(), 0u);

    folder.Write("old.png", std::vector<std::uint8_t>{1});
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        dialogs.shown.clear();
        dialogs.files = {folder / "old"};
        dialogs.answers = {answer};
        EXPECT_EQ(AskSaveName(setup).path, answer == Answer::Yes ? folder / "old.png" : "");
        const auto boxes = dialogs.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "old.png already exists.\r\nDo you want to replace it?");
        EXPECT_EQ(boxes[0].title, "Save the level picture");
        EXPECT_EQ(boxes[0].buttons, platform::Buttons::YesNo);
    }
    // A name as typed was asked about by the dialog itself.
    dialogs.shown.clear();
    dialogs.files = {folder / "old.png"};
    EXPECT_EQ(AskSaveName(setup).path, folder / "old.png");
    EXPECT_EQ(dialogs.MessageBoxes().size(), 0u);
}

}  // namespace
}  // namespace ripper::forms
