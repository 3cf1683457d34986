// Fuzz target of the kind-file reader. An input is the text of a kind file. A file read must
// describe tables that lie where its checks promise (whole in the 68000 RAM, or in the MMD file's
// bytes a load reads), and be taken by a registry, whose kinds then decode a state without
// reading outside it; a refusal names the file and says, on one line, what is wrong.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "levelart/decoders.h"
#include "levelart/kind_description.h"
#include "levelart/kinds.h"
#include "savestate/machine_image.h"

namespace {

using namespace ripper::levelart;

void Require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ripper::Result<KindDescription> kind = ReadKindDescription(text, "fuzz.toml");
    if (!kind) {
        const std::string& what = kind.error().what;
        Require(kind.error().file == "fuzz.toml" && what.rfind("Line ", 0) == 0);
        Require(what.find('\n') == std::string::npos);
        return 0;
    }
    const KindDescription& d = *kind;
    Require(d.side == 128 || d.side == 256);
    Require(d.largeTiles.has_value() != d.largeTilesInMmd.has_value());
    Require(d.palette >= 0xFF0000 && d.palette + 128 <= 0x1000000);
    Require(d.tiles16x16 >= 0xFF0000 && d.tiles16x16 + 8u * d.tiles16x16Count <= 0x1000000);
    Require(d.firstLargeTile + d.largeTileCount <= kLargeTiles);

    // Taken by the run's kinds (up to a point, so that a long run's memory stays small), its kind
    // decodes a whole state and an MMD file without reading outside them.
    if (RunKinds().All().size() > 512) return 0;
    const ripper::Result<LoadAs> added = RunKinds().Add(text, "fuzz.toml");
    if (!added) return 0;  // a name already known
    static const std::vector<std::uint8_t> state(ripper::savestate::kGensBytes, 0x5A);
    static const std::vector<std::uint8_t> mmd(kMmdBytesNeeded, 0xA5);
    static auto art = std::make_unique<LevelArt>();
    Require(SaveStateBytesNeeded(*added) <= state.size());
    Require(DecodeSaveState(state, *added, *art, "fuzz.gs0").ok());
    if (d.largeTilesInMmd) Require(DecodeMmd(mmd, *art, "fuzz.mmd", *added).ok());
    return 0;
}
