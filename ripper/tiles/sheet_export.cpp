#include "tiles/sheet_export.h"

#include "platform/dialogs.h"
#include "platform/files.h"

namespace ripper::tiles {

DumpResult SheetExport::WriteSheet(const std::string& title, int width, int height, int first,
                                   int last, int tileHeight, const DrawTile& draw) {
    const std::string path = platform::CurrentDialogs().SaveFile(
        {platform::ProgramFolder(), title, {{"Windows Bitmap", "*.bmp"}}});
    if (path.empty()) return DumpResult::Cancelled;
    bmpDump = std::make_unique<raster::cBitMap>();
    bmpDump->MakeNew(height, width, 24);
    const Compositor::CacheScope cache(compositor_);
    for (int n = first; n <= last; ++n)
        draw(*bmpDump, static_cast<std::int16_t>(n),
             static_cast<std::int16_t>(tileHeight * (n - first)));
    const bool saved = bmpDump->Save(path);
    bmpDump.reset();
    return saved ? DumpResult::Written : DumpResult::Failed;
}

DumpResult SheetExport::WriteSplitSheet(int width, int height, int split, int last,
                                        int tileHeight, const DrawTile& draw) {
    if (announceSplit)
        platform::CurrentDialogs().MessageBox(
            "Since the size of the data is horribilly huge, this will be split in two parts",
            "Information", platform::Icon::Information, platform::Buttons::Ok);
    const DumpResult first = WriteSheet("Select Bitmap file to Save To (File #1)", width, height,
                                        0, split, tileHeight, draw);
    if (first != DumpResult::Written) return first;
    return WriteSheet("Select Bitmap file to Save To (File #2)", width, height, split, last,
                      tileHeight, draw);
}

DumpResult SheetExport::DumpTiles16x16() {
    return WriteSheet("Select Bitmap file to Save To", 16, 16368, 0, 1023, 16,
                      [this](raster::cBitMap& bitmap, std::int16_t tile, std::int16_t y) {
                          compositor_.WriteTile16x16(bitmap, tile, 0, y, 0);
                      });
}

DumpResult SheetExport::DumpTiles128x128() {
    return WriteSplitSheet(128, 16256, 127, 255, 128,
                           [this](raster::cBitMap& bitmap, std::int16_t tile, std::int16_t y) {
                               compositor_.WriteTile128x128(bitmap, tile, 0, y);
                           });
}

DumpResult SheetExport::DumpTiles256x256() {
    return WriteSplitSheet(256, 16384, 63, 127, 256,
                           [this](raster::cBitMap& bitmap, std::int16_t tile, std::int16_t y) {
                               compositor_.WriteTile256x256(bitmap, tile, 0, y);
                           });
}

}  // namespace ripper::tiles
