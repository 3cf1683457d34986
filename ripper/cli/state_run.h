// What the rip and level commands share: their save states read one after another, each
// recognised unless the kind is given, its tables ripped; where each one's files go; and what
// the run says on stderr besides its errors.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/result.h"
#include "levelart/tables.h"
#include "savestate/state_file.h"

namespace ripper::cli {

enum class Verbosity { Quiet, Normal, Verbose };

// The notices of a run: a kind's notice once however many states are of that kind, a state's
// own notices named after it; none with --quiet. With --verbose also what was recognised and why.
class Reporter {
public:
    Reporter(std::FILE* err, Verbosity verbosity) : err_(err), verbosity_(verbosity) {}

    // "ripper-cli: <text>", once per run.
    void Once(const std::string& text);
    // "ripper-cli: <file>: <text>".
    void About(const std::string& file, const std::string& text);
    // The same, with --verbose only.
    void Detail(const std::string& file, const std::string& text);

private:
    std::FILE* err_;
    Verbosity verbosity_;
    std::set<std::string> said_;
};

// How each save state of a run is to be read.
struct StateRequest {
    std::optional<levelart::LoadAs> kind;  // none: recognised from each state
    std::string mmd;                       // the Sonic CD states' MMD file
    std::string disc;                      // or their disc image
    levelart::PalleteSource source = levelart::PalleteSource::GameCopy;
};

// A save state read and ripped.
struct LoadedState {
    levelart::LoadAs kind = levelart::LoadAs::Sonic1;
    savestate::StateImage state;
    std::unique_ptr<levelart::LevelArt> art;
};

// Reads the save state once, recognises its kind when the request gives none, and rips its
// tables; says through reporter what a user should know of it. An error names the file: one
// that cannot be read, one whose kind is not clear (the two likeliest are named), a Sonic CD
// state without its MMD file.
Result<LoadedState> LoadState(const std::string& path, const StateRequest& request,
                              Reporter& reporter);

// What a command does with one state once it is loaded: writes its files into its folder and
// gives the exit status of that state.
using StateWork = std::function<int(const std::string& path, const LoadedState& loaded,
                                    const std::string& folder)>;

// Loads each state in turn and hands it to work; a state that cannot be loaded is reported on err
// ("... Nothing was loaded.") and the others go on. The run's exit status is the last failure's,
// or success. A refusal, when given, is said for a state in place of loading it.
int ForEachState(const std::vector<std::string>& states, const std::string& out,
                 const StateRequest& request, Reporter& reporter, std::FILE* err,
                 const StateWork& work,
                 const std::function<std::optional<Error>(const std::string& path)>& refusal = {});

// The folder each state's files go to: out itself for one state; for several, out/<name> with
// the name of each state's file without its extension, made one that stays inside out
// (StateFolderName), "-2", "-3"... added where two would share a folder.
std::vector<std::string> OutputFolders(const std::string& out,
                                       const std::vector<std::string>& states);

}  // namespace ripper::cli
