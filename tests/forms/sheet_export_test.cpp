// The window's dump commands: their dialogs, boxes and files.
#include "forms/sheet_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "raster/bitmap.h"
#include "sample_art.h"
#include "support/temp_folder.h"
#include "testing/reference_compositor.h"
#include "testing/scripted_dialogs.h"

namespace ripper::forms {
namespace {

using platform::ScriptedDialogs;
using tiles::ReferenceCompositor;
using Kind = ScriptedDialogs::Kind;

// The 24-bit pixel rows of a written sheet, top row first, `rows` of them from row `top`.
std::vector<std::uint8_t> SheetRows(const std::vector<std::uint8_t>& file, int width, int height,
                                    int top, int rows) {
    // SheetRows reads the 54-byte BMP headers as skipped and turns the file's bottom-up rows
    // around, so the output starts with sheet row `top`. For width 16, height 16368 and top 0, the
    // first row read starts at 54 + 16367 * 48.
    std::vector<std::uint8_t> out;
    // Three bytes per pixel with no row padding. That holds for the widths used here: 48, 384 and
    // 768 bytes are all multiples of 4.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = top; y < top + rows; ++y) {
        const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * stride;
        out.insert(out.end(), file.begin() + at, file.begin() + at + stride);
    }
    return out;
}

// One tile drawn on its own by the reference compositor, as rows of 24-bit pixels.
template <typename Draw>
std::vector<std::uint8_t> TileRows(int size, Draw draw) {
    // The bitmap's bits are taken last row first, the same way SheetRows reads the file, so the
    // two helpers' results compare byte for byte.
    raster::cBitMap bitmap;
    EXPECT_TRUE(bitmap.MakeNew(size, size, 24));
    draw(bitmap);
    std::vector<std::uint8_t> out;
    const std::size_t stride = static_cast<std::size_t>(size) * 3;
    for (int y = 0; y < size; ++y) {
        const std::size_t at = static_cast<std::size_t>(size - 1 - y) * stride;
        out.insert(out.end(), bitmap.Bits().begin() + at, bitmap.Bits().begin() + at + stride);
    }
    return out;
}

// Members are built in declaration order. `art` must come before `reference` and `sheets`, which
// both take *art, and `scope` must come after `dialogs`, which it routes every dialog through for
// the life of the test.
class SheetExportTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return folder / name; }

    testing::TempFolder folder;
    ScriptedDialogs dialogs;
    platform::ScopedDialogs scope{dialogs};
    std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    ReferenceCompositor reference{*art};
    SheetExport sheets{*art};
};

TEST_F(SheetExportTest, The16x16SheetHoldsTiles0To1022) {
    dialogs.files = {File("s16.bmp")};
    EXPECT_EQ(sheets.DumpTiles16x16(), DumpResult::Written);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, Kind::SaveFile);
    EXPECT_EQ(dialogs.shown[0].setup.title, "Select Bitmap file to Save To");
    EXPECT_EQ(dialogs.shown[0].setup.initialFolder, platform::ProgramFolder());
    EXPECT_EQ(platform::FilterText(dialogs.shown[0].setup.filters),
              "Windows Bitmap|*.bmp|PNG image|*.png");

    const auto file = testing::ReadWholeFile(File("s16.bmp"));
    // 1023 tiles of 16 rows make 16368 rows. 16 * 16368 * 3 bytes of pixels plus the 54-byte
    // header gives 785718.
    ASSERT_EQ(file.size(), 785718u);
    // These tiles cover the first, the last (1022), and both sides of the 255/256 boundary. Tile n
    // starts at sheet row 16 * n.
    for (int n : {0, 1, 255, 256, 700, 1022}) {
        EXPECT_EQ(
            SheetRows(file, 16, 16368, 16 * n, 16),
            TileRows(16, [&](raster::cBitMap& b) { reference.WriteTile16x16(b, n, 0, 0, 0); }))
            << "tile " << n;
    }
}

