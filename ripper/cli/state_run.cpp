#include "cli/state_run.h"

#include <cstdio>
#include <filesystem>

#include "cli/usage.h"
#include "levelart/art_load_measure.h"
#include "levelart/bit_routines.h"
#include "levelart/decoders.h"
#include "levelart/kind_recognition.h"
#include "levelart/load_sequence.h"

namespace ripper::cli {

namespace {

using levelart::LoadAs;

std::string Score(double score) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", score);
    return text;
}

// What the reader found, for --verbose: "a RetroArch save state (Genesis Plus GX core)".
std::string FormatWords(const savestate::StateImage& state) {
    if (state.format == savestate::Format::Unknown) return "a file of no known format";
    std::string words = std::string("a ") + savestate::FormatName(state.format) + " save state";
    if (state.inner != state.format)
        words += std::string(" (") + savestate::FormatName(state.inner) + " core)";
    return words;
}

Result<LoadAs> Recognised(const std::string& path, const savestate::StateImage& state,
                          Reporter& reporter) {
    // Every kind needs the whole of the video RAM: a shorter file is none of them.
    RIPPER_TRY(
        levelart::CheckLength(path, state.gens.size(), savestate::kGensBytes, "a save state"));
    const levelart::Recognition recognition = levelart::RecogniseKind(state.gens);
    for (const levelart::KindScore& score : recognition.scores)
        reporter.Detail(path, levelart::KindWords(score.kind) + ": " + Score(score.score) + " (" +
                                  score.why + ")");
    // Below this, nothing of any kind was found: no kind is likelier than another.
    constexpr double kSomething = 0.05;
    if (!recognition.kind && recognition.scores[0].score < kSomething)
        return Error{path,
                     "No game's level art was recognised in this save state. If you know "
                     "which game it comes from, give the kind with --kind."};
    if (!recognition.kind)
        return Error{path,
                     "Which game this save state comes from is not clear: it looks most "
                     "like " +
                         levelart::KindWords(recognition.scores[0].kind) + ", then like " +
                         levelart::KindWords(recognition.scores[1].kind) +
                         ". Give the kind with --kind."};
    reporter.About(path, "recognised as " + levelart::KindWords(*recognition.kind));
    return *recognition.kind;
}

}  // namespace

void Reporter::Once(const std::string& text) {
    if (verbosity_ == Verbosity::Quiet || !said_.insert(text).second) return;
    Notice(err_, text);
}

void Reporter::About(const std::string& file, const std::string& text) {
    if (verbosity_ == Verbosity::Quiet) return;
    std::fprintf(err_, "%s: %s: %s\n", kProgramName, Printable(NativePath(file)).c_str(),
                 Printable(text).c_str());
}

void Reporter::Detail(const std::string& file, const std::string& text) {
    if (verbosity_ == Verbosity::Verbose) About(file, text);
}

Result<LoadedState> LoadState(const std::string& path, const StateRequest& request,
                              Reporter& reporter) {
    LoadedState loaded;
    const std::uint32_t needed =
        request.kind ? levelart::SaveStateBytesNeeded(*request.kind) : savestate::kGensBytes;
    loaded.state = RIPPER_TRY(savestate::ReadStateFile(path, needed));
    reporter.Detail(path, FormatWords(loaded.state));
    loaded.kind =
        request.kind ? *request.kind : RIPPER_TRY(Recognised(path, loaded.state, reporter));
    if (loaded.kind == LoadAs::SonicCD && request.mmd.empty())
        return Error{path,
                     "This is a Sonic CD save state, whose 256x256 tiles are in an MMD "
                     "file: give it with --mmd FILE."};
    loaded.art = std::make_unique<levelart::LevelArt>();
    // The tables are this state's own, and gone if it fails: they are filled in place.
    RIPPER_TRY(levelart::RipStateImageInPlace(*loaded.art, loaded.state, path, loaded.kind,
                                              loaded.kind == LoadAs::SonicCD ? request.mmd : "",
                                              request.source));
    if (loaded.state.format == savestate::Format::Unknown)
        reporter.About(path, savestate::kUnknownFormat);
    if (const char* notice = levelart::NoticeOf(loaded.kind)) reporter.Once(notice);
    if (auto notice = levelart::RunShiftRoutines().TakeFallbackNotice()) reporter.Once(*notice);
    if (levelart::PalleteBlockIsZero(loaded.state.gens, loaded.kind, request.source))
        reporter.About(path, levelart::kPalleteAllZero);
    if (request.kind)
        if (const auto empty = levelart::EmptyTablesNotice(loaded.state.gens, loaded.kind))
            reporter.About(path, *empty);
    // A state saved before the level's art was all loaded rips garbled: say so.
    if (const auto notLoaded =
            levelart::ArtNotLoadedNotice(loaded.state.gens, *loaded.art, loaded.kind))
        reporter.About(path, *notLoaded);
    return loaded;
}

int ForEachState(const std::vector<std::string>& states, const std::string& out,
                 const StateRequest& request, Reporter& reporter, std::FILE* err,
                 const StateWork& work,
                 const std::function<std::optional<Error>(const std::string& path)>& refusal) {
    const std::vector<std::string> folders = OutputFolders(out, states);
    int status = kExitSuccess;
    for (std::size_t n = 0; n < states.size(); ++n) {
        const std::string& path = states[n];
        int done = kExitSuccess;
        if (const std::optional<Error> refused = refusal ? refusal(path) : std::nullopt) {
            done = Failure(err, *refused);
        } else if (const Result<LoadedState> loaded = LoadState(path, request, reporter)) {
            done = work(path, *loaded, folders[n]);
        } else {
            done = Failure(err, loaded.error(), " Nothing was loaded.");
        }
        if (done != kExitSuccess) status = done;
    }
    return status;
}

std::vector<std::string> OutputFolders(const std::string& out,
                                       const std::vector<std::string>& states) {
    if (states.size() == 1) return {out};
    std::vector<std::string> folders;
    std::set<std::string> taken;
    for (const std::string& state : states) {
        const std::filesystem::path file(std::u8string(state.begin(), state.end()));
        const std::u8string stem = file.stem().u8string();
        const std::string base = stem.empty() ? "state" : std::string(stem.begin(), stem.end());
        std::string name = base;
        for (int n = 2; !taken.insert(name).second; ++n) name = base + "-" + std::to_string(n);
        folders.push_back(out + "/" + name);
    }
    return folders;
}

}  // namespace ripper::cli
