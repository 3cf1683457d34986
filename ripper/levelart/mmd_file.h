// The Sonic CD level program (an MMD file): its header, checked before its large tiles are
// taken from it, and the name of the file that holds a stage, told from the level program's
// variables in the 68000 RAM.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"

namespace ripper::levelart {

// The Mega CD's Word RAM as the 68000 addresses it in 2M mode; a level program runs from there.
inline constexpr std::uint32_t kWordRamAddress = 0x200000;
inline constexpr std::uint32_t kWordRamBytes = 0x40000;
inline constexpr std::uint32_t kMmdHeaderBytes = 0x100;

// A level program's header: the first byte flags, no address to copy it to and no size (it runs
// where it was loaded, in Word RAM), then its entry, H-blank and V-blank routines in Word RAM.
// The header our sample MMD files carry (entry and vectors just after it).
std::array<std::uint8_t, kMmdHeaderBytes> LevelMmdHeader();

// True when the bytes begin with a level program's header (above).
bool IsLevelMmdHeader(std::span<const std::uint8_t> bytes);

// True when the bytes are the start of a CD-ROM disc image: an ISO 9660 volume descriptor at
// sector 16, of 2048-byte sectors or of raw 2352-byte ones.
bool LooksLikeDiscImage(std::span<const std::uint8_t> bytes);

// Refuses bytes that are not a level program's, naming file: a disc image given as an MMD file
// is told apart.
Result<void> CheckMmdHeader(std::span<const std::uint8_t> bytes, const std::string& file);

// Where the level program keeps its stage in the 68000 RAM.
inline constexpr std::uint32_t kCdZone = 0xFF1506;        // 0 to 6
inline constexpr std::uint32_t kCdAct = 0xFF1507;         // 0 to 2
inline constexpr std::uint32_t kCdTimeZone = 0xFF152E;    // 0 past, 1 present, 2 future; bit 7:
                                                          // a time warp under way
inline constexpr std::uint32_t kCdGoodFuture = 0xFF156A;  // non-zero: the good future

// The file name of the stage a state's RAM (in the Gens layout) names, such as "R11A__.MMD":
// R, the round (zones 0 to 6 are rounds 1 and 3 to 8), the act, the time zone (A present,
// B past, C good future, D bad future; act 3 is in the future only). None when the bytes name
// no stage.
std::optional<std::string> CdStageFileName(std::span<const std::uint8_t> gens);

}  // namespace ripper::levelart