TEST_F(SheetExportTest, The128x128SheetIsSplitAt127) {
    dialogs.files = {File("a.bmp"), File("b.bmp")};
    EXPECT_EQ(sheets.DumpTiles128x128(), DumpResult::Written);
    // The information box comes before both save dialogs, so it is shown even when the first
    // dialog is later cancelled.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].kind, Kind::MessageBox);
    EXPECT_EQ(dialogs.shown[0].text,
              "Since the size of the data is horribilly huge, this will be split in two parts");
    EXPECT_EQ(dialogs.shown[0].title, "Information");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Information);
    EXPECT_EQ(dialogs.shown[1].setup.title, "Select Bitmap file to Save To (File #1)");
    EXPECT_EQ(dialogs.shown[2].setup.title, "Select Bitmap file to Save To (File #2)");

    const auto first = testing::ReadWholeFile(File("a.bmp"));
    const auto second = testing::ReadWholeFile(File("b.bmp"));
    // Each file holds 127 tiles: 127 * 128 = 16256 rows, and 128 * 16256 * 3 + 54 = 6242358 bytes.
    ASSERT_EQ(first.size(), 6242358u);
    ASSERT_EQ(second.size(), 6242358u);
    auto tile = [&](int n) {
        return TileRows(128, [&](raster::cBitMap& b) { reference.WriteTile128x128(b, n, 0, 0); });
    };
    EXPECT_EQ(SheetRows(first, 128, 16256, 0, 128), tile(0));
    EXPECT_EQ(SheetRows(first, 128, 16256, 126 * 128, 128), tile(126));
    // The second file starts at tile 127 and ends at 253, so the two files together hold tiles 0
    // to 253 with none repeated.
    EXPECT_EQ(SheetRows(second, 128, 16256, 0, 128), tile(127));
    EXPECT_EQ(SheetRows(second, 128, 16256, 126 * 128, 128), tile(253));
}

TEST_F(SheetExportTest, The256x256SheetShowsTile63InBothFiles) {
    dialogs.files = {File("a.bmp"), File("b.bmp")};
    EXPECT_EQ(sheets.DumpTiles256x256(), DumpResult::Written);
    const auto first = testing::ReadWholeFile(File("a.bmp"));
    const auto second = testing::ReadWholeFile(File("b.bmp"));
    // 64 tiles of 256 rows make 16384 rows, and 256 * 16384 * 3 + 54 = 12582966.
    ASSERT_EQ(first.size(), 12582966u);
    ASSERT_EQ(second.size(), 12582966u);
    auto tile = [&](int n) {
        return TileRows(256, [&](raster::cBitMap& b) { reference.WriteTile256x256(b, n, 0, 0); });
    };
    EXPECT_EQ(SheetRows(first, 256, 16384, 0, 256), tile(0));
    // Row 16128 is 63 * 256, the last tile of the first file. Unlike the 128x128 split, that same
    // tile 63 opens the second file, which then ends at 126.
    EXPECT_EQ(SheetRows(first, 256, 16384, 16128, 256), tile(63));
    EXPECT_EQ(SheetRows(second, 256, 16384, 0, 256), tile(63));
    EXPECT_EQ(SheetRows(second, 256, 16384, 16128, 256), tile(126));
}

