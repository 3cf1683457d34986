// The kinds a run knows: the five built in, then those of the kind files the user gave or keeps
// in a kinds folder, each named by a LoadAs in the order they were taken.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "levelart/kind_description.h"
#include "levelart/tables.h"

namespace ripper::levelart {

struct KnownKind {
    KindDescription description;
    std::string origin;  // "built in", or the path of its file
    std::string text;    // the TOML it was read from
};

class KindRegistry {
public:
    // The five built-in kinds only.
    KindRegistry();

    // Every kind, built-in first.
    std::vector<LoadAs> All() const;
    const KnownKind& Known(LoadAs kind) const;
    const KindDescription& Describe(LoadAs kind) const { return Known(kind).description; }

    // The kind whose name or short name is the text, in any case.
    std::optional<LoadAs> Named(std::string_view text) const;

    // Adds the kind the text describes; refused, naming origin, when it is not valid or shares a
    // name or short name with a kind already known.
    Result<LoadAs> Add(std::string_view text, const std::string& origin);
    // The same from a file (at most 64 KB).
    Result<LoadAs> AddFile(const std::string& path);
    // Every *.toml file of the folder, in the order of their names; a folder that is not there
    // adds nothing. Each file refused is one error; the others are still added.
    std::vector<Error> AddFolder(const std::string& folder);

private:
    std::deque<KnownKind> kinds_;  // a deque: what Describe gave stays where it is
};

// The run's kinds. Kinds are added while the program starts, before anything reads them.
KindRegistry& RunKinds();

// What the run knows of one kind.
inline const KindDescription& Describe(LoadAs kind) { return RunKinds().Describe(kind); }
inline std::vector<LoadAs> AllKinds() { return RunKinds().All(); }

// The folders kind files are found in, in the order they are read: the user's configuration
// folder (~/.config/kestova-ripper/kinds, %APPDATA%\Kestova Ripper\kinds), then kinds/ beside
// the program.
std::vector<std::string> KindFolders();

// Adds the kinds of every kinds folder to the run's; gives the files refused.
std::vector<Error> AddKindFolders();

}  // namespace ripper::levelart
