#include "tiles/level_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sample_art.h"
#include "support/memory_sink.h"
#include "support/png_image.h"
#include "tiles/compositor.h"
#include "tiles/picture_files.h"

namespace ripper::tiles {
namespace {

using testing::MemorySink;

using levelart::LoadAs;

// A plane of 3 x 2 cells with an empty one and, for Sonic 1, a loop-flagged one.
levelart::LayoutPlane Plane(LoadAs kind) {
    levelart::LayoutPlane plane;
    plane.columns = 3;
    plane.rows = 2;
    plane.cells = {5,  0, kind == LoadAs::Sonic1 ? std::uint8_t{0x86} : std::uint8_t{6},  //
                   61, 3, 200};
    return plane;
}

TEST(LevelPicture, IsEveryCellsLargeTileDrawnByTheCompositorOneByOne) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    for (LoadAs kind : {LoadAs::Sonic1, LoadAs::Sonic2, LoadAs::SonicCD}) {
        SCOPED_TRACE(levelart::ItemText(kind));
        const levelart::LayoutPlane plane = Plane(kind);
        ArtWriter writer(*art);
        MemorySink sink;
        const LevelPicture picture(writer.tiles(), plane, kind);
        ASSERT_TRUE(writer.Write(picture, sink));
        const std::vector<std::uint8_t> pixels = testing::BmpPixelsTopDown(sink.bytes);

        const int size = levelart::Fills256x256(kind) ? 256 : 128;
        ASSERT_EQ(picture.Width(), 3 * size);
        ASSERT_EQ(picture.Height(), 2 * size);
        raster::cBitMap expected;
        expected.MakeNew(2 * size, 3 * size, 24);
        const ReferenceCompositor reference(*art);
        const levelart::PalColor blank = art->Pallete[0][0];
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                const int large = levelart::LargeTileOf(kind, plane.at(c, r));
                const auto x = static_cast<std::int16_t>(c * size);
                const auto y = static_cast<std::int16_t>(r * size);
                if (large < 0) {
                    for (int py = y; py < y + size; ++py)
                        for (int px = x; px < x + size; ++px) {
                            std::uint8_t blend = 255;
                            expected.SetPixel(px, py, blank.R, blank.G, blank.B, 0, blend);
                        }
                } else if (size == 256) {
                    reference.WriteTile256x256(expected, static_cast<std::int16_t>(large), x, y);
                } else {
                    reference.WriteTile128x128(expected, static_cast<std::int16_t>(large), x, y);
                }
            }
        std::vector<std::uint8_t> rows;
        const std::size_t stride = expected.Stride();
        for (int y = 0; y < expected.Height(); ++y) {
            const auto row = expected.Bits().subspan((expected.Height() - 1 - y) * stride, stride);
            rows.insert(rows.end(), row.begin(), row.end());
        }
        EXPECT_TRUE(pixels == rows);
    }
}

}  // namespace
}  // namespace ripper::tiles
