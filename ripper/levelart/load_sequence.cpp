#include "levelart/load_sequence.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "levelart/art_load_measure.h"
#include "levelart/bit_routines.h"
#include "levelart/decoders.h"
#include "levelart/kind_recognition.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace ripper::levelart {

namespace {

using platform::Buttons;
using platform::Icon;

constexpr const char* kNothingLoaded = " Nothing was loaded.";
constexpr const char* kLargeTilesKept =
    " The 256x256 tiles were not loaded; the earlier ones are kept.";

void ShowNotice(LoadAs kind) {
    if (const char* notice = NoticeOf(kind))
        platform::CurrentDialogs().MessageBox(notice, "Hold up!", Icon::Information, Buttons::Ok);
}

// The CD kind's large tiles come from an MMD file the user picks now.
void RipMmdTiles(RipContext& context, LevelArt& staged) {
    const platform::FileDialogSetup setup{
        platform::ProgramFolder(), "Open a Sonic CD MMD File", {{"Sonic CD MMD File", "*.mmd"}}};
    const std::string path = platform::CurrentDialogs().OpenFile(setup);
    if (path.empty()) return;  // cancelled: the earlier 256x256 tiles stay
    context.MmdPath = path;
    const Result<std::vector<std::uint8_t>> mmd = ReadMmd(path);
    if (!mmd) return platform::ReportError(mmd.error(), kLargeTilesKept);
    RipTiles256x256(*mmd, LoadAs::SonicCD, staged);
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

void ReportShiftFallback() {
    if (const std::optional<std::string> notice = RunShiftRoutines().TakeFallbackNotice())
        platform::CurrentDialogs().MessageBox(*notice, "Information", Icon::Information,
                                              Buttons::Ok);
}

Result<savestate::StateImage> RipSaveState(LevelArt& art, const std::string& statePath, LoadAs kind,
                                           const std::string& mmdPath, PalleteSource source) {
    savestate::StateImage state = RIPPER_TRY(ReadSaveState(statePath, kind));
    RIPPER_TRY(RipStateImage(art, state, statePath, kind, mmdPath, source));
    return state;
}

Result<void> RipStateImage(LevelArt& art, const savestate::StateImage& state,
                           const std::string& statePath, LoadAs kind, const std::string& mmdPath,
                           PalleteSource source) {
    auto staged = std::make_unique<LevelArt>(art);
    RIPPER_TRY(RipStateImageInPlace(*staged, state, statePath, kind, mmdPath, source));
    art = *staged;
    return {};
}

Result<void> RipStateImageInPlace(LevelArt& fresh, const savestate::StateImage& state,
                                  const std::string& statePath, LoadAs kind,
                                  const std::string& mmdPath, PalleteSource source) {
    std::vector<std::uint8_t> mmd;
    if (BlocksOf(kind).largeTilesInMmd) mmd = RIPPER_TRY(ReadMmd(mmdPath));
    RIPPER_TRY(DecodeSaveState(state.gens, kind, fresh, statePath, source));
    if (BlocksOf(kind).largeTilesInMmd) RIPPER_TRY(DecodeMmd(mmd, fresh, mmdPath));
    return {};
}

bool LoadSaveState(ModVars& vars, const std::string& PathText, const std::string& KindText) {
    if (PathText.empty()) {
        platform::CurrentDialogs().MessageBox("You should select a Save State!", "Error!",
                                              Icon::Error, Buttons::Ok);
        return false;
    }

    const std::optional<LoadAs> named = KindFromText(KindText);
    const LoadAs kind = named.value_or(vars.context.Kind);
    // Read once, before anything changes, so that a bad file loses nothing.
    Result<savestate::StateImage> read = ReadSaveState(PathText, kind);
    if (!read) {
        platform::ReportError(read.error(), kNothingLoaded);
        return false;
    }
    const std::vector<std::uint8_t>& state = read->gens;
    const PalleteSource source = vars.context.Source;

    vars.context.SaveStatePath = PathText;
    if (named) {
        vars.context.Kind = *named;
        ShowNotice(*named);
    }

    // The tables change together at the end: nothing draws from half a load.
    auto staged = std::make_unique<LevelArt>(vars.art);
    RipPallete(state, kind, *staged, source);
    RipTiles8x8(state, kind, *staged);
    RipTiles16x16(state, kind, *staged);
    if (BlocksOf(kind).largeTilesInMmd)
        RipMmdTiles(vars.context, *staged);
    else if (Fills256x256(kind))
        RipTiles256x256(state, kind, *staged);
    else
        RipTiles128x128(state, kind, *staged);
    vars.art = *staged;

    ReportShiftFallback();
    if (read->format == savestate::Format::Unknown)
        platform::CurrentDialogs().MessageBox(savestate::kUnknownFormat, "Information",
                                              Icon::Information, Buttons::Ok);
    if (PalleteBlockIsZero(state, kind, source))
        platform::CurrentDialogs().MessageBox(kPalleteAllZero, "Information", Icon::Information,
                                              Buttons::Ok);
    // A kind chosen wrong shows nothing, or the wrong art: say so rather than leave it silent.
    std::optional<std::string> mismatch = EmptyTablesNotice(state, kind);
    if (!mismatch) mismatch = OtherKindNotice(state, kind);
    if (mismatch)
        platform::CurrentDialogs().MessageBox(*mismatch, "Information", Icon::Information,
                                              Buttons::Ok);
    // A state saved before the level's art was all loaded rips garbled: say so.
    if (!mismatch)
        if (const std::optional<std::string> notLoaded = ArtNotLoadedNotice(state, vars.art, kind))
            platform::CurrentDialogs().MessageBox(*notLoaded, "Information", Icon::Information,
                                                  Buttons::Ok);
    // Kept for what is read from the state after the load (its level layout, its colour RAM):
    // the file may have changed since.
    vars.context.SaveStateFormat = read->format;
    vars.context.SaveState = std::move(read->gens);
    vars.PalleteChanged.Raise();
    return true;
}

}  // namespace ripper::levelart
