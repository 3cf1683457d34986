// make-readme-pictures FOLDER: writes, from the samples' art, the small pictures the README shows
// of each output beside the sheets: a corner of each as an indexed PNG file.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "levelart/level_layout.h"
#include "platform/files.h"
#include "sample_art.h"
#include "tiles/art_pictures.h"
#include "tiles/composed_picture.h"
#include "tiles/level_picture.h"
#include "tiles/picture_files.h"
#include "tiles/screen.h"

namespace {

using namespace ripper;

// The top-left width x height pixels of a picture (height a whole number of its bands).
class Corner : public tiles::Picture {
public:
    Corner(const tiles::Picture& whole, int width, int height)
        : whole_(whole),
          width_(width),
          height_(height),
          band_(static_cast<std::size_t>(whole.Width()) * tiles::BytesPerPixel(whole.Format()) *
                whole.BandHeight()) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int BandHeight() const override { return whole_.BandHeight(); }
    tiles::PixelFormat Format() const override { return whole_.Format(); }
    const levelart::PalleteTable* SecondPalette() const override { return whole_.SecondPalette(); }
    void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const override {
        const int P = tiles::BytesPerPixel(Format());
        const std::size_t wholeRow = static_cast<std::size_t>(whole_.Width()) * P;
        whole_.Band(band, band_.data(), static_cast<std::ptrdiff_t>(wholeRow));
        for (int y = 0; y < BandHeight(); ++y, first += stride)
            std::memcpy(first, band_.data() + y * wholeRow, static_cast<std::size_t>(width_) * P);
    }

private:
    const tiles::Picture& whole_;
    int width_, height_;
    mutable std::vector<std::uint8_t> band_;
};

bool Save(tiles::ArtWriter& writer, const tiles::Picture& picture, int width, int height,
          const std::string& path) {
    const Result<void> saved = writer.Save(Corner(picture, width, height), path);
    if (!saved) std::fprintf(stderr, "%s: %s\n", path.c_str(), saved.error().what.c_str());
    return saved.ok();
}

void PutWord(std::vector<std::uint8_t>& gens, std::uint32_t vram, std::uint16_t word) {
    gens[savestate::kGensVram + (vram & 0xFFFF)] = static_cast<std::uint8_t>(word >> 8);
    gens[savestate::kGensVram + ((vram + 1) & 0xFFFF)] = static_cast<std::uint8_t>(word);
}

// The Sonic 2 sample's state with what a game puts in the video RAM during a level, past the
// patterns the level uses: the foreground in plane A's name table and the background in plane
// B's (both scrolled), a line of hex digits in the window across the top, four arrows as
// sprites. Its screen, as ripper-cli screen draws it.
bool SaveScreen(const levelart::LevelArt& art, const std::string& path) {
    std::vector<std::uint8_t> gens = samples::EncodeSaveState(art, levelart::LoadAs::Sonic2);
    const Result<levelart::LevelLayout> layout =
        levelart::ReadLevelLayout(gens, levelart::LoadAs::Sonic2);
    if (!layout) return false;
    // The name-table entry of the 8x8 cell at level pixel (x, y) of a plane.
    const auto entry = [&art](const levelart::LayoutPlane& plane, int x, int y) -> std::uint16_t {
        if (x / 128 >= plane.columns || y / 128 >= plane.rows) return 0;
        const levelart::ChunkEntry& cell =
            art.Tiles128x128[plane.at(x / 128, y / 128)].at(x % 128 / 16, y % 128 / 16);
        int qx = x % 16 / 8, qy = y % 16 / 8;
        if (cell.Direction & 1) qx = 1 - qx;
        if (cell.Direction & 2) qy = 1 - qy;
        const levelart::TileMapping& m = art.Tiles16x16[cell.Tile & 1023].at(qx, qy);
        const int flips = m.Direction ^ cell.Direction;
        return static_cast<std::uint16_t>((m.Priority ? 0x8000 : 0) | (m.Pallete & 3) << 13 |
                                          (flips & 3) << 11 | (m.Tile & 0x7FF));
    };
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 64; ++c) {
            const std::uint32_t at = static_cast<std::uint32_t>((r * 64 + c) * 2);
            PutWord(gens, 0xC000 + at, entry(layout->foreground, 8 * c, 8 * r));
            PutWord(gens, 0xE000 + at, entry(layout->background, 8 * c, 8 * r));
        }
    // Whole-screen scroll: the foreground 24 pixels on, the background less; the background 8
    // lines down.
    PutWord(gens, 0xFC00, static_cast<std::uint16_t>(-24 & 0x3FF));
    PutWord(gens, 0xFC02, static_cast<std::uint16_t>(-8 & 0x3FF));
    gens[savestate::kGensVsram + 2] = 8;
    // The window over the top cell row, at 0xA000 (rows of 64 cells in H40).
    gens[savestate::kGensVdpRegisters + 18] = 0x01;
    for (std::uint32_t c = 0; c < 64; ++c) PutWord(gens, 0xA000 + c * 2, 0);
    const int digits[] = {0, 0, 0xC, 0, 0xF, 0xF, 0xE, 0xE};
    for (int n = 0; n < 8; ++n)
        PutWord(gens, 0xA000 + static_cast<std::uint32_t>(2 + n) * 2,
                static_cast<std::uint16_t>(0x8000 | (samples::kHexGlyphs + digits[n])));
    // Four arrows, each its own way, linked in turn, in palette line 1.
    for (int n = 0; n < 4; ++n) {
        const std::uint32_t at = 0xF800 + static_cast<std::uint32_t>(n) * 8;
        PutWord(gens, at, static_cast<std::uint16_t>(128 + 150));
        PutWord(gens, at + 2, static_cast<std::uint16_t>(n < 3 ? n + 1 : 0));
        PutWord(gens, at + 4, static_cast<std::uint16_t>(0xA000 | (samples::kArrows + n)));
        PutWord(gens, at + 6, static_cast<std::uint16_t>(128 + 132 + 12 * n));
    }
    savestate::StateImage state;
    state.vdp = savestate::GensVdp(gens);
    state.gens = std::move(gens);
    const Result<tiles::ScreenFrame> frame = tiles::DrawScreen(state);
    if (!frame) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), frame.error().what.c_str());
        return false;
    }
    platform::SafeFileWriter writer(path);
    Result<void> saved = tiles::WriteScreenPng(*frame, savestate::GensCram(state.gens), writer);
    if (saved) saved = writer.Commit();
    if (!saved) std::fprintf(stderr, "%s: %s\n", path.c_str(), saved.error().what.c_str());
    return saved.ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-readme-pictures FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    tiles::ArtWriter png(*art, {tiles::ImageFormat::Png});
    tiles::ArtWriter transparent(*art, {tiles::ImageFormat::Png, true});
    tiles::ArtWriter low(*art, {tiles::ImageFormat::Png, false, tiles::PriorityFilter::Low});
    tiles::ArtWriter high(*art, {tiles::ImageFormat::Png, false, tiles::PriorityFilter::High});

    bool ok = true;
    using tiles::TileSize;
    ok &= Save(png, tiles::CompleteSheetPicture(png.tiles(), TileSize::Tiles16x16, 32), 512, 96,
               folder + "/complete-16x16.png");
    ok &= Save(png, tiles::CompleteSheetPicture(png.tiles(), TileSize::Tiles128x128, 8), 512, 128,
               folder + "/complete-128x128.png");
    ok &= Save(png, tiles::PatternPicture(png.tiles()), 256, 64, folder + "/patterns.png");
    ok &= Save(png, tiles::PalettePicture(png.tiles()), 256, 64, folder + "/palette.png");
    ok &= Save(transparent,
               tiles::CompleteSheetPicture(transparent.tiles(), TileSize::Tiles16x16, 32), 512, 48,
               folder + "/transparent.png");
    ok &= Save(low, tiles::CompleteSheetPicture(low.tiles(), TileSize::Tiles16x16, 32), 512, 48,
               folder + "/priority-low.png");
    ok &= Save(high, tiles::CompleteSheetPicture(high.tiles(), TileSize::Tiles16x16, 32), 512, 48,
               folder + "/priority-high.png");

    std::vector<std::uint8_t> state = samples::EncodeSaveState(*art, levelart::LoadAs::Sonic2);
    samples::AddWater(state, levelart::LoadAs::Sonic2);
    const Result<levelart::LevelLayout> layout =
        levelart::ReadLevelLayout(state, levelart::LoadAs::Sonic2);
    if (!layout) return 1;
    const levelart::LayoutPlane plane = levelart::Trimmed(layout->foreground);
    const tiles::LevelPicture level(png.tiles(), plane, levelart::LoadAs::Sonic2);
    ok &= Save(png, level, level.Width(), level.Height(), folder + "/level-sonic2.png");
    ok &= SaveScreen(*art, folder + "/screen-sonic2.png");
    // The level as the game shows it, with the sample's backdrop and water.
    const levelart::LayoutPlane background = levelart::Trimmed(layout->background);
    const tiles::ComposedPicture composed(
        *art,
        {&plane, &background, levelart::LoadAs::Sonic2,
         (samples::kSampleBackdrop >> 4 & 3) * 16 + (samples::kSampleBackdrop & 15),
         levelart::ReadWater(state, levelart::LoadAs::Sonic2)},
        tiles::PixelFormat::Index8);
    ok &= Save(png, composed, composed.Width(), composed.Height(), folder + "/level-composed.png");
    return ok ? 0 : 1;
}
