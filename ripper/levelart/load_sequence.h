// The load of a save state, one for both front ends: the state read once, its kind given or
// recognised, its tables decoded, and what a user should know of it given back as notices, in
// the order they are to be shown. Nothing here shows anything: the window puts the notices in
// boxes, ripper-cli prints them.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "levelart/kind_recognition.h"
#include "levelart/tables.h"
#include "savestate/state_file.h"

namespace ripper::levelart {

// The kind whose item text equals text exactly (case-sensitive), if any.
std::optional<LoadAs> KindFromText(const std::string& text);

// The notice a kind shows before its load, or nullptr.
const char* NoticeOf(LoadAs kind);

// What a notice is about: the front ends give each its own title or its own once-per-run rule.
enum class NoticeWhat {
    Kind,            // the kind's own notice (NoticeOf)
    Recognised,      // which kind the state was recognised as
    LargeTilesKept,  // the MMD file chosen could not be read; the earlier large tiles stay
    ShiftFallback,   // the Vexbit library could not be used: the program shifts by itself
    UnknownFormat,   // the file is of no known format and was read as a Gens state
    PalleteAllZero,  // the palette is all zero: the emulator may not have written it yet
    KindMismatch,    // the kind given shows nothing, the state clearly is another kind, or
                     // it scores next to nothing for the kind given
    ArtNotLoaded,    // many of the level's cells name blank patterns: saved too early?
    LargeTilesFrom,  // where the CD kind's large tiles were found (a disc's file, Word RAM)
    Doubtful,        // the file was read, but the reader found something in it doubtful
};

struct Notice {
    NoticeWhat what;
    std::string text;
    std::string file;  // the file it is about, when it is not the save state
    bool operator==(const Notice&) const = default;
};

// Asked for the CD kind's MMD file when the request names none, with the notices of the load so
// far, which it takes over (they are not given again): returns the path, empty for none, and the
// 256x256 step is then skipped.
using MmdChooser = std::function<std::string(std::vector<Notice> before)>;

struct LoadRequest {
    std::string state{};           // the save state's path
    std::optional<LoadAs> kind{};  // none: recognised from the state's own tables
    bool kindNotice = true;        // whether the kind's own notice is given
    std::string mmd{};             // the CD kind's MMD file; empty: chooseMmd asks, or refused
    std::string disc{};            // or the disc image holding it, found by the state's stage;
                                   // neither: the state's Word RAM, when it holds the level
    MmdChooser chooseMmd{};
    PalleteSource source = PalleteSource::GameCopy;
    // With PalleteSource::Water, a kind that keeps no underwater palette takes the game's copy,
    // with a notice, instead of being refused (the window's setting stays on for later loads).
    bool dryWhereNoWater = false;
};

struct Loaded {
    LoadAs kind = LoadAs::Sonic1;
    savestate::StateImage state;
    std::optional<Recognition> recognition;  // when the kind was recognised
    std::string mmd;                         // the MMD file the large tiles came from
    std::vector<Notice> notices;             // in the order they are to be shown
};

// Loads the request's save state into art, filled in place: on an error art may be part filled
// (a front end that keeps its tables on failure passes a copy). A table the kind does not fill
// keeps what it held. Errors name the file: a state that cannot be read or is too short for its
// kind, one whose kind is not clear (the two likeliest named), a CD state whose MMD file was
// neither named nor chosen for, an MMD file named that cannot be read or is none (its header),
// a disc image that cannot be read or holds no file of the state's stage.
Result<Loaded> Load(const LoadRequest& request, LevelArt& art);

// When a state loaded as the kind the user gave scores under a tenth for that kind in its
// recognition: a notice that it does not look like one (the load goes on: the user asked for it).
std::optional<std::string> UnlikeKindNotice(const Recognition& recognition, LoadAs kind);

// The notices of one who has no load to go with: the Vexbit library found unusable by a shift,
// once in the run, or nothing.
std::optional<Notice> TakeShiftFallbackNotice();

}  // namespace ripper::levelart
