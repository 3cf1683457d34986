// A CD-ROM disc image as emulators play them, read far enough to take one file out of it: an
// ISO 9660 image of 2048-byte sectors (.iso), or a cue sheet (.cue) naming the file of its first
// data track, of 2048-byte or raw 2352-byte sectors (mode 1, or mode 2 form 1). Only the root
// directory is searched, where the games keep their files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ripper::disc {

inline constexpr std::uint32_t kUserBytes = 2048;  // a sector's data
inline constexpr std::uint32_t kRawBytes = 2352;   // a sector with its sync, header and codes

// Where a data track's sectors lie in a file.
struct Track {
    std::string file;                        // the track's file (as the cue names it, or the image)
    std::uint32_t sectorBytes = kUserBytes;  // kUserBytes or kRawBytes
    std::uint64_t start = 0;                 // where its sector 0 starts in the file
};

// The first data track of a cue sheet's text, its file as the sheet names it; an error saying
// what is wrong when there is none (file names the sheet).
Result<Track> ParseCue(std::string_view text, const std::string& file);

// Reads bytes of a track's file: exactly out.size() from offset, or an error.
using ReadBytes = std::function<Result<void>(std::uint64_t offset, std::span<std::uint8_t> out)>;

// The file named (in any case, without its ";1" version) in the root directory of the ISO 9660
// file system on the track: its first `limit` bytes at most. None when there is no such file;
// an error when the track holds no ISO 9660 file system or breaks it (image names it).
Result<std::optional<std::vector<std::uint8_t>>> ReadRootFile(const ReadBytes& read,
                                                              const Track& track,
                                                              const std::string& name,
                                                              std::size_t limit,
                                                              const std::string& image);

// The same from a disc image on disk: a .cue sheet (any case) and the track file it names,
// beside it; any other file an image of 2048-byte sectors, or of 2352-byte ones when it starts
// with a raw sector's sync.
Result<std::optional<std::vector<std::uint8_t>>> ReadDiscFile(const std::string& image,
                                                              const std::string& name,
                                                              std::size_t limit);

}  // namespace ripper::disc
