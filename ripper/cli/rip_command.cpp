#include "cli/rip_command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/usage.h"
#include "levelart/bit_routines.h"
#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "tiles/sheet_export.h"

namespace ripper::cli {

const char* const kRipUsage =
    "ripper-cli [--kind KIND] [--mmd FILE] [--out FOLDER] STATE\n"
    "    Rips the save state STATE and writes its tile sheets into FOLDER (default: the\n"
    "    current folder): tiles16x16.bmp, and tiles128x128_1.bmp and tiles128x128_2.bmp or\n"
    "    tiles256x256_1.bmp and tiles256x256_2.bmp, as the kind fills. KIND is one of\n"
    "    \"Sonic 1 Save State\" (the default), \"Sonic 2 Save State\", \"Sonic 3 Save State\",\n"
    "    \"Sonic Crackers Save State\", \"Sonic CD Save State\", or sonic1, sonic2, sonic3,\n"
    "    crackers, cd, in any case. The CD kind takes its 256x256 tiles from the MMD file\n"
    "    given with --mmd.\n";

namespace {

using levelart::LoadAs;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<LoadAs> KindNamed(const std::string& name) {
    static const char* const kShortNames[] = {"sonic1", "sonic2", "sonic3", "crackers", "cd"};
    const std::string wanted = Lower(name);
    for (LoadAs kind : levelart::kAllKinds) {
        if (wanted == Lower(levelart::ItemText(kind)) ||
            wanted == kShortNames[static_cast<int>(kind)])
            return kind;
    }
    return std::nullopt;
}

struct Options {
    LoadAs kind = LoadAs::Sonic1;
    std::string mmd;
    std::string out = ".";
    std::string state;
};

// Fills options from args; the reason in words when the command line is not understood.
std::optional<std::string> Parse(const std::vector<std::string>& args, Options& options) {
    bool sawState = false, optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::string name = arg, value;
            bool hasValue = false;
            if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasValue = true;
            }
            if (name != "--kind" && name != "--mmd" && name != "--out")
                return "unknown option '" + name + "' (see ripper-cli --help)";
            if (!hasValue) {
                if (i + 1 == args.size()) return "option " + name + " needs a value";
                value = args[++i];
            }
            if (value.empty()) return "option " + name + " needs a value";
            if (name == "--kind") {
                const std::optional<LoadAs> kind = KindNamed(value);
                if (!kind)
                    return "unknown kind '" + value +
                           "'; use sonic1, sonic2, sonic3, crackers or cd";
                options.kind = *kind;
            } else if (name == "--mmd") {
                options.mmd = value;
            } else {
                options.out = value;
            }
            continue;
        }
        if (sawState) return "more than one save state was given: '" + arg + "'";
        options.state = arg;
        sawState = true;
    }
    if (!sawState) return "no save state was given (see ripper-cli --help)";
    if (options.kind == LoadAs::SonicCD && options.mmd.empty())
        return "a Sonic CD save state needs its MMD file: give it with --mmd FILE";
    if (options.kind != LoadAs::SonicCD && !options.mmd.empty())
        return "--mmd is only for a Sonic CD save state (--kind cd)";
    return std::nullopt;
}

// Makes the output folder when it is missing.
Result<void> MakeFolder(const std::string& folder) {
    if (platform::IsFolder(folder)) return {};
    if (!platform::PathMissing(folder)) return Error{folder, "This is not a folder."};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Error{folder, "The folder cannot be made (" + error.message() + ")."};
    return {};
}

}  // namespace

int RunRipCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Options options;
    if (const std::optional<std::string> problem = Parse(args, options))
        return BadUsage(err, *problem);

    auto art = std::make_unique<levelart::LevelArt>();
    const Result<void> loaded =
        levelart::RipSaveState(*art, options.state, options.kind, options.mmd);
    if (!loaded) return Failure(err, loaded.error(), " Nothing was loaded.");
    if (const char* notice = levelart::NoticeOf(options.kind)) Notice(err, notice);
    if (auto notice = levelart::RunShiftRoutines().TakeFallbackNotice()) Notice(err, *notice);

    // The folder is made only now that there is something to put in it.
    if (const Result<void> folder = MakeFolder(options.out); !folder)
        return Failure(err, folder.error());
    const std::string folder = options.out + "/";
    const bool big = levelart::Fills256x256(options.kind);
    const std::pair<tiles::SheetFile, std::string> files[] = {
        {tiles::SheetFile::Tiles16x16, "tiles16x16.bmp"},
        {big ? tiles::SheetFile::Tiles256x256First : tiles::SheetFile::Tiles128x128First,
         big ? "tiles256x256_1.bmp" : "tiles128x128_1.bmp"},
        {big ? tiles::SheetFile::Tiles256x256Second : tiles::SheetFile::Tiles128x128Second,
         big ? "tiles256x256_2.bmp" : "tiles128x128_2.bmp"},
    };
    tiles::ArtWriter writer(*art);
    for (const auto& [file, name] : files) {
        const std::string path = folder + name;
        if (const Result<void> written =
                writer.Save(tiles::SheetPicture(writer.tiles(), file), path);
            !written)
            return Finish(out, err, Failure(err, written.error()));
        std::fprintf(out, "%s\n", Printable(path).c_str());
    }
    return Finish(out, err, kExitSuccess);
}

}  // namespace ripper::cli