// The file is written under the name as given: a PNG file for ".png" in any case, a BMP file for
// any other extension, and for a name without one the format of the filter chosen.
TEST_F(SheetExportTest, TheNameOrElseTheFilterChoosesTheFormat) {
    struct Case {
        const char* name;
        std::size_t filter;  // 0 "Windows Bitmap", 1 "PNG image"
        bool png;
    } const cases[] = {
        {"s2_256_2", 1, true}, {"s2_256_1", 0, false}, {"a.bmp", 1, false},
        {"b.PNG", 0, true},    {"c.txt", 1, false},    {"d.v2", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.files = {File(c.name)};
        // The scripted dialog reports this filter index as the chosen one. It only decides the
        // format when the name has no extension.
        dialogs.filters = {c.filter};
        ASSERT_EQ(sheets.DumpTiles16x16(), DumpResult::Written);
        const auto file = testing::ReadWholeFile(File(c.name));
        ASSERT_GT(file.size(), 8u);
        // A PNG file begins with its 8-byte signature and a BMP file with "BM". Only the bytes a
        // format needs are compared.
        const std::string magic(file.begin(), file.begin() + (c.png ? 8 : 2));
        EXPECT_EQ(magic, c.png ? "\x89PNG\r\n\x1a\n" : "BM");
    }
    // The folder holds exactly the names as typed: a name without an extension is written as it
    // is, with no extension added.
    std::vector<std::string> names;
    for (const Case& c : cases) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(testing::FolderEntries(folder.path()), names);
}

// A table that holds nothing, before any load or emptied by a load of a kind that does not fill
// it, is said to be empty; no dialog is shown and nothing is written.
TEST_F(SheetExportTest, AnEmptyTableIsSaidToBeEmptyAndNothingIsWritten) {
    // A default-made LevelArt has every table empty.
    const auto nothing = std::make_unique<levelart::LevelArt>();
    auto sonic2 = samples::MakeSampleArt();
    // After a Sonic 2 load, the 256x256 table is emptied but the 128x128 one still holds tiles, as
    // the dump at the end of the test shows.
    levelart::EmptyTablesNotFilledBy(levelart::LoadAs::Sonic2, *sonic2);
    const struct {
        const levelart::LevelArt* art;
        DumpResult (SheetExport::*dump)();
        const char* size;
    } cases[] = {{nothing.get(), &SheetExport::DumpTiles16x16, "16x16"},
                 {nothing.get(), &SheetExport::DumpTiles128x128, "128x128"},
                 {nothing.get(), &SheetExport::DumpTiles256x256, "256x256"},
                 {sonic2.get(), &SheetExport::DumpTiles256x256, "256x256"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        dialogs.shown.clear();
        // Files are queued so that a save dialog would succeed if one were shown. The folder check
        // below proves none was used.
        dialogs.files = {File("a.bmp"), File("b.bmp")};
        SheetExport sheets(*c.art);
        // Calls the dump under test through a pointer to member on a fresh SheetExport over this
        // case's art.
        EXPECT_EQ((sheets.*c.dump)(), DumpResult::Empty);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, Kind::MessageBox);
        EXPECT_EQ(dialogs.shown[0].text, std::string("The ") + c.size +
                                             " tile table is empty: there is no sheet to save.");
        EXPECT_EQ(dialogs.shown[0].title, "Information");
        EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Information);
        EXPECT_TRUE(testing::FolderEntries(folder.path()).empty());
    }
    // The table the kind fills is still dumped.
    dialogs.files = {File("a.bmp"), File("b.bmp")};
    EXPECT_EQ(SheetExport(*sonic2).DumpTiles128x128(), DumpResult::Written);
}

// No files are queued, so the scripted dialogs answer the first save dialog as cancelled.
TEST_F(SheetExportTest, CancelledDialogs) {
    // The first dialog of a two-file command: nothing written, the information box was shown.
    EXPECT_EQ(sheets.DumpTiles256x256(), DumpResult::Cancelled);
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_TRUE(testing::FolderEntries(folder.path()).empty());
    // The second: the first file stays complete.
    dialogs.files = {File("a.bmp")};
    EXPECT_EQ(sheets.DumpTiles128x128(), DumpResult::Cancelled);
    EXPECT_EQ(testing::FolderEntries(folder.path()), std::vector<std::string>{"a.bmp"});
    // The first file is already written in full before the second dialog is shown.
    EXPECT_EQ(testing::ReadWholeFile(File("a.bmp")).size(), 6242358u);
    // With no files left, even the single-dialog command reports Cancelled.
    EXPECT_EQ(sheets.DumpTiles16x16(), DumpResult::Cancelled);
}

TEST_F(SheetExportTest, AFailedSaveStopsTheCommand) {
    // Saving into a folder that does not exist fails.
    dialogs.files = {File("missing-folder/a.bmp"), File("b.bmp")};
    EXPECT_EQ(sheets.DumpTiles128x128(), DumpResult::Failed);
    const auto boxes = dialogs.MessageBoxes();
    // The first box is the split notice and the second is the error. Its text must begin with the
    // failed path, which rfind(…, 0) == 0 checks.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, "Error!");
    EXPECT_EQ(boxes[1].text.rfind(File("missing-folder/a.bmp"), 0), 0u);
    // b.bmp is still queued, which shows the second save dialog was never shown.
    EXPECT_EQ(dialogs.files.size(), 1u);  // no second dialog
    // Nothing is written, not even the missing folder.
    EXPECT_TRUE(testing::FolderEntries(folder.path()).empty());
}

}  // namespace
}  // namespace ripper::forms
