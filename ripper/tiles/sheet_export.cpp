#include "tiles/sheet_export.h"

#include "platform/dialogs.h"
#include "platform/files.h"

namespace ripper::tiles {

Sheet SheetOf(SheetFile file) {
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

void SheetPicture::CellRow(int row, std::span<Cell> cells) const {
    const int cellsPerTile = sheet_.tileHeight / 16;
    const int tile = sheet_.first + row / cellsPerTile;
    const int r = row % cellsPerTile;
    if (cellsPerTile == 1) {
        cells[0] = {static_cast<std::int16_t>(tile), 0};
        return;
    }
    const levelart::LevelArt& art = cache().art();
    for (int c = 0; c < cellsPerTile; ++c) {
        const levelart::ChunkEntry& e =
            cellsPerTile == 8 ? art.Tiles128x128[tile].at(c, r) : art.Tiles256x256[tile].at(c, r);
        cells[c] = {e.Tile, static_cast<std::uint8_t>(FlipBits(e.Direction))};
    }
}

DumpResult SheetExport::Dump(const std::string& title, SheetFile file) {
    const std::vector<platform::FileFilter> filters = {{"Windows Bitmap", "*.bmp"},
                                                       {"PNG image", "*.png"}};
    constexpr std::size_t kPngFilter = 1;
    const platform::SaveChoice choice =
        platform::CurrentDialogs().SaveFileAs({platform::ProgramFolder(), title, filters});
    const std::string& path = choice.path;
    if (path.empty()) return DumpResult::Cancelled;
    // The name stays as typed: without an extension, the filter chosen gives the format.
    const bool png = platform::FilterOfName(path, filters, choice.filter) == kPngFilter;
    ArtWriter& writer = png ? png_ : bmp_;
    const Result<void> written = writer.Save(SheetPicture(writer.tiles(), file), path);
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
