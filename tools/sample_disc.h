// Disc images of our own holding the sample MMD file, for the tests and to try --disc: an ISO 9660
// image made by xorriso from a folder of files (the sample MMD file under a stage's name among
// others), and the same image as raw 2352-byte mode-1 sectors (.bin) with its cue sheet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ripper::samples {

// The stage the sample disc holds the sample MMD file for, and the state's RAM that names it
// (zone 0, act 0, the present).
inline constexpr const char* kSampleStageFile = "R11A__.MMD";
inline constexpr const char* kSampleDiscName = "sample-cd";  // .iso, .bin and .cue

// The 2048-byte sectors of an image as raw mode-1 sectors: sync, header (the sector's address
// in minutes, seconds and frames from 00:02:00, mode 1), the data, and error codes left zero.
std::vector<std::uint8_t> RawSectors(std::span<const std::uint8_t> iso);

// Sets a CD state's stage (a Gens layout's RAM): zone, act, time zone and good-future flag.
void SetCdStage(std::vector<std::uint8_t>& gens, std::uint8_t zone, std::uint8_t act,
                std::uint8_t timeZone, bool goodFuture = false);

// True when xorriso can be run.
bool CanMakeDiscImages();

// Writes folder/sample-cd.iso, .bin and .cue (the files in folder/disc-files); false with the
// reason. Beside R11A__.MMD the disc holds R11B__.MMD and DATA/R11A__.MMD, level programs
// whose large tiles are all zero, R11D__.MMD without a header, and files of other names.
bool WriteSampleDisc(const std::string& folder, std::string& error);

}  // namespace ripper::samples
