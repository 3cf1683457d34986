#include "tiles/level_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "sample_art.h"
#include "support/memory_sink.h"
#include "support/png_image.h"
#include "testing/counting_sink.h"
#include "testing/reference_compositor.h"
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
        EXPECT_TRUE(expected.MakeNew(2 * size, 3 * size, 24));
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

// A level's PNG file holds the picture's colour numbers whatever its rows are stored as: as they
// are while the deflater's window holds 8 rows or more (2048 pixels wide), filtered row by row
// once it holds fewer (4096 pixels), with each filter the rows' repeats call for.
TEST(LevelPicture, WideLevelsArePngFilesOfFilteredRowsThatComeBackAsDrawn) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    for (const int columns : {16, 32}) {
        SCOPED_TRACE(columns);
        levelart::LayoutPlane plane;
        plane.columns = columns;
        plane.rows = 2;
        for (int i = 0; i < columns * 2; ++i)
            plane.cells.push_back(std::uint8_t(i % 5 == 4 ? 0 : 1 + i * 7 % 40));
        ArtWriter writer(*art, {ImageFormat::Png});
        const LevelPicture picture(writer.tiles(), plane, LoadAs::Sonic2);
        ASSERT_EQ(picture.Width(), columns * 128);
        MemorySink sink;
        ASSERT_TRUE(writer.Write(picture, sink));

        std::vector<std::uint8_t> drawn(std::size_t(picture.Width()) * picture.Height());
        for (int band = 0; band * 16 < picture.Height(); ++band)
            picture.Band(band, drawn.data() + std::size_t(band) * 16 * picture.Width(),
                         picture.Width());
        const testing::PngImage png = testing::ReadPng(sink.bytes);
        ASSERT_TRUE(png.ok);
        EXPECT_TRUE(png.indices == drawn);
        const std::vector<int> filters = testing::PngRowFilters(sink.bytes);
        ASSERT_EQ(filters.size(), std::size_t(picture.Height()));
        const auto rowsWith = [&](int filter) {
            return std::count(filters.begin(), filters.end(), filter);
        };
        if (columns == 16) {
            EXPECT_EQ(rowsWith(0), picture.Height());
        } else {
            EXPECT_GT(rowsWith(1), 0);
            EXPECT_GT(rowsWith(2), 0);
            EXPECT_EQ(rowsWith(0) + rowsWith(1) + rowsWith(2), picture.Height());
        }
    }
}

// The largest layout a Sonic 3 header can describe, 3960 x 32 chunks of 128 x 128 pixels, makes a
// picture of 506880 x 4096 pixels: a BMP file of it would be 6.2 GB, past what its 32-bit size
// fields say. It is refused before a byte is written; a PNG file can hold it.
TEST(LevelPicture, APictureTooLargeForItsFormatIsRefusedBeforeAByteIsWritten) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    levelart::LayoutPlane plane;
    plane.columns = 3960;
    plane.rows = 32;
    plane.cells.assign(3960 * 32, 7);
    ArtWriter writer(*art);
    const LevelPicture picture(writer.tiles(), plane, LoadAs::Sonic3);
    ASSERT_EQ(picture.Width(), 506880);
    ASSERT_EQ(picture.Height(), 4096);
    testing::CountingSink sink;
    const Result<void> written = writer.Write(picture, sink);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().what,
              "A BMP file cannot hold this picture (506880 x 4096 pixels): it would be "
              "6228541494 bytes long, and the size fields of its headers hold at most "
              "4294967295.");
    EXPECT_EQ(sink.count, 0u);
    EXPECT_EQ(PngSizeProblem(picture.Width(), picture.Height()), std::nullopt);
}

// The edges of each format: the largest BMP file is 2^32 - 1 bytes (4-byte rows of a 1-pixel
// wide picture and 54 bytes of headers), a PNG side 2^31 - 1 pixels.
TEST(LevelPicture, EachFormatTakesPicturesUpToItsLimitsAndNoFurther) {
    const struct {
        std::int64_t width, height;
        bool bmp, png;
    } cases[] = {
        {1, 1, true, true},
        {1, 1073741810, true, true},   // 4294967294 bytes
        {1, 1073741811, false, true},  // 4294967298 bytes
        {65536, 21845, true, true},    // 196608-byte rows: 4294901814 bytes
        {65536, 21846, false, true},
        {2147483647, 1, false, true},
        {2147483648, 1, false, false},
        {1, 2147483648, false, false},
        {0, 16, false, false},
        {16, -16, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(!BmpSizeProblem(c.width, c.height), c.bmp);
        EXPECT_EQ(!PngSizeProblem(c.width, c.height), c.png);
    }
}

}  // namespace
}  // namespace ripper::tiles
