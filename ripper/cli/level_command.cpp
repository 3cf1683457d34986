#include "cli/level_command.h"

#include <memory>

#include "cli/output_folder.h"
#include "cli/usage.h"
#include "levelart/bit_routines.h"
#include "levelart/decoders.h"
#include "levelart/level_layout.h"
#include "levelart/load_sequence.h"
#include "tiles/level_picture.h"

namespace ripper::cli {

int Level(const LevelOptions& options, std::FILE* out, std::FILE* err) {
    if (!levelart::HasLevelLayout(options.kind))
        return Failure(err, {options.state, std::string("The level layout of a ") +
                                                levelart::ItemText(options.kind) +
                                                " is not known, so no level picture can be "
                                                "made of it."});
    auto art = std::make_unique<levelart::LevelArt>();
    const Result<std::vector<std::uint8_t>> state =
        levelart::RipSaveState(*art, options.state, options.kind, options.mmd);
    if (!state) return Failure(err, state.error(), " Nothing was loaded.");
    if (auto notice = levelart::RunShiftRoutines().TakeFallbackNotice()) Notice(err, *notice);
    if (levelart::PalleteBlockIsZero(*state, options.kind)) Notice(err, levelart::kPalleteAllZero);
    const Result<levelart::LevelLayout> layout =
        levelart::ReadLevelLayout(*state, options.kind, options.state);
    if (!layout) return Failure(err, layout.error());
    if (const Result<void> folder = MakeFolder(options.out); !folder)
        return Failure(err, folder.error());

    tiles::ArtWriter writer(*art, options.image);
    const std::string ext = options.image.format == tiles::ImageFormat::Png ? ".png" : ".bmp";
    const int tileSize = levelart::Fills256x256(options.kind) ? 256 : 128;
    int written = 0;
    const struct {
        bool wanted;
        const levelart::LayoutPlane& plane;
        const char* name;
        const char* words;
    } planes[] = {{options.foreground, layout->foreground, "level_fg", "foreground"},
                  {options.background, layout->background, "level_bg", "background"}};
    for (const auto& p : planes) {
        if (!p.wanted) continue;
        const levelart::LayoutPlane plane = levelart::Trimmed(p.plane);
        if (plane.columns == 0) {
            Notice(err, std::string("The ") + p.words +
                            " plane is empty (every cell is 0); no picture was made of it.");
            continue;
        }
        const std::string path = options.out + "/" + p.name + ext;
        const tiles::LevelPicture picture(writer.tiles(), plane, options.kind);
        if (const Result<void> saved = writer.Save(picture, path); !saved)
            return Finish(out, err, Failure(err, saved.error()));
        std::fprintf(out, "%s\n", Printable(path).c_str());
        Notice(err, std::string(p.name) + ext + ": " + std::to_string(plane.columns) + " x " +
                        std::to_string(plane.rows) + " tiles of " + std::to_string(tileSize) + "x" +
                        std::to_string(tileSize) + ", " + std::to_string(picture.Width()) + " x " +
                        std::to_string(picture.Height()) + " pixels");
        ++written;
    }
    return Finish(out, err, written > 0 ? kExitSuccess : kExitFailure);
}

}  // namespace ripper::cli
