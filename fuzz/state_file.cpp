// Fuzz target of the save-state reader: every container (gzip, RetroArch's rzip and blocks) and
// every format (BlastEm's sections, Mednafen's sections and variables, Genesis Plus GX, KGen98),
// told from the input's first bytes as a load tells them. A refusal names the file and says what
// is wrong; what is doubtful in a state that is read is said in sentences; a state that is read is
// in the Gens layout, whole for every format but a Gens or unknown one, which is the input's own
// bytes.

#include "savestate/state_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ripper::savestate;
    std::vector<std::uint8_t> bytes(data, data + size);
    const ripper::Result<StateImage> read = DecodeStateFile(bytes, kGensBytes, "fuzz.state");
    if (!read) {
        if (read.error().file != "fuzz.state" || read.error().what.empty()) std::abort();
        return 0;
    }
    const StateImage& state = *read;
    // A notice is a sentence of its own.
    for (const std::string& notice : state.notices)
        if (notice.empty() || notice.back() != '.') std::abort();
    if (state.format == Format::Gens || state.format == Format::Unknown) {
        // Unwrapped from gzip, the bytes may be more than came in; otherwise they are the start.
        if (state.gens.size() > kGensBytes) std::abort();
        if (state.gens.size() <= size && !std::equal(state.gens.begin(), state.gens.end(), data) &&
            data[0] != 0x1F)
            std::abort();
    } else if (state.gens.size() != kGensBytes) {
        std::abort();
    }
    return 0;
}
