// Fuzz target of the disc image reader: the input as a cue sheet's text, and as a track of
// 2048-byte and of raw 2352-byte sectors from which one file of the root directory is read. A
// refusal names the image and says what is wrong in sentences; a file read is no longer than asked.

#include "disc/disc_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckError(const ripper::Error& error, const std::string& file) {
    if (error.file != file || error.what.empty() || error.what.back() != '.') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ripper::disc;
    const ripper::Result<Track> cue =
        ParseCue(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.cue");
    if (!cue) CheckError(cue.error(), "fuzz.cue");
    const ReadBytes read = [&](std::uint64_t offset,
                               std::span<std::uint8_t> out) -> ripper::Result<void> {
        if (offset > size || out.size() > size - offset)
            return ripper::Error{"fuzz.iso", "The file ends before the bytes asked for."};
        std::copy_n(data + offset, out.size(), out.begin());
        return {};
    };
    constexpr std::size_t kLimit = 0x30000;
    for (const std::uint32_t sectorBytes : {kUserBytes, kRawBytes}) {
        const auto file =
            ReadRootFile(read, Track{"fuzz.iso", sectorBytes, 0}, "R11A__.MMD", kLimit, "fuzz.iso");
        if (!file)
            CheckError(file.error(), "fuzz.iso");
        else if (*file && (*file)->size() > kLimit)
            std::abort();
    }
    return 0;
}
