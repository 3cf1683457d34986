#include "tiles/sheet_export.h"

#include <new>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "raster/bmp_file.h"

namespace ripper::tiles {

SheetLayout LayoutOf(SheetFile file) {
    switch (file) {
        case SheetFile::Tiles16x16:
            return {16, 16368, 0, 1023, 16};
        case SheetFile::Tiles128x128First:
            return {128, 16256, 0, 127, 128};
        case SheetFile::Tiles128x128Second:
            return {128, 16256, 127, 255, 128};
        case SheetFile::Tiles256x256First:
            return {256, 16384, 0, 63, 256};
        case SheetFile::Tiles256x256Second:
            return {256, 16384, 63, 127, 256};
    }
    return {};
}

void DrawSheet(const Compositor& compositor, SheetFile file, raster::cBitMap& bitmap) {
    const SheetLayout sheet = LayoutOf(file);
    const Compositor::CacheScope cache(compositor);
    for (int n = sheet.first; n <= sheet.last; ++n) {
        const auto tile = static_cast<std::int16_t>(n);
        const auto y = static_cast<std::int16_t>(sheet.tileHeight * (n - sheet.first));
        switch (sheet.tileHeight) {
            case 16:
                compositor.WriteTile16x16(bitmap, tile, 0, y, 0);
                break;
            case 128:
                compositor.WriteTile128x128(bitmap, tile, 0, y);
                break;
            default:
                compositor.WriteTile256x256(bitmap, tile, 0, y);
                break;
        }
    }
}

Result<void> WriteSheetFile(const levelart::LevelArt& art, SheetFile file,
                            const std::string& path) {
    const SheetLayout sheet = LayoutOf(file);
    raster::cBitMap bmpDump;
    bmpDump.MakeNew(sheet.height, sheet.width, 24);
    if (!bmpDump.HasImage()) return Error{path, "There is not enough memory to draw the sheet."};
    DrawSheet(Compositor(art), file, bmpDump);
    return raster::WriteBmpFile(path, bmpDump.bmi().bmiHeader, bmpDump.Bits());
}

DumpResult SheetExport::Dump(const std::string& title, SheetFile file) {
    const std::string path = platform::CurrentDialogs().SaveFile(
        {platform::ProgramFolder(), title, {{"Windows Bitmap", "*.bmp"}}});
    if (path.empty()) return DumpResult::Cancelled;
    const Result<void> written = WriteSheetFile(art_, file, path);
    if (written) return DumpResult::Written;
    platform::ReportError(written.error(), " The sheet was not saved.");
    return DumpResult::Failed;
}

DumpResult SheetExport::DumpSplit(SheetFile first, SheetFile second) {
    platform::CurrentDialogs().MessageBox(
        "Since the size of the data is horribilly huge, this will be split in two parts",
        "Information", platform::Icon::Information, platform::Buttons::Ok);
    const DumpResult written = Dump("Select Bitmap file to Save To (File #1)", first);
    if (written != DumpResult::Written) return written;
    return Dump("Select Bitmap file to Save To (File #2)", second);
}

DumpResult SheetExport::DumpTiles16x16() {
    return Dump("Select Bitmap file to Save To", SheetFile::Tiles16x16);
}

DumpResult SheetExport::DumpTiles128x128() {
    return DumpSplit(SheetFile::Tiles128x128First, SheetFile::Tiles128x128Second);
}

DumpResult SheetExport::DumpTiles256x256() {
    return DumpSplit(SheetFile::Tiles256x256First, SheetFile::Tiles256x256Second);
}

}  // namespace ripper::tiles
