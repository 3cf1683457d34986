/*
 * Builds the sample disc images in a folder: it writes a tree of MMD files, runs xorriso to turn
 * the tree into an ISO 9660 image, reads that image back, and rewraps it as raw 2352-byte mode-1
 * sectors with a one-track cue sheet. Call CanMakeDiscImages before WriteSampleDisc, because
 * WriteSampleDisc needs xorriso on the PATH. SetCdStage is separate: it writes a stage's zone,
 * act, time zone and flag bytes into Gens-layout RAM.
 */
#include "sample_disc.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "levelart/kind_description.h"
#include "levelart/mmd_file.h"
#include "platform/files.h"
#include "sample_art.h"

namespace ripper::samples {

namespace {

// On failure it puts "path: reason" in error and returns false. The callers chain these calls with
// || and &&, so the first failure stops the later writes and its message is the one kept.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (Result<void> written = platform::WriteFileSafely(path, bytes); !written) {
        error = path + ": " + written.error().what;
        return false;
    }
    return true;
}

// Builds a single-quoted shell word in which each ' becomes '\'' (close the quote, an escaped
// quote, reopen). For example, it's becomes 'it'\''s', so paths with spaces or quotes reach
// xorriso as one argument.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Packs two decimal digits into one byte, for example 59 → 5*16+9 = 0x59. Only values below 100
// fit.
std::uint8_t Bcd(unsigned value) { return static_cast<std::uint8_t>(value / 10 * 16 + value % 10); }

}  // namespace

std::vector<std::uint8_t> RawSectors(std::span<const std::uint8_t> iso) {
    // Rounds up, so a 2049-byte image gives two sectors and the second one's data is zero-padded.
    const std::size_t sectors = (iso.size() + 2047) / 2048;
    std::vector<std::uint8_t> raw(sectors * 2352, 0);
    for (std::size_t n = 0; n < sectors; ++n) {
        std::uint8_t* sector = raw.data() + n * 2352;
        // Sync pattern: bytes 0 and 11 stay zero, bytes 1 to 10 are 0xFF.
        std::fill(sector + 1, sector + 11, 0xFF);
        const std::size_t address = n + 150;  // the data track starts two seconds in
        // Sector 0 has address 150, which gives 00:02:00. Sector 4500 has address 4650, which
        // gives 01:02:00, at 75 frames a second.
        sector[12] = Bcd(static_cast<unsigned>(address / 75 / 60));
        sector[13] = Bcd(static_cast<unsigned>(address / 75 % 60));
        sector[14] = Bcd(static_cast<unsigned>(address % 75));
        sector[15] = 1;
        // Only the last sector can get fewer than 2048 bytes. Its remainder stays zero, as do
        // bytes 2064 onward of every sector.
        const std::size_t from = n * 2048, count = std::min<std::size_t>(2048, iso.size() - from);
        std::copy_n(iso.begin() + from, count, sector + 16);
    }
    return raw;
}

void SetCdStage(std::vector<std::uint8_t>& gens, std::uint8_t zone, std::uint8_t act,
                std::uint8_t timeZone, bool goodFuture) {
    // at() throws std::out_of_range if gens is shorter than an offset.
    gens.at(levelart::GensOffset(levelart::kCdZone)) = zone;
    gens.at(levelart::GensOffset(levelart::kCdAct)) = act;
    gens.at(levelart::GensOffset(levelart::kCdTimeZone)) = timeZone;
    gens.at(levelart::GensOffset(levelart::kCdGoodFuture)) = goodFuture ? 1 : 0;
}

bool CanMakeDiscImages() {
#if defined(_WIN32)
    return false;
#else
    // A zero exit status from the silenced version query means xorriso can be started. On Windows
    // it returns false, because the commands rely on /dev/null and POSIX quoting.
    return std::system("xorriso -version >/dev/null 2>&1") == 0;
#endif
}

bool WriteSampleDisc(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path files = fs::path(folder) / "disc-files";
    std::error_code failed;
    fs::create_directories(files / "DATA", failed);
    if (failed) {
        error = files.string() + ": " + failed.message();
        return false;
    }
    const std::vector<std::uint8_t> mmd = EncodeMmd(*MakeSampleArt());
    // Another stage's file: a level program whose large tiles are all zero.
    std::vector<std::uint8_t> other(mmd.size(), 0);
    std::copy_n(mmd.begin(), levelart::kMmdHeaderBytes, other.begin());
    const std::vector<std::uint8_t> text = {'K', 'E', 'S', 'T', 'O', 'V', 'A', '\n'};
    if (!Write((files / "IPX___.MMD").string(), other, error) ||
        !Write((files / "R11B__.MMD").string(), other, error) ||
        !Write((files / kSampleStageFile).string(), mmd, error) ||
        !Write((files / "R11A__.MMA").string(), other, error) ||
        // The bad future's file with no level program's header.
        !Write((files / "R11D__.MMD").string(), std::vector<std::uint8_t>(mmd.size(), 0), error) ||
        !Write((files / "README.TXT").string(), text, error) ||
        !Write((files / "DATA" / "R11A__.MMD").string(), other, error))
        return false;
    const std::string iso = folder + "/" + kSampleDiscName + ".iso";
    const std::string command = "xorriso -as mkisofs -quiet -V SAMPLE_CD -o " + Quoted(iso) + " " +
                                Quoted(files.string()) + " >/dev/null 2>&1";
    // xorriso's output is discarded, so the error names only the ISO.
    if (std::system(command.c_str()) != 0) {
        error = "xorriso could not make " + iso;
        return false;
    }
    // Reads at most 64 MiB (64 << 20 bytes) from the start of the ISO.
    const Result<std::vector<std::uint8_t>> image = platform::ReadFileStart(iso, 64u << 20);
    if (!image) {
        error = iso + ": " + image.error().what;
        return false;
    }
    const std::string bin = std::string(kSampleDiscName) + ".bin";
    // One MODE1/2352 track whose index 01 is at the file's start, with CRLF line ends.
    const std::string cue =
        "FILE \"" + bin + "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
    // The .bin is written before the .cue, and the cue is skipped if the .bin fails.
    return Write(folder + "/" + bin, RawSectors(*image), error) &&
           Write(folder + "/" + kSampleDiscName + ".cue",
                 std::vector<std::uint8_t>(cue.begin(), cue.end()), error);
}

}  // namespace ripper::samples
