#include "levelart/load_sequence.h"

#include <cstdint>

#include "levelart/decoders.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace ripper::levelart {

namespace {

using platform::Buttons;
using platform::Icon;

constexpr const char* kNothingLoaded = " Nothing was loaded.";
constexpr const char* kLargeTilesKept =
    " The 256x256 tiles were not loaded; the earlier ones are kept.";

// What keeps a file from being read up to the byte it must reach, in words; empty when it can.
std::string InputFileProblem(const std::string& path, std::uint32_t needed,
                             const std::string& what) {
    Result<platform::InputFile> file = platform::InputFile::Open(path);
    if (!file) return file.error().what;
    if (file->size() < needed)
        return "This file is " + std::to_string(file->size()) + " bytes long; " + what +
               " needs at least " + std::to_string(needed) + " bytes.";
    std::uint8_t last = 0;
    if (Result<void> read = file->ReadAt(needed - 1, {&last, 1}); !read) return read.error().what;
    return {};
}

std::string SaveStateWords(LoadAs kind) {
    std::string text = ItemText(kind);  // "Sonic 2 Save State"
    return "a " + text.replace(text.find(" Save State"), 11, " save state");
}

void ShowNotice(LoadAs kind) {
    if (const char* notice = NoticeOf(kind))
        platform::CurrentDialogs().MessageBox(notice, "Hold up!", Icon::Information, Buttons::Ok);
}

// The CD kind's large tiles come from an MMD file the user picks now.
void RipMmdTiles(ModVars& vars) {
    const platform::FileDialogSetup setup{
        platform::ProgramFolder(), "Open a Sonic CD MMD File", {{"Sonic CD MMD File", "*.mmd"}}};
    const std::string path = platform::CurrentDialogs().OpenFile(setup);
    if (path.empty()) return;  // cancelled: the earlier 256x256 tiles stay
    vars.context.MmdPath = path;
    std::string problem = InputFileProblem(path, kMmdBytesNeeded, "an MMD file");
    if (problem.empty() && !RipTiles256x256(vars.context, vars.art, problem))
        problem = "This file " + problem + ".";
    if (!problem.empty()) platform::ReportFileError(path, problem + kLargeTilesKept);
}

}  // namespace

std::optional<LoadAs> KindFromText(const std::string& text) {
    for (LoadAs kind : kAllKinds)
        if (text == ItemText(kind)) return kind;
    return std::nullopt;
}

const char* NoticeOf(LoadAs kind) {
    switch (kind) {
        case LoadAs::Sonic1:
            return "Support with Sonic 1 it's possible thanks to Brannock. Go and give thanks to "
                   "him! Thanks a lot! :D";
        case LoadAs::SonicCrackers:
            return "Support with Sonic Crackers hasn't been added completely. It may not work on "
                   "all the savestates and only displays High Layer";
        case LoadAs::SonicCD:
            return "Sonic CD support is in a very early beta: there is no documentation or "
                   "hacking guide for the game to work from. The palette, the 8x8 tile data and "
                   "the 16x16 mapping data are supported, but the 128x128 data is still missing. "
                   "If you can help with it, or would like the other data addresses, please get "
                   "in touch through the contact details in the About box.";
        case LoadAs::Sonic2:
        case LoadAs::Sonic3:
            return nullptr;
    }
    return nullptr;
}

bool LoadSaveState(ModVars& vars, const std::string& PathText, const std::string& KindText) {
    if (PathText.empty()) {
        platform::CurrentDialogs().MessageBox("You should select a Save State!", "Error!",
                                              Icon::Error, Buttons::Ok);
        return false;
    }

    const std::optional<LoadAs> named = KindFromText(KindText);
    const LoadAs kind = named.value_or(vars.context.Kind);
    // Every block is checked for before anything changes, so a bad file loses nothing.
    const std::string problem =
        InputFileProblem(PathText, SaveStateBytesNeeded(kind), SaveStateWords(kind));
    if (!problem.empty()) {
        platform::ReportFileError(PathText, problem + kNothingLoaded);
        return false;
    }

    vars.context.SaveStatePath = PathText;
    if (named) {
        vars.context.Kind = *named;
        ShowNotice(*named);
    }

    using Decoder = bool (*)(const RipContext&, LevelArt&, std::string&);
    const Decoder common[] = {RipPallete, RipTiles8x8, RipTiles16x16};
    for (int step = 0; step < 3; ++step) {
        std::string error;
        if (!common[step](vars.context, vars.art, error)) {
            // The file changed under us after the check: what was read stays.
            platform::ReportFileError(PathText,
                                      "This file " + error + ". The load stopped part way.");
            if (step > 0) vars.PalleteChanged.Raise();
            return false;
        }
    }

    std::string error;
    switch (vars.context.Kind) {
        case LoadAs::Sonic1:
            if (!RipTiles256x256(vars.context, vars.art, error))
                platform::ReportFileError(PathText, "This file " + error + "." + kLargeTilesKept);
            break;
        case LoadAs::SonicCD:
            RipMmdTiles(vars);
            break;
        default:
            if (!RipTiles128x128(vars.context, vars.art, error))
                platform::ReportFileError(PathText,
                                          "This file " + error +
                                              ". The 128x128 tiles were not loaded; the earlier "
                                              "ones are kept.");
            break;
    }

    vars.PalleteChanged.Raise();
    return true;
}

}  // namespace ripper::levelart
