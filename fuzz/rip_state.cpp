// Fuzz target of the save-state load and the sheet export. An input is two bytes that choose, and
// the bytes of a save state. The first chooses the kind, the sheet file, and whether the bytes
// are taken as they are (the whole load, which reaches the refusal of short files) or repeated up
// to the length the kind needs (one decoder, chosen by the second byte, then reads a whole state
// of fuzzer-chosen bytes; the CD kind's MMD file is the same bytes). The second also chooses BMP
// or PNG and, with the state's first byte, where sixteen bands of the sheet file start; they are
// streamed to nowhere. Then tiles chosen by the input are drawn by the compositor and by the
// literal per-pixel procedure, which must agree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "levelart/decoders.h"
#include "raster/bitmap.h"
#include "testing/counting_sink.h"
#include "testing/reference_compositor.h"
#include "tiles/compositor.h"
#include "tiles/picture.h"
#include "tiles/picture_files.h"
#include "tiles/sheet_export.h"

namespace {

using namespace ripper;

void Require(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::uint8_t> Repeated(std::span<const std::uint8_t> bytes, std::size_t length) {
    std::vector<std::uint8_t> out(length);
    const std::size_t first = std::min(bytes.size(), length);
    std::memcpy(out.data(), bytes.data(), first);
    for (std::size_t done = first; done < length; done *= 2)
        std::memcpy(out.data() + done, out.data(), std::min(done, length - done));
    return out;
}

bool SameRows(const raster::cBitMap& a, const raster::cBitMap& b) {
    return a.Bits().size() == b.Bits().size() &&
           std::memcmp(a.Bits().data(), b.Bits().data(), a.Bits().size()) == 0;
}

// A run of bands of a picture, so that an input pays for a few of them only.
class Bands : public tiles::Picture {
public:
    Bands(const tiles::Picture& whole, int first, int count)
        : whole_(whole), first_(first), count_(count) {}
    int Width() const override { return whole_.Width(); }
    int Height() const override { return count_ * whole_.BandHeight(); }
    int BandHeight() const override { return whole_.BandHeight(); }
    tiles::PixelFormat Format() const override { return whole_.Format(); }
    void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const override {
        whole_.Band(first_ + band, first, stride);
    }

private:
    const tiles::Picture& whole_;
    int first_, count_;
};

// One tile drawn by the compositor and by the literal per-pixel procedure.
template <typename Draw>
void SameTile(int size, Draw draw) {
    raster::cBitMap fast, literal;
    (void)fast.MakeNew(size, size, 24);
    (void)literal.MakeNew(size, size, 24);
    draw(fast, literal);
    Require(SameRows(fast, literal));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t selector = data[0], place = data[1];
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);
    const auto kind = static_cast<levelart::LoadAs>(selector % levelart::kBuiltInKindCount);
    const auto file = static_cast<tiles::SheetFile>((selector / levelart::kBuiltInKindCount) % 5);
    const bool whole = (selector & 0x80) != 0;

    // The tables stay from one input to the next: a whole state decodes one table chosen by the
    // input over what earlier inputs left, which keeps an input's work small.
    static auto art = std::make_unique<levelart::LevelArt>();
    if (!whole) {
        const Result<void> decoded = levelart::DecodeSaveState(bytes, kind, *art, "fuzz.gs0");
        Require(decoded.ok() == (bytes.size() >= levelart::SaveStateBytesNeeded(kind)));
        if (!decoded) {
            Require(decoded.error().file == "fuzz.gs0" && !decoded.error().what.empty());
            return 0;
        }
    } else {
        const std::vector<std::uint8_t> state =
            Repeated(bytes, levelart::SaveStateBytesNeeded(kind));
        switch (place / 2 % 5) {
            case 0:
                levelart::RipPallete(state, kind, *art);
                break;
            case 1:
                levelart::RipTiles8x8(state, kind, *art);
                break;
            case 2:
                levelart::RipTiles16x16(state, kind, *art);
                break;
            case 3:
                levelart::RipTiles128x128(state, kind, *art);
                break;
            default:
                if (kind == levelart::LoadAs::SonicCD)
                    Require(
                        levelart::DecodeMmd(Repeated(bytes, levelart::kMmdBytesNeeded), *art).ok());
                else
                    levelart::RipTiles256x256(state, kind, *art);
                break;
        }
    }

    // Sixteen bands of the sheet file, from a band the input chooses.
    tiles::ArtWriter writer(*art, {place & 1 ? tiles::ImageFormat::Png : tiles::ImageFormat::Bmp});
    const tiles::SheetPicture sheet(writer.tiles(), file);
    const int bands = sheet.Height() / sheet.BandHeight();
    const int first = (place / 8 * 37 + bytes[0]) % (bands - 15);
    testing::CountingSink sink;
    Require(writer.Write(Bands(sheet, first, 16), sink).ok());
    if (!(place & 1))
        Require(sink.count == 54 + static_cast<std::size_t>(sheet.Width()) * 16 * 16 * 3);

    // A 16x16 tile with flips and, for one input in four, a large tile, chosen by the input.
    const tiles::Compositor compositor(*art);
    const tiles::ReferenceCompositor reference(*art);
    const auto tile = static_cast<std::int16_t>(bytes[bytes.size() / 2]);
    SameTile(16, [&](raster::cBitMap& fast, raster::cBitMap& literal) {
        const auto t = static_cast<std::int16_t>(tile * 4 + place % 4);
        compositor.WriteTile16x16(fast, t, 0, 0, place / 4 % 4);
        reference.WriteTile16x16(literal, t, 0, 0, place / 4 % 4);
    });
    if ((selector & 0x60) == 0) {
        const bool big = levelart::Fills256x256(kind);
        SameTile(big ? 256 : 128, [&](raster::cBitMap& fast, raster::cBitMap& literal) {
            if (big) {
                compositor.WriteTile256x256(fast, tile, 0, 0);
                reference.WriteTile256x256(literal, tile, 0, 0);
            } else {
                compositor.WriteTile128x128(fast, tile, 0, 0);
                reference.WriteTile128x128(literal, tile, 0, 0);
            }
        });
    }
    return 0;
}
