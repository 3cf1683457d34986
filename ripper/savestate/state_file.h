// A save state file of any emulator the tool knows, recognised from its bytes (never its name)
// and turned into the Gens layout that the decoders read: a Gens state as it is, any other
// format through one machine image. A file of no known format is read as a Gens state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "savestate/machine_image.h"

namespace ripper::savestate {

enum class Format : std::uint8_t {
    Unknown,        // read as a Gens state
    Gens,           // the Genecyst layout of Gens, Kega Fusion and BlastEm's gst states
    BlastEm,        // BlastEm's own format
    Mednafen,       // gzip'ed or not
    GenesisPlusGX,  // the core's own state (libretro, the SDL port)
    RetroArch,      // RetroArch's rzip or block container around a Genesis Plus GX state
    KGen98,
};

// "Gens", "BlastEm", "Mednafen", "Genesis Plus GX", "RetroArch", "KGen98"; "unknown".
const char* FormatName(Format format);

// What a load reads from a save state file.
struct StateImage {
    Format format = Format::Unknown;
    // The format inside a container: the core's state in a RetroArch file, else format.
    Format inner = Format::Unknown;
    // In the Gens layout. For a Gens or unknown file its own first bytes, as many as were asked
    // for (fewer when the file is shorter); for every other format kGensBytes made from its
    // machine image.
    std::vector<std::uint8_t> gens;
    // Which parts of the machine image the file held; the others are zeros.
    bool hasZ80Ram = false;
    // The VDP's registers and vertical scroll RAM, where the format keeps them (a Gens layout
    // always does).
    std::optional<VdpState> vdp;
    // The Mega CD's Word RAM (savestate/word_ram.h); empty when the state holds none.
    std::vector<std::uint8_t> wordRam;
    // What a user should know of a file that was read all the same, one sentence each: data
    // past the end of a compressed stream, a file cut short after what the tool reads.
    std::vector<std::string> notices;
};

// The notice for a file of no known format, which is read as a Gens state.
inline constexpr const char* kUnknownFormat =
    "This file is not a save state of any emulator the tool knows (Gens, Kega Fusion, BlastEm, "
    "Mednafen, Genesis Plus GX, RetroArch, KGen98); it was read as a Gens save state.";

// The largest file read whole and the most any compressed state may inflate to: every format
// holds far less (the largest, Genesis Plus GX's, about 1 MB).
inline constexpr std::size_t kMostStateBytes = 8u << 20;

// Recognises bytes already read and turns them into the Gens layout; a Gens or unknown file
// keeps its first gensBytes bytes. A file that claims a known format and breaks it is refused
// with an error that names the format and what is wrong (file names it).
Result<StateImage> DecodeStateFile(std::vector<std::uint8_t> bytes, std::size_t gensBytes,
                                   const std::string& file = {});

// Opens path once and reads what its format needs: the first gensBytes bytes of a Gens or
// unknown file, the whole of any other (refused past kMostStateBytes).
Result<StateImage> ReadStateFile(const std::string& path, std::size_t gensBytes);

}  // namespace ripper::savestate
