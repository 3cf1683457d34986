#include "cli/level_command.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "cli/output_folder.h"
#include "cli/usage.h"
#include "forms/level_form.h"
#include "levelart/bit_routines.h"
#include "levelart/decoders.h"
#include "levelart/kinds.h"
#include "levelart/level_layout.h"
#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "tiles/composed_picture.h"
#include "tiles/level_picture.h"

namespace ripper::cli {

namespace {

Error NoLayout(const std::string& path, levelart::LoadAs kind) {
    return {path, forms::NoLayoutText(kind)};
}

// The Tiled map of one state's level into its folder; the exit status of that state.
int TiledOf(const LevelOptions& options, const std::string& path, const LoadedState& loaded,
            const levelart::LevelLayout& layout, const std::string& folder, std::FILE* out,
            std::FILE* err) {
    const levelart::LoadAs kind = loaded.kind;
    const levelart::LevelArt* art = loaded.art.get();
    const tiles::TiledTiles tiles = *options.tiled;
    const levelart::LayoutPlane fg = levelart::Trimmed(layout.foreground);
    const levelart::LayoutPlane bg = levelart::Trimmed(layout.background);
    if (fg.columns == 0 && bg.columns == 0)
        return Failure(err, {path, "Both planes are empty (every cell is 0); no map was made."});
    const tiles::TiledFiles files = tiles::TiledFileNames("level.tmx", tiles);
    const std::vector<Output> outputs = {
        {files.image,
         [&](const std::string& file) {
             tiles::TiledFiles at = files;
             at.image = file;
             return tiles::SaveTilesetImage(at, *art, kind, tiles, options.image);
         }},
        {files.tileset,
         [&](const std::string& file) {
             const std::string text = tiles::TiledTileset(files, kind, tiles);
             return platform::WriteFileSafely(
                 file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
         }},
        {files.map,
         [&](const std::string& file) {
             tiles::TiledFiles at = files;
             at.map = file;
             return tiles::SaveTiledMap(at, fg, bg, kind, *art, tiles);
         }},
    };
    if (const Result<void> made = MakeFolder(folder); !made) return Failure(err, made.error());
    const int large = levelart::LargeTileSide(kind);
    const int tile = tiles == tiles::TiledTiles::Blocks ? 16 : large;
    const int scale = large / tile;
    const int columns = std::max(fg.columns, bg.columns) * scale;
    const int rows = std::max(fg.rows, bg.rows) * scale;
    // Each file names the one before it: it is written only once that one is there, so that at
    // any moment the folder holds no map or tileset whose image is missing.
    for (const Output& output : outputs) {
        const Result<void> written = WriteAll({output}, folder).front();
        if (!written)
            return Failure(err, written.error(),
                           output.name == files.map ? "" : " No file that names it was written.");
        const std::string printed = Printable(NativePath(folder + "/" + output.name));
        if (output.name == files.map)
            std::fprintf(out, "%s: %s\n", printed.c_str(),
                         forms::SizeText(columns, rows, tile).c_str());
        else
            std::fprintf(out, "%s\n", printed.c_str());
    }
    return kExitSuccess;
}

// The level as the game shows it, one picture into the state's folder; the exit status.
int ComposedOf(const LevelOptions& options, const std::string& path, const LoadedState& loaded,
               const levelart::LevelLayout& layout, const std::string& folder, Reporter& reporter,
               std::FILE* out, std::FILE* err) {
    const levelart::LoadAs kind = loaded.kind;
    const levelart::LayoutPlane fg = levelart::Trimmed(layout.foreground);
    const levelart::LayoutPlane bg = levelart::Trimmed(layout.background);
    if (fg.columns == 0 && bg.columns == 0)
        return Failure(err,
                       {path, "Both planes are empty (every cell is 0); no picture was made."});
    tiles::ComposedLevel level{&fg, &bg, kind, 0, std::nullopt};
    // The backdrop is VDP register 7: its palette line in bits 5-4, its colour in bits 3-0.
    if (loaded.state.vdp)
        level.backdrop =
            (loaded.state.vdp->registers[7] >> 4 & 3) * 16 + (loaded.state.vdp->registers[7] & 15);
    else
        reporter.About(path,
                       "This save state holds no VDP registers, so its backdrop colour is not "
                       "known: colour 0 of palette line 0 is drawn in its place.");
    const bool kept = levelart::Describe(kind).waterLevel.has_value();
    if (options.water.value_or(kept)) {
        if (!kept)
            reporter.About(path, forms::NoWaterText(kind) + " The level is drawn without water.");
        else if (std::optional<levelart::Water> water =
                     levelart::ReadWater(loaded.state.gens, kind);
                 water && water->level > 0)
            level.water = std::move(water);
        // A level of 0 or less is no water line: a dry level leaves it so.
    }
    const bool png = options.image.format == tiles::ImageFormat::Png;
    const std::string name = png ? "level_composed.png" : "level_composed.bmp";
    tiles::ComposedPicture picture(*loaded.art, level,
                                   png ? tiles::PixelFormat::Index8 : tiles::PixelFormat::Bgr24);
    const auto problem = png ? tiles::PngSizeProblem(picture.Width(), picture.Height())
                             : tiles::BmpSizeProblem(picture.Width(), picture.Height());
    if (problem)
        return Failure(err, {folder + "/" + name,
                             *problem + (png ? "" : " A PNG file can hold it: use --format png.")});
    if (const Result<void> made = MakeFolder(folder); !made) return Failure(err, made.error());
    tiles::ArtWriter writer(*loaded.art, options.image);
    const std::vector<Result<void>> results = WriteAll(
        {{name, [&](const std::string& file) { return writer.Save(picture, file); }}}, folder);
    if (!results.front()) return Failure(err, results.front().error());
    const int tileSize = levelart::LargeTileSide(kind);
    std::fprintf(
        out, "%s: %s\n", Printable(NativePath(folder + "/" + name)).c_str(),
        forms::SizeText(picture.Columns() * 16 / tileSize, picture.Rows() * 16 / tileSize, tileSize)
            .c_str());
    return kExitSuccess;
}

// The pictures of one state into its folder; the exit status of that state.
int LevelOf(const LevelOptions& options, const std::string& path, const LoadedState& loaded,
            const std::vector<std::uint8_t>& rom, const std::string& folder, Reporter& reporter,
            std::FILE* out, std::FILE* err) {
    const levelart::LoadAs kind = loaded.kind;
    if (!levelart::HasLevelLayout(kind)) return Failure(err, NoLayout(path, kind));
    const levelart::LevelArt* art = loaded.art.get();
    const Result<levelart::LevelLayout> layout =
        levelart::ReadLevelLayout(loaded.state.gens, kind, path, rom);
    if (!layout) return Failure(err, layout.error());
    if (options.tiled) return TiledOf(options, path, loaded, *layout, folder, out, err);
    if (options.composed)
        return ComposedOf(options, path, loaded, *layout, folder, reporter, out, err);

    const std::string ext = options.image.format == tiles::ImageFormat::Png ? ".png" : ".bmp";
    const int tileSize = levelart::LargeTileSide(kind);
    const struct {
        bool wanted;
        const levelart::LayoutPlane& plane;
        const char* name;
        forms::LevelPlane which;
    } planes[] = {
        {options.foreground, layout->foreground, "level_fg", forms::LevelPlane::Foreground},
        {options.background, layout->background, "level_bg", forms::LevelPlane::Background}};
    // The wanted planes without their empty trailing rows and columns, and a picture file of
    // each that is not empty, made side by side.
    std::vector<levelart::LayoutPlane> trimmed;
    for (const auto& p : planes)
        trimmed.push_back(p.wanted ? levelart::Trimmed(p.plane) : levelart::LayoutPlane{});
    // One writer for both planes, so that the tiles they share are drawn once.
    tiles::ArtWriter writer(*art, options.image);
    std::vector<Output> outputs;
    std::vector<std::size_t> outputOf(std::size(planes), 0);
    std::vector<std::optional<Error>> refused(std::size(planes));
    for (std::size_t n = 0; n < std::size(planes); ++n) {
        const levelart::LayoutPlane& plane = trimmed[n];
        if (!planes[n].wanted || plane.columns == 0) continue;
        const std::string name = std::string(planes[n].name) + ext;
        // The largest layouts (Sonic 3's reach 506880 x 4096 pixels) are past what a BMP file's
        // headers can say: refused before the folder is made, with the way that works.
        if (options.image.format == tiles::ImageFormat::Bmp)
            if (const auto problem =
                    tiles::BmpSizeProblem(static_cast<std::int64_t>(plane.columns) * tileSize,
                                          static_cast<std::int64_t>(plane.rows) * tileSize)) {
                refused[n] = Error{folder + "/" + name,
                                   *problem + " A PNG file can hold it: use --format png."};
                continue;
            }
        outputOf[n] = outputs.size();
        outputs.push_back({name, [&writer, kind, plane = &plane](const std::string& path) {
                               return writer.Save(tiles::LevelPicture(writer.tiles(), *plane, kind),
                                                  path);
                           }});
    }
    // The folder is made only when there is a picture to put in it.
    if (!outputs.empty())
        if (const Result<void> made = MakeFolder(folder); !made) return Failure(err, made.error());
    const std::vector<Result<void>> results = WriteAll(outputs, folder);

    int written = 0, status = kExitSuccess;
    for (std::size_t n = 0; n < std::size(planes); ++n) {
        const auto& p = planes[n];
        const levelart::LayoutPlane& plane = trimmed[n];
        if (!p.wanted) continue;
        if (plane.columns == 0) {
            Failure(err, {path, forms::EmptyPlaneText(p.which) + "; no picture was made of it."});
            continue;
        }
        if (refused[n]) {
            status = Failure(err, *refused[n]);
            continue;
        }
        const Result<void>& saved = results[outputOf[n]];
        if (!saved) {
            status = Failure(err, saved.error());
            continue;
        }
        std::fprintf(out, "%s: %s\n", Printable(NativePath(folder + "/" + p.name + ext)).c_str(),
                     forms::SizeText(plane.columns, plane.rows, tileSize).c_str());
        ++written;
    }
    return written > 0 ? status : kExitFailure;
}

}  // namespace

int Level(const LevelOptions& options, std::FILE* out, std::FILE* err) {
    Reporter reporter(err, options.verbosity);
    // The ROM, for the kinds that keep their layout there, read once for every state.
    std::vector<std::uint8_t> rom;
    if (!options.rom.empty()) {
        Result<std::vector<std::uint8_t>> read = levelart::ReadMegaDriveRom(options.rom);
        if (!read) return Finish(out, err, Failure(err, read.error(), " Nothing was loaded."));
        rom = std::move(*read);
    }
    // A kind given without a known layout is refused before any state is read.
    const std::optional<levelart::LoadAs> given = options.request.kind;
    const int status = ForEachState(
        options.states, options.out, options.request, reporter, err,
        [&](const std::string& path, const LoadedState& loaded, const std::string& folder) {
            return LevelOf(options, path, loaded, rom, folder, reporter, out, err);
        },
        [&given](const std::string& path) -> std::optional<Error> {
            if (given && !levelart::HasLevelLayout(*given)) return NoLayout(path, *given);
            return std::nullopt;
        });
    return Finish(out, err, status);
}

}  // namespace ripper::cli
