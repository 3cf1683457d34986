#include "cli/rip_command.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "cli/output_folder.h"
#include "cli/usage.h"
#include "levelart/bit_routines.h"
#include "levelart/decoders.h"
#include "levelart/kinds.h"
#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "tiles/art_pictures.h"
#include "tiles/sheet_export.h"

namespace ripper::cli {

namespace {

// The files of one state into its folder; the exit status of that state.
int RipOne(const RipOptions& options, const std::string& statePath, const LoadedState& loaded,
           const std::string& folder, std::FILE* out, std::FILE* err) {
    const levelart::LevelArt* art = loaded.art.get();
    const std::string ext = options.image.format == tiles::ImageFormat::Png ? ".png" : ".bmp";
    const bool big = levelart::Fills256x256(loaded.kind);
    const std::string large = big ? "tiles256x256" : "tiles128x128";
    // A picture file, made by make(tiles). One writer serves every file, side by side: the tiles
    // it keeps are drawn once for all of them.
    auto writer = std::make_unique<tiles::ArtWriter>(*art, options.image);
    const auto picture = [&writer](auto make) {
        return [&writer, make](const std::string& path) {
            return writer->Save(make(writer->tiles()), path);
        };
    };
    std::vector<Output> outputs;
    if (options.complete) {
        const tiles::TileSize size =
            big ? tiles::TileSize::Tiles256x256 : tiles::TileSize::Tiles128x128;
        // The tiles the kind's tables hold: Sonic 1's large tiles from element 0 (the bytes
        // before its first chunk) to its last chunk.
        const levelart::KindDescription& kind = levelart::Describe(loaded.kind);
        const struct {
            std::string name;
            tiles::TileSize size;
            int count;
        } sheets[] = {{"tiles16x16", tiles::TileSize::Tiles16x16, kind.tiles16x16Count},
                      {large, size, kind.firstLargeTile + kind.largeTileCount}};
        for (const auto& sheet : sheets) {
            const tiles::TileSize tileSize = sheet.size;
            const int columns = options.columns, count = sheet.count;
            outputs.push_back(
                {sheet.name + ext, picture([tileSize, columns, count](tiles::TileCache& tiles) {
                     return tiles::CompleteSheetPicture(tiles, tileSize, columns, count);
                 })});
        }
    } else {
        using tiles::SheetFile;
        const std::pair<std::string, SheetFile> sheets[] = {
            {"tiles16x16", SheetFile::Tiles16x16},
            {large + "_1", big ? SheetFile::Tiles256x256First : SheetFile::Tiles128x128First},
            {large + "_2", big ? SheetFile::Tiles256x256Second : SheetFile::Tiles128x128Second},
        };
        for (const auto& sheet : sheets) {
            const SheetFile file = sheet.second;
            outputs.push_back({sheet.first + ext, picture([file](tiles::TileCache& tiles) {
                                   return tiles::SheetPicture(tiles, file);
                               })});
        }
    }
    if (options.patterns)
        outputs.push_back({"tiles8x8" + ext, picture([](tiles::TileCache& tiles) {
                               return tiles::PatternPicture(tiles);
                           })});
    if (options.palette) {
        // The palette pictures are PNG files whatever the sheets are.
        outputs.push_back({"palette.png", [art](const std::string& path) {
                               tiles::ArtWriter png(*art, {tiles::ImageFormat::Png});
                               return png.Save(tiles::PalettePicture(png.tiles()), path);
                           }});
        outputs.push_back(
            {"palette.gpl", [art, &statePath](const std::string& path) {
                 // The name in UTF-8 on every system: a narrow path is the code page's on
                 // Windows.
                 const std::u8string leaf =
                     std::filesystem::path(std::u8string(statePath.begin(), statePath.end()))
                         .filename()
                         .u8string();
                 const std::string text =
                     tiles::GimpPalette(art->Pallete, std::string(leaf.begin(), leaf.end()));
                 return platform::WriteFileSafely(
                     path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
             }});
        // The words exactly as the save state holds them where the palette was taken from.
        const auto words =
            levelart::StatePalleteWords(loaded.state.gens, loaded.kind, options.request.source);
        outputs.push_back({"palette.bin", [words](const std::string& path) {
                               return platform::WriteFileSafely(path, words);
                           }});
    }

    // The folder is made only now that there is something to put in it.
    if (const Result<void> made = MakeFolder(folder); !made) return Failure(err, made.error());
    const std::vector<Result<void>> written = WriteAll(outputs, folder);
    int status = kExitSuccess;
    for (std::size_t n = 0; n < outputs.size(); ++n) {
        if (written[n])
            std::fprintf(out, "%s\n",
                         Printable(NativePath(folder + "/" + outputs[n].name)).c_str());
        else
            status = Failure(err, written[n].error());
    }
    return status;
}

}  // namespace

int Rip(const RipOptions& options, std::FILE* out, std::FILE* err) {
    Reporter reporter(err, options.verbosity);
    const int status = ForEachState(
        options.states, options.out, options.request, reporter, err,
        [&](const std::string& path, const LoadedState& loaded, const std::string& folder) {
            return RipOne(options, path, loaded, folder, out, err);
        });
    return Finish(out, err, status);
}

}  // namespace ripper::cli
