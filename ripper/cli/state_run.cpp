#include "cli/state_run.h"

#include <cstdio>
#include <filesystem>

#include "cli/output_folder.h"
#include "cli/usage.h"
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
    loaded.art = std::make_unique<levelart::LevelArt>();
    // The tables are this state's own, and gone if it fails: they are filled in place.
    Result<levelart::Loaded> done = levelart::Load({.state = path,
                                                    .kind = request.kind,
                                                    .mmd = request.mmd,
                                                    .disc = request.disc,
                                                    .source = request.source},
                                                   *loaded.art);
    if (!done) return std::move(done).error();
    loaded.kind = done->kind;
    loaded.state = std::move(done->state);
    reporter.Detail(path, FormatWords(loaded.state));
    if (done->recognition)
        for (const levelart::KindScore& score : done->recognition->scores)
            reporter.Detail(path, levelart::KindWords(score.kind) + ": " + Score(score.score) +
                                      " (" + score.why + ")");
    for (const levelart::Notice& notice : done->notices) {
        if (notice.what == levelart::NoticeWhat::Kind ||
            notice.what == levelart::NoticeWhat::ShiftFallback)
            reporter.Once(notice.text);
        else
            reporter.About(notice.file.empty() ? path : notice.file, notice.text);
    }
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
        const std::string base = StateFolderName(std::string(stem.begin(), stem.end()));
        std::string name = base;
        for (int n = 2; !taken.insert(name).second; ++n) name = base + "-" + std::to_string(n);
        folders.push_back(out + "/" + name);
    }
    return folders;
}

}  // namespace ripper::cli
