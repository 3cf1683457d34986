#include "cli/info_command.h"

#include <algorithm>

#include "cli/usage.h"
#include "levelart/kind_recognition.h"
#include "savestate/state_file.h"

namespace ripper::cli {

namespace {

// "64 KB", or the bytes when they are not whole kilobytes; "none" for none.
std::string Amount(std::size_t bytes) {
    if (bytes == 0) return "none";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

// How much of a part a Gens layout of `size` bytes holds.
std::size_t Held(std::size_t size, std::uint32_t offset, std::uint32_t length) {
    return size <= offset ? 0 : std::min<std::size_t>(size - offset, length);
}

void Describe(const std::string& path, const savestate::StateImage& state, std::FILE* out) {
    using namespace savestate;
    std::string format = state.format == Format::Unknown
                             ? "a file of no known format, read as a Gens save state"
                             : std::string("a ") + FormatName(state.format) + " save state";
    if (state.inner != state.format && state.inner != Format::Unknown)
        format += std::string(" (") + FormatName(state.inner) + " core)";
    std::fprintf(out, "%s: %s\n", Printable(NativePath(path)).c_str(), format.c_str());

    const std::size_t size = state.gens.size();
    const std::size_t colors = Held(size, kGensCram, 2 * kCramColors) / 2;
    std::fprintf(out, "  work RAM: %s; video RAM: %s; colours: %zu; Z80 RAM: %s\n",
                 Amount(Held(size, kGensWorkRam, kWorkRamBytes)).c_str(),
                 Amount(Held(size, kGensVram, kVramBytes)).c_str(), colors,
                 Amount(state.hasZ80Ram ? Held(size, kGensZ80Ram, kZ80RamBytes) : 0).c_str());

    const levelart::Recognition recognition = levelart::RecogniseKind(state.gens);
    for (const levelart::KindScore& score : recognition.scores)
        std::fprintf(out, "  %s: %.2f (%s)\n", levelart::ItemText(score.kind), score.score,
                     score.why.c_str());
    if (recognition.kind)
        std::fprintf(out, "  recognised as %s\n", levelart::KindWords(*recognition.kind).c_str());
    else
        std::fprintf(out, "  no kind is clearly best: rip it with --kind\n");
}

}  // namespace

int StateInfo(const std::vector<std::string>& states, std::FILE* out, std::FILE* err) {
    int status = kExitSuccess;
    for (const std::string& path : states) {
        const Result<savestate::StateImage> state =
            savestate::ReadStateFile(path, savestate::kGensBytes);
        if (state) {
            Describe(path, *state, out);
            // What was doubtful in the file, on stderr as in every command.
            for (const std::string& notice : state->notices)
                std::fprintf(err, "%s: %s: %s\n", kProgramName, Printable(NativePath(path)).c_str(),
                             Printable(notice).c_str());
        } else
            status = Failure(err, state.error());
    }
    return Finish(out, err, status);
}

}  // namespace ripper::cli
