#include "levelart/load_sequence.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "disc/disc_image.h"
#include "levelart/art_load_measure.h"
#include "levelart/bit_routines.h"
#include "levelart/decoders.h"
#include "levelart/kinds.h"
#include "levelart/mmd_file.h"

namespace ripper::levelart {

namespace {

constexpr const char* kLargeTilesKept =
    " The 256x256 tiles were not loaded; the earlier ones are kept.";

// Below this, nothing of any kind was found: no kind is likelier than another.
constexpr double kSomething = 0.05;

Result<LoadAs> RecognisedKind(const std::string& path, const Recognition& recognition) {
    if (!recognition.kind && recognition.scores[0].score < kSomething)
        return Error{path,
                     "No game's level art was recognised in this save state. If you know "
                     "which game it comes from, give the kind with --kind."};
    if (!recognition.kind)
        return Error{path,
                     "Which game this save state comes from is not clear: it looks most "
                     "like " +
                         KindWords(recognition.scores[0].kind) + ", then like " +
                         KindWords(recognition.scores[1].kind) + ". Give the kind with --kind."};
    return *recognition.kind;
}

// The state read once, as the kind given needs it or, to recognise it, whole.
Result<Loaded> ReadAndTellKind(const LoadRequest& request) {
    Loaded loaded;
    if (request.kind) {
        loaded.kind = *request.kind;
        loaded.state = RIPPER_TRY(ReadSaveState(request.state, loaded.kind));
        return loaded;
    }
    loaded.state = RIPPER_TRY(savestate::ReadStateFile(request.state, savestate::kGensBytes));
    // Every kind needs the whole of the video RAM: a shorter file is none of them.
    RIPPER_TRY(CheckLength(request.state, loaded.state.gens.size(), savestate::kGensBytes,
                           "a save state"));
    loaded.recognition = RecogniseKind(loaded.state.gens);
    loaded.kind = RIPPER_TRY(RecognisedKind(request.state, *loaded.recognition));
    loaded.notices.push_back(
        {NoticeWhat::Recognised, "recognised as " + KindWords(loaded.kind), {}});
    return loaded;
}

// The level's MMD file on the disc image, named by the stage the state was saved in.
Result<std::vector<std::uint8_t>> MmdOnDisc(const LoadRequest& request, Loaded& loaded) {
    const std::optional<std::string> name = CdStageFileName(loaded.state.gens);
    if (!name)
        return Error{request.state,
                     "This save state names no Sonic CD stage (its zone, act and time zone), so "
                     "which file of the disc image holds its 256x256 tiles is not known. Give "
                     "the level's MMD file with --mmd."};
    const std::optional<std::vector<std::uint8_t>> file =
        RIPPER_TRY(disc::ReadDiscFile(request.disc, *name, kMmdBytesNeeded));
    if (!file)
        return Error{request.disc, "The disc image holds no file " + *name +
                                       ", the stage this save state was saved in. Give the "
                                       "level's MMD file with --mmd."};
    if (file->size() < kMmdBytesNeeded || !IsLevelMmdHeader(*file))
        return Error{request.disc, "The disc image's " + *name +
                                       " is not a Sonic CD level's MMD file. Give the level's "
                                       "MMD file with --mmd."};
    const std::filesystem::path disc(std::u8string(request.disc.begin(), request.disc.end()));
    const std::u8string discName = disc.filename().u8string();
    loaded.notices.push_back(
        {NoticeWhat::LargeTilesFrom,
         "large tiles from " + *name + " in " + std::string(discName.begin(), discName.end()),
         {}});
    return *file;
}

// The CD kind's large tiles from its MMD file, or the disc image holding it: one named is needed,
// one chosen may fail.
Result<void> LoadMmdTiles(const LoadRequest& request, Loaded& loaded, LevelArt& art) {
    if (request.mmd.empty() && !request.disc.empty()) {
        RipTiles256x256(RIPPER_TRY(MmdOnDisc(request, loaded)), loaded.kind, art);
        return {};
    }
    if (!request.mmd.empty()) {
        const std::vector<std::uint8_t> mmd = RIPPER_TRY(ReadMmd(request.mmd));
        RIPPER_TRY(DecodeMmd(mmd, art, request.mmd, loaded.kind));
        loaded.mmd = request.mmd;
        return {};
    }
    // The level program in the state's own Word RAM, where it runs.
    const std::vector<std::uint8_t>& wordRam = loaded.state.wordRam;
    if (!wordRam.empty() && IsLevelMmdHeader(wordRam)) {
        RipTiles256x256(wordRam, loaded.kind, art);
        loaded.notices.push_back(
            {NoticeWhat::LargeTilesFrom, "large tiles from the level's MMD file in Word RAM", {}});
        return {};
    }
    if (!request.chooseMmd && !wordRam.empty())
        return Error{request.state,
                     "This Sonic CD save state's Word RAM holds no level's MMD file (another "
                     "program, or none). Give the level's MMD file with --mmd FILE, or the "
                     "game's disc image with --disc IMAGE."};
    if (!request.chooseMmd)
        return Error{request.state,
                     "This is a Sonic CD save state, whose 256x256 tiles are in an MMD "
                     "file: give it with --mmd FILE, or the game's disc image with --disc "
                     "IMAGE."};
    const std::string path = request.chooseMmd(std::exchange(loaded.notices, {}));
    if (path.empty()) return {};  // none chosen: the earlier 256x256 tiles stay
    loaded.mmd = path;
    const Result<std::vector<std::uint8_t>> mmd = ReadMmd(path);
    if (!mmd) {
        loaded.notices.push_back(
            {NoticeWhat::LargeTilesKept, mmd.error().what + kLargeTilesKept, mmd.error().file});
        return {};
    }
    RipTiles256x256(*mmd, loaded.kind, art);
    return {};
}

}  // namespace

std::optional<LoadAs> KindFromText(const std::string& text) {
    for (LoadAs kind : AllKinds())
        if (text == ItemText(kind)) return kind;
    return std::nullopt;
}

const char* NoticeOf(LoadAs kind) {
    const std::string& notice = Describe(kind).notice;
    return notice.empty() ? nullptr : notice.c_str();
}

std::optional<Notice> TakeShiftFallbackNotice() {
    if (std::optional<std::string> text = RunShiftRoutines().TakeFallbackNotice())
        return Notice{NoticeWhat::ShiftFallback, std::move(*text), {}};
    return std::nullopt;
}

Result<Loaded> Load(const LoadRequest& request, LevelArt& art) {
    Loaded loaded = RIPPER_TRY(ReadAndTellKind(request));
    const std::vector<std::uint8_t>& state = loaded.state.gens;
    const LoadAs kind = loaded.kind;
    if (const char* notice = NoticeOf(kind); notice && request.kindNotice)
        loaded.notices.push_back({NoticeWhat::Kind, notice, {}});

    // No earlier game's large tiles stay behind for the previews and the Dump.
    EmptyTablesNotFilledBy(kind, art);
    PalleteSource source = request.source;
    if (const auto problem = PalleteSourceProblem(kind, source);
        problem && request.dryWhereNoWater) {
        source = PalleteSource::GameCopy;
        loaded.notices.push_back(
            {NoticeWhat::Doubtful, *problem + " Its palette is the game's own copy.", {}});
    }
    RIPPER_TRY(DecodeSaveState(state, kind, art, request.state, source));
    if (BlocksOf(kind).largeTilesInMmd) RIPPER_TRY(LoadMmdTiles(request, loaded, art));

    if (std::optional<Notice> fallback = TakeShiftFallbackNotice())
        loaded.notices.push_back(std::move(*fallback));
    if (loaded.state.format == savestate::Format::Unknown)
        loaded.notices.push_back({NoticeWhat::UnknownFormat, savestate::kUnknownFormat, {}});
    if (PalleteBlockIsZero(state, kind, source))
        loaded.notices.push_back({NoticeWhat::PalleteAllZero, kPalleteAllZero, {}});
    // A kind given wrong shows nothing, or the wrong art: say so rather than leave it silent.
    std::optional<std::string> mismatch;
    if (!loaded.recognition) {
        mismatch = EmptyTablesNotice(state, kind);
        if (!mismatch) {
            const Recognition recognition = RecogniseKind(state);  // once for both
            mismatch = OtherKindNotice(recognition, kind);
            if (!mismatch) mismatch = UnlikeKindNotice(recognition, kind);
        }
        if (mismatch) loaded.notices.push_back({NoticeWhat::KindMismatch, *mismatch, {}});
    }
    // A state saved before the level's art was all loaded rips garbled: say so.
    if (!mismatch)
        if (std::optional<std::string> notLoaded = ArtNotLoadedNotice(state, art, kind))
            loaded.notices.push_back({NoticeWhat::ArtNotLoaded, std::move(*notLoaded), {}});
    // What the reader saw that was doubtful, though the file was read.
    for (const std::string& doubt : loaded.state.notices)
        loaded.notices.push_back({NoticeWhat::Doubtful, doubt, {}});
    return loaded;
}

std::optional<std::string> UnlikeKindNotice(const Recognition& recognition, LoadAs kind) {
    // Under this, next to nothing of the kind is there: random bytes score 0.
    constexpr double kUnlike = 0.1;
    for (const KindScore& score : recognition.scores) {
        if (score.kind != kind || score.score >= kUnlike) continue;
        char figure[16];
        std::snprintf(figure, sizeof figure, "%.2f", score.score);
        return "This save state does not look like " + KindWords(kind) + " (it scores " + figure +
               " of 1 for that kind); it was read as one all the same, as asked.";
    }
    return std::nullopt;
}

}  // namespace ripper::levelart
