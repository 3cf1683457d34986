#include "cli/screen_command.h"

#include "cli/output_folder.h"
#include "cli/state_run.h"
#include "cli/usage.h"
#include "platform/files.h"
#include "savestate/state_file.h"
#include "tiles/screen.h"

namespace ripper::cli {

namespace {

// The screen of one state into its folder; the exit status of that state.
int ScreenOf(const std::string& path, const std::string& folder, std::FILE* out, std::FILE* err) {
    const Result<savestate::StateImage> state =
        savestate::ReadStateFile(path, savestate::kGensBytes);
    if (!state) return Failure(err, state.error(), " Nothing was drawn.");
    Result<tiles::ScreenFrame> frame = tiles::DrawScreen(*state);
    if (!frame) {
        Error error = std::move(frame).error();
        error.file = path;
        return Failure(err, error, " No screen was drawn.");
    }
    if (const Result<void> made = MakeFolder(folder); !made) return Failure(err, made.error());
    const auto cram = savestate::GensCram(state->gens);
    const std::vector<Result<void>> written =
        WriteAll({{"screen.png",
                   [&](const std::string& file) -> Result<void> {
                       platform::SafeFileWriter writer(file);
                       if (Result<void> png = tiles::WriteScreenPng(*frame, cram, writer); !png) {
                           Error error = std::move(png).error();
                           if (error.file.empty()) error.file = file;
                           return error;
                       }
                       return writer.Commit();
                   }}},
                 folder);
    if (!written.front()) return Failure(err, written.front().error());
    std::fprintf(out, "%s: %u x %u pixels\n", Printable(NativePath(folder + "/screen.png")).c_str(),
                 frame->width, frame->height);
    return kExitSuccess;
}

}  // namespace

int Screen(const std::vector<std::string>& states, const std::string& folder, std::FILE* out,
           std::FILE* err) {
    const std::vector<std::string> folders = OutputFolders(folder, states);
    int status = kExitSuccess;
    for (std::size_t n = 0; n < states.size(); ++n)
        if (const int one = ScreenOf(states[n], folders[n], out, err); one != kExitSuccess)
            status = one;
    return Finish(out, err, status);
}

}  // namespace ripper::cli
