// make-readme-pictures FOLDER: writes, from the samples' art, the small pictures the README shows
// of each output beside the sheets: a corner of each as an indexed PNG file.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "levelart/level_layout.h"
#include "sample_art.h"
#include "tiles/art_pictures.h"
#include "tiles/composed_picture.h"
#include "tiles/level_picture.h"
#include "tiles/picture_files.h"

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
