// Fuzz target of the save-state load and the sheet export. An input is a selector byte and the
// bytes of a save state: the selector chooses the kind, which sheet file is drawn, and whether
// the bytes are taken as they are (which reaches the refusal of short files) or repeated up to
// the length the kind needs (which hands the decoders a whole state of fuzzer-chosen bytes; the
// CD kind takes the same bytes as its MMD file). The sheet file is streamed to nowhere, and one
// tile is drawn by the compositor and by the literal per-pixel procedure, which must agree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "levelart/decoders.h"
#include "raster/bitmap.h"
#include "tiles/compositor.h"
#include "tiles/picture_files.h"
#include "tiles/sheet_export.h"

namespace {

using namespace ripper;

void Require(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::uint8_t> Repeated(std::span<const std::uint8_t> bytes, std::size_t length) {
    std::vector<std::uint8_t> out(length);
    for (std::size_t i = 0; i < length; ++i) out[i] = bytes[i % bytes.size()];
    return out;
}

// The sheet's bytes go nowhere, but they are counted.
class CountingSink : public ByteSink {
public:
    bool Write(std::span<const std::uint8_t> bytes) override {
        written += bytes.size();
        return true;
    }
    std::size_t written = 0;
};

bool SameRows(const raster::cBitMap& a, const raster::cBitMap& b) {
    return a.Bits().size() == b.Bits().size() &&
           std::memcmp(a.Bits().data(), b.Bits().data(), a.Bits().size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t selector = data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const auto kind = static_cast<levelart::LoadAs>(selector % levelart::kKinds);
    const auto file = static_cast<tiles::SheetFile>((selector / levelart::kKinds) % 5);
    const bool whole = (selector & 0x80) != 0;

    static auto art = std::make_unique<levelart::LevelArt>();
    const std::vector<std::uint8_t> state =
        whole ? Repeated(bytes, levelart::SaveStateBytesNeeded(kind))
              : std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    const Result<void> decoded = levelart::DecodeSaveState(state, kind, *art, "fuzz.gs0");
    Require(decoded.ok() == (state.size() >= levelart::SaveStateBytesNeeded(kind)));
    if (!decoded) return 0;
    if (kind == levelart::LoadAs::SonicCD)
        Require(levelart::DecodeMmd(Repeated(bytes, levelart::kMmdBytesNeeded), *art).ok());

    const tiles::SheetLayout sheet = tiles::LayoutOf(file);
    CountingSink sink;
    tiles::ArtWriter writer(*art);
    Require(writer.Write(tiles::SheetPicture(writer.tiles(), file), sink).ok());
    Require(sink.written == 54 + static_cast<std::size_t>(sheet.width) * sheet.height * 3);

    const tiles::Compositor compositor(*art);
    // One tile, chosen by the input, by the fast path and by the literal procedure.
    const auto tile = static_cast<std::int16_t>(bytes[bytes.size() / 2] % 256);
    const tiles::ReferenceCompositor reference(*art);
    raster::cBitMap fast, literal;
    fast.MakeNew(sheet.tileHeight, sheet.tileHeight, 24);
    literal.MakeNew(sheet.tileHeight, sheet.tileHeight, 24);
    switch (sheet.tileHeight) {
        case 16:
            compositor.WriteTile16x16(fast, static_cast<std::int16_t>(tile * 4), 0, 0, tile % 4);
            reference.WriteTile16x16(literal, static_cast<std::int16_t>(tile * 4), 0, 0, tile % 4);
            break;
        case 128:
            compositor.WriteTile128x128(fast, tile, 0, 0);
            reference.WriteTile128x128(literal, tile, 0, 0);
            break;
        default:
            compositor.WriteTile256x256(fast, tile, 0, 0);
            reference.WriteTile256x256(literal, tile, 0, 0);
            break;
    }
    Require(SameRows(fast, literal));
    return 0;
}
