/*
 * Runs the dump commands. Each first checks its table with SaidEmpty; then Dump asks for a file
 * name and writes one sheet with the BMP or PNG writer that the name and filter select. The two
 * large sizes go through DumpSplit, which writes two sheets in turn and stops at the first that is
 * not written, so a cancelled second dialog leaves the first file in place.
 */
#include "forms/sheet_export.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/files.h"

namespace ripper::forms {

namespace {

// All_of over no elements is true, so an empty table counts as holding nothing too. A tile counts
// as nothing when it equals a value-initialised one.
template <typename Table>
bool HoldsNothing(const Table& table) {
    return std::all_of(table.begin(), table.end(),
                       [](const auto& tile) { return tile == typename Table::value_type{}; });
}

}  // namespace

bool SheetExport::SaidEmpty(int side) const {
    // Any side other than 16 or 128 checks the 256x256 table.
    const bool empty = side == 16    ? HoldsNothing(art_.Tiles16x16)
                       : side == 128 ? HoldsNothing(art_.Tiles128x128)
                                     : HoldsNothing(art_.Tiles256x256);
    if (!empty) return false;
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    platform::CurrentDialogs().MessageBox(
        "The " + size + " tile table is empty: there is no sheet to save.", "Information",
        platform::Icon::Information, platform::Buttons::Ok);
    return true;
}

DumpResult SheetExport::Dump(const std::string& title, tiles::SheetFile file) {
    const std::vector<platform::FileFilter> filters = {{"Windows Bitmap", "*.bmp"},
                                                       {"PNG image", "*.png"}};
    // The index of the PNG entry in filters; FilterOfName's result is compared with it, so the two
    // must change together.
    constexpr std::size_t kPngFilter = 1;
    const platform::SaveChoice choice =
        platform::CurrentDialogs().SaveFileAs({platform::ProgramFolder(), title, filters});
    const std::string& path = choice.path;
    if (path.empty()) return DumpResult::Cancelled;
    // The name stays as typed: without an extension, the filter chosen gives the format.
    const bool png = platform::FilterOfName(path, filters, choice.filter) == kPngFilter;
    // Each writer keeps the tiles it drew, so writer.tiles() belongs to the format chosen.
    tiles::ArtWriter& writer = png ? png_ : bmp_;
    const Result<void> written = writer.Save(tiles::SheetPicture(writer.tiles(), file), path);
    if (written) return DumpResult::Written;
    // Returning Failed after the report makes DumpSplit skip the second file.
    platform::ReportError(written.error(), " The sheet was not saved.");
    return DumpResult::Failed;
}

DumpResult SheetExport::DumpSplit(tiles::SheetFile first, tiles::SheetFile second) {
    platform::CurrentDialogs().MessageBox(
        "Since the size of the data is horribilly huge, this will be split in two parts",
        "Information", platform::Icon::Information, platform::Buttons::Ok);
    const DumpResult written = Dump("Select Bitmap file to Save To (File #1)", first);
    // Cancelled or Failed on the first file returns at once, without asking for the second.
    if (written != DumpResult::Written) return written;
    return Dump("Select Bitmap file to Save To (File #2)", second);
}

DumpResult SheetExport::DumpTiles16x16() {
    if (SaidEmpty(16)) return DumpResult::Empty;
    return Dump("Select Bitmap file to Save To", tiles::SheetFile::Tiles16x16);
}

DumpResult SheetExport::DumpTiles128x128() {
    if (SaidEmpty(128)) return DumpResult::Empty;
    return DumpSplit(tiles::SheetFile::Tiles128x128First, tiles::SheetFile::Tiles128x128Second);
}

DumpResult SheetExport::DumpTiles256x256() {
    if (SaidEmpty(256)) return DumpResult::Empty;
    return DumpSplit(tiles::SheetFile::Tiles256x256First, tiles::SheetFile::Tiles256x256Second);
}

}  // namespace ripper::forms
