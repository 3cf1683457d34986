#include "cli/map_command.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "cli/usage.h"
#include "map/map_document.h"

namespace ripper::cli {

const char* const kMapUsage =
    "ripper-cli map new FILE --width W --height H [--lines S] [--music M] [--boss-music B]\n"
    "    Creates a map whose layers have W + 1 columns and H + 1 rows (W, H: 0 to 255) and\n"
    "    whose line table has S + 1 entries (S: 0 to 32767, default 0), sets its music and\n"
    "    boss music numbers (0 to 255, default 0) and saves it as FILE. As with the map\n"
    "    document's Create, the header's ScrLines field stays 0.\n"
    "ripper-cli map info FILE\n"
    "    Prints the identifier, sizes and music numbers of the map in FILE, one\n"
    "    'name: value' line each.\n";

namespace {

// A whole number of digits alone from 0 to max, or nothing.
std::optional<long> WholeNumber(const std::string& text, long max) {
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > max) return std::nullopt;
    }
    return value;
}

struct NumberOption {
    const char* name;
    long max;
    std::optional<long> value;
};

// The file argument and the options of a subcommand, or the reason they are wrong.
struct Arguments {
    std::vector<std::string> files;
    std::string problem;
};

Arguments ParseArguments(const std::string& command, const std::vector<std::string>& args,
                         std::vector<NumberOption>& options) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size() && parsed.problem.empty(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::string::size_type equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        NumberOption* option = nullptr;
        for (NumberOption& candidate : options)
            if (name == candidate.name) option = &candidate;
        if (option == nullptr) {
            parsed.problem = command + ": unknown option '" + name + "'";
            break;
        }
        if (option->value) {
            parsed.problem = command + ": " + name + " is given twice";
            break;
        }
        std::string text;
        if (equals != std::string::npos) {
            text = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            text = args[++i];
        } else {
            parsed.problem = command + ": " + name + " needs a value";
            break;
        }
        option->value = WholeNumber(text, option->max);
        if (!option->value)
            parsed.problem = command + ": " + name + ": '" + text +
                             "' is not a whole number from 0 to " + std::to_string(option->max);
    }
    if (parsed.problem.empty() && parsed.files.size() != 1)
        parsed.problem = command + (parsed.files.empty() ? ": no FILE was given"
                                                         : ": more than one FILE was given");
    return parsed;
}

int NewMap(const std::vector<std::string>& args, std::FILE* err) {
    std::vector<NumberOption> options = {{"--width", 255, {}},
                                         {"--height", 255, {}},
                                         {"--lines", 32767, {}},
                                         {"--music", 255, {}},
                                         {"--boss-music", 255, {}}};
    const Arguments parsed = ParseArguments("map new", args, options);
    if (!parsed.problem.empty()) return BadUsage(err, parsed.problem);
    for (const char* required : {"--width", "--height"})
        for (const NumberOption& option : options)
            if (option.name == std::string(required) && !option.value)
                return BadUsage(err, "map new: " + std::string(required) + " is missing");

    const std::string& file = parsed.files[0];
    map::cMap document;
    document.Create(static_cast<std::uint8_t>(*options[0].value),
                    static_cast<std::uint8_t>(*options[1].value),
                    static_cast<std::int16_t>(options[2].value.value_or(0)));
    document.SetMusic(static_cast<std::uint8_t>(options[3].value.value_or(0)));
    document.SetBossMusic(static_cast<std::uint8_t>(options[4].value.value_or(0)));
    const Result<void> saved = document.Write(file);
    return saved ? kExitSuccess : Failure(err, saved.error(), " The map was not saved.");
}

std::string LayerSize(const map::Layer& layer) {
    return std::to_string(layer.Count(0)) + " x " + std::to_string(layer.Count(1));
}

int MapInfo(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::vector<NumberOption> none;
    const Arguments parsed = ParseArguments("map info", args, none);
    if (!parsed.problem.empty()) return BadUsage(err, parsed.problem);

    map::cMap document;
    const Result<void> loaded = document.Read(parsed.files[0]);
    if (!loaded)
        return Failure(err, loaded.error(),
                       loaded.error().what == map::kNotAKestovaMap ? "" : " Nothing was loaded.");
    const map::MapHeader& header = document.Header();
    const map::MapLayers& layers = document.Layers();
    std::string layerSize = LayerSize(layers.Layer1);
    // Each layer keeps the size its file gives it; two sizes are shown when they differ.
    if (!(layers.Layer2.Bounds() == layers.Layer1.Bounds()))
        layerSize += ", " + LayerSize(layers.Layer2);
    std::fprintf(out,
                 "ID: %s\nWidth: %d\nHeight: %d\nScrLines: %d\nMusic: %d\nBossMusic: %d\n"
                 "Layers: %s\nLines: %zu\n",
                 Printable(header.ID).c_str(), header.Width, header.Height, header.ScrLines,
                 header.Music, header.BossMusic, layerSize.c_str(), layers.Lines.Cells().size());
    return Finish(out, err, kExitSuccess);
}

}  // namespace

int RunMapCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (args.empty()) return BadUsage(err, "map: no subcommand was given (new or info)");
    if (args[0] == "new") return NewMap(args, err);
    if (args[0] == "info") return MapInfo(args, out, err);
    return BadUsage(err, "map: unknown subcommand '" + args[0] + "' (new or info)");
}

}  // namespace ripper::cli
