#include "forms/sheet_export.h"

#include "platform/dialogs.h"
#include "platform/files.h"

namespace ripper::forms {

DumpResult SheetExport::Dump(const std::string& title, tiles::SheetFile file) {
    const std::vector<platform::FileFilter> filters = {{"Windows Bitmap", "*.bmp"},
                                                       {"PNG image", "*.png"}};
    constexpr std::size_t kPngFilter = 1;
    const platform::SaveChoice choice =
        platform::CurrentDialogs().SaveFileAs({platform::ProgramFolder(), title, filters});
    const std::string& path = choice.path;
    if (path.empty()) return DumpResult::Cancelled;
    // The name stays as typed: without an extension, the filter chosen gives the format.
    const bool png = platform::FilterOfName(path, filters, choice.filter) == kPngFilter;
    tiles::ArtWriter& writer = png ? png_ : bmp_;
    const Result<void> written = writer.Save(tiles::SheetPicture(writer.tiles(), file), path);
    if (written) return DumpResult::Written;
    platform::ReportError(written.error(), " The sheet was not saved.");
    return DumpResult::Failed;
}

DumpResult SheetExport::DumpSplit(tiles::SheetFile first, tiles::SheetFile second) {
    platform::CurrentDialogs().MessageBox(
        "Since the size of the data is horribilly huge, this will be split in two parts",
        "Information", platform::Icon::Information, platform::Buttons::Ok);
    const DumpResult written = Dump("Select Bitmap file to Save To (File #1)", first);
    if (written != DumpResult::Written) return written;
    return Dump("Select Bitmap file to Save To (File #2)", second);
}

DumpResult SheetExport::DumpTiles16x16() {
    return Dump("Select Bitmap file to Save To", tiles::SheetFile::Tiles16x16);
}

DumpResult SheetExport::DumpTiles128x128() {
    return DumpSplit(tiles::SheetFile::Tiles128x128First, tiles::SheetFile::Tiles128x128Second);
}

DumpResult SheetExport::DumpTiles256x256() {
    return DumpSplit(tiles::SheetFile::Tiles256x256First, tiles::SheetFile::Tiles256x256Second);
}

}  // namespace ripper::forms
