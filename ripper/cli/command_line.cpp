/*
 * Builds ripper-cli's command line with CLI11 and runs the command it asks for. The top level is
 * itself the rip command, and level, info, screen, kinds and map (with new and info under it) are
 * subcommands. Save states typed before a subcommand are moved to it after parsing. The kinds
 * folders' kinds are added before any help text is built, and the kinds of --kind-file options
 * before any kind is named, so every list of kinds sees both. A ParseError, thrown by CLI11 or by
 * the checks after parsing, becomes status 0 for --help and --version and a usage error otherwise.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <utility>

#include "cli/info_command.h"
#include "cli/kinds_command.h"
#include "cli/level_command.h"
#include "cli/map_command.h"
#include "cli/rip_command.h"
#include "cli/screen_command.h"
#include "cli/usage.h"
#include "levelart/decoders.h"
#include "levelart/kinds.h"
#include "levelart/level_layout.h"

namespace ripper::cli {

namespace {

using levelart::LoadAs;

// Looked up among the run's kinds, so a kind added from a kind file before Resolve runs is found
// as well; an unknown name gives nothing.
std::optional<LoadAs> KindNamed(const std::string& name) {
    return levelart::RunKinds().Named(name);
}

// "sonic1, sonic2, sonic3, crackers or cd": the short names of every kind known.
std::string ShortNames(const char* last) {
    // With kinds a, b and c and last " or ": n = 0 adds "a", n = 1 adds ", b", n = 2 adds " or c",
    // giving "a, b or c"; a single kind gives its short name alone, since n == 0 is tested first.
    std::string names;
    const std::vector<LoadAs> kinds = levelart::AllKinds();
    for (std::size_t n = 0; n < kinds.size(); ++n)
        names += (n == 0                  ? ""
                  : n + 1 == kinds.size() ? last
                                          : ", ") +
                 levelart::Describe(kinds[n]).shortName;
    return names;
}

// The words of text laid out in lines of at most 90 characters.
std::string Wrapped(const std::string& text) {
    // Words are split on whitespace, so the text's own line breaks and runs of spaces are lost, a
    // word longer than 90 characters still gets a line of its own, and the result ends without a
    // newline. Example: a line of 86 characters and a word of 4 make 86 + 1 + 4 = 91, so the line
    // is ended first.
    std::string wrapped, line, word;
    std::istringstream words(text);
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > 90) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return wrapped + line;
}

// Digits alone, from 0 to max: no sign, no spaces, no other base.
CLI::Validator WholeNumber(long min, long max) {
    // The range is shown both in the error and in the help text, such as "NUMBER 0 to 255".
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            // Leading zeros are taken ("007" is 7); a sign, a space or an empty text is refused.
            // Digits stop being added once the value passes max: with max 255, "99999" stops at
            // 999 and is refused.
            long value = 0;
            bool digits = !text.empty();
            for (char c : text) {
                if (c < '0' || c > '9' || value > max) {
                    digits = false;
                    break;
                }
                value = value * 10 + (c - '0');
            }
            // An empty string tells CLI11 the value is good; any other string is the message it
            // reports.
            if (digits && value >= min && value <= max) return {};
            return "'" + text + "' is not a whole number from " + range;
        },
        "NUMBER " + range);
}

// An empty value names nothing: a command-line error like any other value not understood.
const CLI::Validator kNotEmpty(
    [](std::string& text) { return text.empty() ? std::string("the value is empty") : ""; }, "");

// What the rip and level commands share: the save states, their kind, the output and the image
// options, as typed.
struct ArtArguments {
    std::vector<std::string> states;
    // The defaults are the ones the help text names: the current folder, BMP files and the game's
    // palette copy; an empty priority leaves the image options' filter as it was.
    std::string kind, mmd, disc, out = ".", format = "bmp", priority, paletteSource = "ram";
    bool transparent = false, quiet = false, verbose = false;
    // Set by AddArtOptions and read by Resolve to learn whether --kind was given, so AddArtOptions
    // must run on the same ArtArguments first.
    CLI::Option* kindOption = nullptr;
    // RunCommandLine adds the files of rip and level, with those of info and kinds, before any
    // command runs.
    std::vector<std::string> kindFiles;
};

// Added to the top level and to the level, info and kinds commands, each with its own list, so
// --kind-file is taken after any of them.
void AddKindFileOption(CLI::App& app, std::vector<std::string>& files) {
    app.add_option("--kind-file", files,
                   "A kind file (TOML) describing a kind beside the built-in ones, such as a "
                   "hack's; may be given more than once.")
        // One file each time it is given: the save states that follow are no kind files.
        ->allow_extra_args(false)
        ->check(kNotEmpty);
}

// `tiled`: whether --format also takes tmx (a Tiled map, for the level).
void AddArtOptions(CLI::App& app, ArtArguments& args, bool tiled = false) {
    // Positional: every argument that is not an option, so several states may be given.
    app.add_option("STATE", args.states,
                   "The save states to rip: Gens, Kega Fusion, BlastEm, Mednafen, Genesis Plus "
                   "GX, RetroArch (with Genesis Plus GX) or KGen98, told from their bytes.")
        ->check(kNotEmpty);
    // Kept so that Resolve can tell an absent --kind from one given.
    args.kindOption =
        app.add_option("--kind", args.kind,
                       "What the save states are (see Kinds below); without it each is "
                       "recognised.")
            ->check(kNotEmpty);
    AddKindFileOption(app, args.kindFiles);
    // Checked against the kind only when --kind is given; otherwise passed on as typed.
    app.add_option("--mmd", args.mmd, "The MMD file of a Sonic CD save state.")->check(kNotEmpty);
    app.add_option("--disc", args.disc,
                   "Or the Sonic CD disc image (.iso, or .cue with its .bin) holding it: the "
                   "file of the stage each state was saved in is taken from it.")
        ->check(kNotEmpty);
    app.add_option("--out", args.out,
                   "The folder the files go to (default: the current one); with several "
                   "states, a folder in it for each, named after the state's file.")
        ->check(kNotEmpty);
    // IsMember refuses any other word while parsing, so Resolve sees only these three.
    app.add_option("--palette-source", args.paletteSource,
                   "ram (the game's palette copy, the default), cram (the colours on screen "
                   "when the state was saved, as during a fade) or water (the game's underwater "
                   "palette, for the kinds that keep one).")
        ->check(CLI::IsMember({"ram", "cram", "water"}));
    app.add_flag("--quiet", args.quiet, "No notices, only errors.");
    // Both flags can be parsed together; Resolve refuses that pair.
    app.add_flag("--verbose", args.verbose,
                 "Also the format of each state, and what its kind was recognised from.");
    // Only the level command passes tiled, so only it accepts tmx.
    if (tiled)
        app.add_option("--format", args.format,
                       "bmp (24-bit BMP, the default), png (indexed PNG) or tmx (a Tiled map of "
                       "both planes, with its tileset and the tileset's PNG image).")
            ->check(CLI::IsMember({"bmp", "png", "tmx"}));
    else
        app.add_option("--format", args.format,
                       "bmp (24-bit BMP, the default) or png (indexed PNG).")
            ->check(CLI::IsMember({"bmp", "png"}));
    app.add_flag("--transparent", args.transparent,
                 "PNG only: colour 0 of every palette line transparent.");
    app.add_option("--priority", args.priority,
                   "low or high: draw only the patterns of that priority; the others are "
                   "colour 0.")
        ->check(CLI::IsMember({"low", "high"}));
}

// What the arguments ask of the states, how much is said and the image options; a
// ValidationError for what does not go together.
void Resolve(const ArtArguments& args, StateRequest& request, Verbosity& verbosity,
             tiles::ImageOptions& image) {
    // Reached for the rip and level commands; with nothing at all on the command line this is the
    // error shown.
    if (args.states.empty()) throw CLI::ValidationError("no save state or command was given");
    // Without --kind, request.kind is not set here, and the --mmd, --disc and palette checks that
    // need a kind are skipped.
    if (args.kindOption->count() > 0) {
        request.kind = KindNamed(args.kind);
        if (!request.kind)
            throw CLI::ValidationError("unknown kind '" + args.kind + "'; use " +
                                       ShortNames(" or "));
        // A kind whose large tiles are not in an MMD file refuses a non-empty --mmd or --disc; for
        // a kind that keeps them there, both pass as typed.
        const bool needsMmd = levelart::Describe(*request.kind).largeTilesInMmd.has_value();
        for (const auto& [option, value] : {std::pair{"--mmd", &args.mmd}, {"--disc", &args.disc}})
            if (!needsMmd && !value->empty())
                throw CLI::ValidationError(std::string(option) +
                                           " is only for a Sonic CD save state (--kind cd)");
    }
    request.mmd = args.mmd;
    request.disc = args.disc;
    // Anything but cram or water is ram, the only other value IsMember lets through.
    request.source = args.paletteSource == "cram"    ? levelart::PalleteSource::Cram
                     : args.paletteSource == "water" ? levelart::PalleteSource::Water
                                                     : levelart::PalleteSource::GameCopy;
    // A kind given that keeps no underwater palette is refused before any state is read.
    if (request.kind)
        if (const auto problem = levelart::PalleteSourceProblem(*request.kind, request.source))
            throw CLI::ValidationError(*problem);
    if (args.quiet && args.verbose)
        throw CLI::ValidationError("--quiet and --verbose do not go together");
    verbosity = args.quiet     ? Verbosity::Quiet
                : args.verbose ? Verbosity::Verbose
                               : Verbosity::Normal;
    // A Tiled map's tileset image is a PNG file.
    if (args.format == "png" || args.format == "tmx") image.format = tiles::ImageFormat::Png;
    // Taken after the format is chosen, so --format tmx with --transparent passes the check below,
    // the tileset image being PNG.
    image.transparent = args.transparent;
    if (image.transparent && image.format != tiles::ImageFormat::Png)
        throw CLI::ValidationError("--transparent is only for PNG files (--format png)");
    // An empty priority leaves image.priority as the caller set it.
    if (!args.priority.empty())
        image.priority =
            args.priority == "low" ? tiles::PriorityFilter::Low : tiles::PriorityFilter::High;
}

// The kinds paragraph of the help: every kind the run knows.
std::string KindsHelp() {
    // The full names are quoted and followed by the short names; the added newline and kFooter's
    // leading one leave a blank line before the list of files.
    std::string names;
    for (const LoadAs kind : levelart::AllKinds())
        names += "\"" + levelart::Describe(kind).name + "\", ";
    return Wrapped("Kinds: " + names + "or " + ShortNames(", ") +
                   ", in any case (ripper-cli kinds lists them, with where each came from). "
                   "Without --kind each state's kind is recognised from its tables, and said on "
                   "stderr; a state whose kind is not clear is not ripped. The CD kind takes its "
                   "256x256 tiles from the MMD file given with --mmd, or from the disc image given "
                   "with --disc.") +
           "\n";
}

constexpr const char* kFooter =
    "\n"
    "Files written into FOLDER: tiles16x16, and tiles128x128_1 and tiles128x128_2 or\n"
    "tiles256x256_1 and tiles256x256_2, as the kind fills (with --complete: tiles16x16 and\n"
    "tiles128x128 or tiles256x256, every tile); tiles8x8 with --patterns; palette.png,\n"
    "palette.gpl and palette.bin with --palette. Each path written is printed. With several\n"
    "states, each one's files go into a folder of FOLDER named after it, and a state that\n"
    "cannot be ripped keeps none of the others from being ripped.\n"
    "\n"
    "Exit status: 0 when done, 1 when a file could not be read or written or a state's kind\n"
    "is not clear, 2 when the command line was not understood.";

}  // namespace

// The short names of the kinds whose layout is known.
std::string LevelKinds() {
    // Only kinds with a known layout, joined by commas with no closing "or"; it feeds the level
    // command's description.
    std::string names;
    for (const LoadAs kind : levelart::AllKinds())
        if (levelart::HasLevelLayout(kind))
            names += (names.empty() ? "" : ", ") + levelart::Describe(kind).shortName;
    return names;
}

// Everything is built and parsed afresh on each call: the options write into the locals here,
// which the checks after parsing turn into each command's options.
int RunCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    // First, so that the kinds it adds appear in KindsHelp and LevelKinds, both built below.
    AddFolderKinds(err);
    CLI::App app(
        "Rips the level art of an emulator save state (palette, 8x8 patterns, 16x16\n"
        "tiles, 128x128 or 256x256 tiles) and writes it as pictures.",
        kProgramName);
    // Options are "--name" on every system: on Windows a path may start with a slash (the root
    // of the current drive), which CLI11 would otherwise take for an option there.
    app.allow_windows_style_options(false);
    // CLI11 reports --version and --help as ParseErrors; the catch below prints their text to out
    // and ends with status 0.
    app.set_version_flag("--version", std::string(kProgramName) + " " + RIPPER_VERSION);
    app.footer(KindsHelp() + kFooter);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(e.what()) + " (see ripper-cli --help)";
    });

    // The top level is the rip command itself: its options are registered on app, not on a
    // subcommand.
    ArtArguments ripArgs;
    RipOptions rip;
    AddArtOptions(app, ripArgs);
    app.add_flag("--complete", rip.complete,
                 "One file per sheet holding every tile, instead of the split sheets.");
    // Parsed with any command, but refused after parsing unless --complete was given too.
    app.add_option("--columns", rip.columns, "Tiles to a row of a complete sheet (default 1).")
        ->check(WholeNumber(1, 1024));
    app.add_flag("--patterns", rip.patterns, "Also the 2048 8x8 patterns in each palette line.");
    app.add_flag("--palette", rip.palette,
                 "Also the palette: palette.png, palette.gpl and palette.bin.");

    ArtArguments levelArgs;
    std::string plane = "both";
    CLI::App* level = app.add_subcommand(
        "level",
        "Draws the whole level from the layout the save state holds: level_fg and level_bg, "
        "every layout cell with its large tile, without the trailing empty columns and rows. "
        "Kinds: " +
            LevelKinds() + ".");
    AddArtOptions(*level, levelArgs, true);
    level
        ->add_option("--plane", plane,
                     "fg, bg, both (the default) or composed (one picture, level_composed: the "
                     "level as the game shows it, the planes over the backdrop colour by "
                     "priority).")
        ->check(CLI::IsMember({"fg", "bg", "both", "composed"}));
    int water = 0;  // +1 for --water, -1 for --no-water
    level->add_flag(
        "--water,!--no-water", water,
        "With --plane composed: the rows under the water level in the underwater palette (the "
        "default where the kind keeps a water level), or not (--no-water).");
    // Used only for tmx; given with any other format it is refused after parsing.
    std::string tiles = "chunks";
    level
        ->add_option("--tiles", tiles,
                     "With --format tmx: the map's tiles are the large tiles (chunks, the "
                     "default) or the 16x16 tiles (blocks), flipped as the chunks flip them.")
        ->check(CLI::IsMember({"chunks", "blocks"}));
    std::string rom;
    level
        ->add_option("--rom", rom,
                     "The game's ROM (a Mega Drive ROM image), for a kind whose layout lies in "
                     "its ROM rather than in the save state.")
        ->check(kNotEmpty);
    level->footer(
        "Files written into FOLDER: level_fg and level_bg (.bmp or .png), each path printed\n"
        "with the size of its plane in tiles and pixels; with --format tmx, level.tmx (a Tiled\n"
        "map whose layers bg and fg are the planes), level_chunks.tsx or level_blocks.tsx (its\n"
        "tileset) and the tileset's image beside it. Sonic Crackers save states are refused:\n"
        "their layout is not known.");

    // States typed after info; those typed before it are put in front after parsing.
    std::vector<std::string> infoStates;
    CLI::App* info = app.add_subcommand(
        "info",
        "Describes save states: the format each is in, what it holds (work RAM, video RAM, "
        "colours, Z80 RAM) and how well each kind's tables fit it, from 0 to 1.");
    info->add_option("STATE", infoStates, "The save states to describe.")->check(kNotEmpty);
    info->footer(kInfoFooter);
    std::vector<std::string> infoKindFiles;
    AddKindFileOption(*info, infoKindFiles);

    std::vector<std::string> screenStates;
    std::string screenOut = ".";
    CLI::App* screen = app.add_subcommand(
        "screen",
        "Draws the screen each save state was saved on, as the console's video chip draws it "
        "from the state's video RAM, colours, scroll tables and VDP registers: both planes "
        "scrolled, the window, the sprites, shadow and highlight, the backdrop colour.");
    screen->add_option("STATE", screenStates, "The save states to draw.")->check(kNotEmpty);
    screen
        ->add_option("--out", screenOut,
                     "The folder the files go to (default: the current one); with several "
                     "states, a folder in it for each, named after the state's file.")
        ->check(kNotEmpty);
    screen->footer(
        "Files written into FOLDER: screen.png, an indexed PNG file of 256 or 320 x 224 or 240\n"
        "pixels whose colours 0-63 are the colour RAM's, 64-127 the same in shadow and 128-191\n"
        "in highlight; each path printed with the frame's size. A state whose format keeps no\n"
        "VDP registers is refused.\n"
        "\n"
        "Exit status: 0 when done, 1 when a state could not be read or drawn or a file could\n"
        "not be written, 2 when the command line was not understood.");

    CLI::App* kinds = app.add_subcommand(
        "kinds",
        "Lists the kinds known: the five built in, then those of the kind files in the kinds "
        "folders and given with --kind-file, each with its short name and where it came from.");
    std::string show;
    kinds->add_option("--show", show, "Prints the kind file of the kind NAME, to copy and change.")
        ->check(kNotEmpty);
    std::vector<std::string> kindsKindFiles;
    AddKindFileOption(*kinds, kindsKindFiles);

    CLI::App* map = app.add_subcommand("map", "Makes and describes map documents.");
    // map alone is a parse error: new or info must follow.
    map->require_subcommand(1);
    map->footer(
        "Exit status: 0 when done, 1 when a file could not be read or written, 2 when the\n"
        "command line was not understood.");
    NewMapOptions newMap;
    CLI::App* mapNew = map->add_subcommand(
        "new",
        "Creates a map whose layers have W + 1 columns and H + 1 rows and whose line table has "
        "S + 1 entries, sets its music numbers and saves it as FILE. As with the map "
        "document's Create, the header's ScrLines field stays 0.");
    mapNew->add_option("FILE", newMap.file, "The map file to write.")->required()->check(kNotEmpty);
    // W from 0 to 255 gives layers of 1 to 256 columns; the same holds for H and rows.
    mapNew->add_option("--width", newMap.width, "W, 0 to 255.")
        ->required()
        ->check(WholeNumber(0, 255));
    mapNew->add_option("--height", newMap.height, "H, 0 to 255.")
        ->required()
        ->check(WholeNumber(0, 255));
    // S from 0 to 32767 gives a line table of 1 to 32768 entries.
    mapNew->add_option("--lines", newMap.lines, "S, 0 to 32767 (default 0).")
        ->check(WholeNumber(0, 32767));
    mapNew->add_option("--music", newMap.music, "The music number, 0 to 255 (default 0).")
        ->check(WholeNumber(0, 255));
    mapNew
        ->add_option("--boss-music", newMap.bossMusic,
                     "The boss music number, 0 to 255 (default 0).")
        ->check(WholeNumber(0, 255));
    std::string infoFile;
    CLI::App* mapInfo = map->add_subcommand(
        "info", "Prints the identifier, sizes and music numbers of the map in FILE.");
    mapInfo->add_option("FILE", infoFile, "The map file to read.")->required()->check(kNotEmpty);

    // CLI11's vector form of parse takes the arguments in reverse order, last first, taking them
    // off the end; reversing a copy leaves args untouched.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
        // The usage line puts the states before a command (ripper-cli STATE... level ...): those
        // are the command's, before any it was given itself. The rip's options are not.
        if (map->parsed() || info->parsed() || level->parsed() || screen->parsed()) {
            // Any top-level option other than STATE counts, so in ripper-cli --out x a.gs0 level,
            // --out is refused: it belongs to the rip, which is not run.
            for (const CLI::Option* option : app.get_options())
                if (option->count() > 0 && option->get_name() != "STATE")
                    throw CLI::ValidationError(option->get_name() +
                                               " goes after the command it is for");
            // For map this picks the level's list, which stays empty since the check below refuses
            // states given with map.
            std::vector<std::string>& states = info->parsed()     ? infoStates
                                               : screen->parsed() ? screenStates
                                                                  : levelArgs.states;
            if (map->parsed() && !ripArgs.states.empty())
                throw CLI::ValidationError("map takes no save states");
            // In front, so ripper-cli a.gs0 level b.gs0 gives the level command a.gs0 then b.gs0,
            // in the order typed.
            states.insert(states.begin(), ripArgs.states.begin(), ripArgs.states.end());
            // info and screen need a state; for level, Resolve refuses an empty list.
            if ((info->parsed() && infoStates.empty()) ||
                (screen->parsed() && screenStates.empty()))
                throw CLI::RequiredError("STATE");
        }
        // The kinds of the files given are known before any kind is named or recognised.
        for (const auto* files :
             {&ripArgs.kindFiles, &levelArgs.kindFiles, &infoKindFiles, &kindsKindFiles})
            if (const int status = AddKindFiles(*files, err); status != kExitSuccess) return status;
        // One command runs: the first parsed of kinds, map, info, screen and level, or else the
        // rip.
        if (kinds->parsed()) return Kinds(show, out, err);
        if (map->parsed()) {
            // require_subcommand(1) ensures new or info was parsed, so anything but new is info.
            if (mapNew->parsed()) return NewMap(newMap, err);
            return MapInfo(infoFile, out, err);
        }
        if (info->parsed()) return StateInfo(infoStates, out, err);
        if (screen->parsed()) return Screen(screenStates, screenOut, out, err);
        if (level->parsed()) {
            LevelOptions options;
            // Its ValidationErrors are ParseErrors too, caught below as usage errors.
            Resolve(levelArgs, options.request, options.verbosity, options.image);
            options.out = levelArgs.out;
            options.states = levelArgs.states;
            // fg draws only the foreground, bg only the background; both and composed draw both,
            // composed as one picture.
            options.foreground = plane != "bg";
            options.background = plane != "fg";
            options.composed = plane == "composed";
            // Left untouched when neither flag was given.
            if (water != 0) options.water = water > 0;
            options.rom = rom;
            // Decided by whether either flag appears, not by water's value.
            if (level->count("--water") + level->count("--no-water") > 0 && !options.composed)
                throw CLI::ValidationError(
                    "--water and --no-water are for the composed picture (--plane composed)");
            if (options.composed && levelArgs.priority.size() > 0)
                throw CLI::ValidationError(
                    "--priority does not go with --plane composed, which draws both priorities");
            // Only the value is checked, so --plane both given explicitly is accepted too.
            if (levelArgs.format == "tmx") {
                if (plane != "both")
                    throw CLI::ValidationError(
                        "--plane is for pictures: a Tiled map (--format tmx) holds both planes");
                options.tiled =
                    tiles == "blocks" ? tiles::TiledTiles::Blocks : tiles::TiledTiles::Chunks;
            } else if (level->count("--tiles") > 0) {
                throw CLI::ValidationError("--tiles is only for Tiled maps (--format tmx)");
            }
            return Level(options, out, err);
        }
        // Reached only when no subcommand was parsed: the rip, with the top-level arguments.
        Resolve(ripArgs, rip.request, rip.verbosity, rip.image);
        rip.out = ripArgs.out;
        rip.states = ripArgs.states;
        // app.count rather than rip.columns, so --columns 1 without --complete is refused as well.
        if (app.count("--columns") > 0 && !rip.complete)
            throw CLI::ValidationError("--columns is only for complete sheets (--complete)");
    } catch (const CLI::ParseError& e) {
        std::ostringstream help, error;
        // app.exit writes the --help or --version text into help and returns 0 for them; its error
        // stream is not printed, BadUsage saying the error instead.
        const int status = app.exit(e, help, error);
        std::fputs(help.str().c_str(), out);
        if (status == 0) return Finish(out, err, kExitSuccess);
        return BadUsage(err, e.what() + std::string(" (see ripper-cli --help)"));
    }
    return Rip(rip, out, err);
}

}  // namespace ripper::cli
