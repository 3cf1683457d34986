#include "disc/disc_image.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/files.h"

namespace ripper::disc {

namespace {

constexpr std::uint32_t kVolumeDescriptors = 16;  // the first sector after the system area
constexpr std::uint32_t kMostDescriptors = 64;
constexpr std::size_t kMostDirectoryBytes = 1u << 20;
constexpr std::uint8_t kSync[12] = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The user data of one sector of the track.
Result<void> ReadSector(const ReadBytes& read, const Track& track, std::uint32_t sector,
                        std::span<std::uint8_t, kUserBytes> out, const std::string& image) {
    const std::uint64_t at = track.start + std::uint64_t{sector} * track.sectorBytes;
    if (track.sectorBytes == kUserBytes) return read(at, out);
    std::array<std::uint8_t, kRawBytes> raw;
    if (Result<void> done = read(at, raw); !done)
        return Error{image, "Sector " + std::to_string(sector) + " is past the end of the track."};
    std::size_t data = 0;
    if (std::memcmp(raw.data(), kSync, sizeof kSync) != 0)
        data = 0;
    else if (raw[15] == 1)
        data = 16;
    else if (raw[15] == 2 && (raw[18] & 0x20) == 0)  // the submode's form bit clear: form 1
        data = 24;
    if (data == 0)
        return Error{image, "Sector " + std::to_string(sector) +
                                " is not a data sector of mode 1 or mode 2 form 1."};
    std::copy_n(raw.begin() + data, kUserBytes, out.begin());
    return {};
}

// `length` bytes of the sectors from `sector` on.
Result<std::vector<std::uint8_t>> ReadExtent(const ReadBytes& read, const Track& track,
                                             std::uint32_t sector, std::size_t length,
                                             const std::string& image) {
    std::vector<std::uint8_t> bytes((length + kUserBytes - 1) / kUserBytes * kUserBytes);
    for (std::size_t n = 0; n * kUserBytes < bytes.size(); ++n) {
        if (sector + n > UINT32_MAX)
            return Error{image, "A file of the disc lies past its last possible sector."};
        RIPPER_TRY(ReadSector(
            read, track, static_cast<std::uint32_t>(sector + n),
            std::span<std::uint8_t, kUserBytes>(bytes.data() + n * kUserBytes, kUserBytes), image));
    }
    bytes.resize(length);
    return bytes;
}

// The name of a directory record without its version (";1") and a trailing dot.
std::string RecordName(std::span<const std::uint8_t> record) {
    std::string name(reinterpret_cast<const char*>(record.data() + 33), record[32]);
    if (const auto semicolon = name.find(';'); semicolon != std::string::npos)
        name.resize(semicolon);
    if (!name.empty() && name.back() == '.') name.pop_back();
    return Upper(name);
}

}  // namespace

Result<Track> ParseCue(std::string_view text, const std::string& file) {
    std::string currentFile;
    bool inData = false;
    Track track;
    std::size_t line = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++line;
        while (!row.empty() && std::isspace(static_cast<unsigned char>(row.front())))
            row.remove_prefix(1);
        while (!row.empty() && std::isspace(static_cast<unsigned char>(row.back())))
            row.remove_suffix(1);
        const std::size_t space = row.find_first_of(" \t");
        const std::string command = Upper(row.substr(0, space));
        std::string_view rest = space == std::string_view::npos ? "" : row.substr(space + 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (command == "FILE") {
            if (!rest.empty() && rest.front() == '"') {
                const std::size_t close = rest.find('"', 1);
                if (close == std::string_view::npos)
                    return Error{file, "Line " + std::to_string(line) +
                                           " of the cue sheet opens a quote it does not close."};
                currentFile = std::string(rest.substr(1, close - 1));
            } else {
                currentFile = std::string(rest.substr(0, rest.find_first_of(" \t")));
            }
        } else if (command == "TRACK" && !inData) {
            // TRACK nn TYPE
            const std::size_t gap = rest.find_first_of(" \t");
            std::string type = gap == std::string_view::npos ? "" : Upper(rest.substr(gap + 1));
            type.erase(0, type.find_first_not_of(" \t"));
            if (type == "MODE1/2048") {
                track.sectorBytes = kUserBytes;
            } else if (type == "MODE1/2352" || type == "MODE2/2352") {
                track.sectorBytes = kRawBytes;
            } else if (type == "AUDIO") {
                continue;
            } else {
                return Error{file,
                             "The first data track of the cue sheet is of a kind that is "
                             "not read (" +
                                 type +
                                 "); tracks of MODE1/2048, MODE1/2352 "
                                 "and MODE2/2352 are."};
            }
            if (currentFile.empty())
                return Error{file, "The cue sheet names a track before any FILE."};
            track.file = currentFile;
            inData = true;
        } else if (command == "INDEX" && inData) {
            // INDEX 01 mm:ss:ff, where the track's sector 0 lies in its file (75 to a second).
            unsigned number = 0, minutes = 0, seconds = 0, frames = 0;
            const std::string fields(rest);
            if (std::sscanf(fields.c_str(), "%u %u:%u:%u", &number, &minutes, &seconds, &frames) ==
                    4 &&
                number == 1) {
                track.start =
                    (std::uint64_t{minutes} * 60 * 75 + seconds * 75 + frames) * track.sectorBytes;
                return track;
            }
        }
    }
    if (!inData) return Error{file, "The cue sheet names no data track."};
    return track;
}

Result<std::optional<std::vector<std::uint8_t>>> ReadRootFile(const ReadBytes& read,
                                                              const Track& track,
                                                              const std::string& name,
                                                              std::size_t limit,
                                                              const std::string& image) {
    // The primary volume descriptor: type 1, "CD001", among those from sector 16 on.
    std::array<std::uint8_t, kUserBytes> pvd{};
    for (std::uint32_t n = 0;; ++n) {
        const Result<void> got = ReadSector(read, track, kVolumeDescriptors + n, pvd, image);
        const bool descriptor = got && std::memcmp(pvd.data() + 1, "CD001", 5) == 0;
        if (!descriptor || pvd[0] == 255 || n + 1 == kMostDescriptors) {
            if (n == 0 || !got)
                return Error{image,
                             "This is not an ISO 9660 disc image: there is no volume descriptor "
                             "at sector 16. Give a .iso file, or the .cue sheet of a .bin file."};
            return Error{image, "The disc image has no primary volume descriptor."};
        }
        if (pvd[0] == 1) break;
    }
    if ((pvd[128] | pvd[129] << 8) != kUserBytes)
        return Error{image, "The disc image's blocks are not of 2048 bytes."};
    const std::uint8_t* root = pvd.data() + 156;
    const std::uint32_t rootSector = Le32(root + 2), rootBytes = Le32(root + 10);
    if (rootBytes > kMostDirectoryBytes)
        return Error{image, "The disc image's root directory claims " + std::to_string(rootBytes) +
                                " bytes."};
    const std::vector<std::uint8_t> directory =
        RIPPER_TRY(ReadExtent(read, track, rootSector, rootBytes, image));
    const std::string wanted = Upper(name);
    for (std::size_t at = 0; at < directory.size();) {
        const std::uint8_t length = directory[at];
        if (length == 0) {  // the rest of the sector is unused
            at = (at / kUserBytes + 1) * kUserBytes;
            continue;
        }
        if (length < 34 || at + length > directory.size() || 33u + directory[at + 32] > length)
            return Error{image, "A record of the disc image's root directory is broken."};
        const std::span<const std::uint8_t> record(directory.data() + at, length);
        at += length;
        if ((record[25] & 0x02) != 0 || RecordName(record) != wanted) continue;  // a folder
        const std::size_t size = std::min<std::size_t>(Le32(record.data() + 10), limit);
        return std::optional(
            RIPPER_TRY(ReadExtent(read, track, Le32(record.data() + 2), size, image)));
    }
    return std::optional<std::vector<std::uint8_t>>{};
}

Result<std::optional<std::vector<std::uint8_t>>> ReadDiscFile(const std::string& image,
                                                              const std::string& name,
                                                              std::size_t limit) {
    const std::filesystem::path imagePath(std::u8string(image.begin(), image.end()));
    std::u8string extension = imagePath.extension().u8string();
    Track track{image};
    std::string trackPath = image;
    if (Upper(std::string(extension.begin(), extension.end())) == ".CUE") {
        const std::vector<std::uint8_t> text = RIPPER_TRY(platform::ReadFileStart(image, 1u << 16));
        track = RIPPER_TRY(ParseCue(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), image));
        const std::filesystem::path named(std::u8string(track.file.begin(), track.file.end()));
        const std::u8string beside =
            (named.is_absolute() ? named : imagePath.parent_path() / named).u8string();
        trackPath.assign(beside.begin(), beside.end());
    }
    Result<platform::InputFile> file = platform::InputFile::Open(trackPath);
    if (!file) {
        if (trackPath == image) return std::move(file).error();
        return Error{image, "The cue sheet names the track file \"" + track.file +
                                "\", which cannot be read: " + file.error().what};
    }
    if (trackPath == image) {
        // A raw image starts with a sector's sync.
        std::array<std::uint8_t, sizeof kSync> start{};
        if (file->size() >= kRawBytes && file->ReadAt(0, start) &&
            std::memcmp(start.data(), kSync, sizeof kSync) == 0)
            track.sectorBytes = kRawBytes;
    }
    const ReadBytes read = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
        return file->ReadAt(offset, out);
    };
    return ReadRootFile(read, track, name, limit, image);
}

}  // namespace ripper::disc
