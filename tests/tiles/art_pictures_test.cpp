/*
 * Checks the pictures that ArtWriter makes from level art: tile sheets, complete sheets, the
 * pattern sheet, the palette, single tiles and levels. AsPng and AsBmpPixels build a picture on
 * the writer's TileCache, write it to a MemorySink and decode the bytes. Tests then compare the
 * PNG's colour indices or the BMP's colours with the art's tables or with a ReferenceCompositor's
 * drawing. Separate tests cover pattern numbers above 1023, palette words and GIMP palettes,
 * transparency, a sink that refuses bytes, BMP row padding and priority filtering in TileCache.
 */
#include "tiles/art_pictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "levelart/decoders.h"
#include "sample_art.h"
#include "support/memory_sink.h"
#include "support/png_image.h"
#include "testing/reference_compositor.h"
#include "tiles/compositor.h"
#include "tiles/level_picture.h"
#include "tiles/picture_files.h"
#include "tiles/sheet_export.h"

namespace ripper::tiles {
namespace {

using testing::MemorySink;

using levelart::LevelArt;

// A picture written as an indexed PNG file and read back.
testing::PngImage AsPng(const LevelArt& art,
                        const std::function<std::unique_ptr<Picture>(TileCache&)>& make,
                        ImageOptions options = {ImageFormat::Png}) {
    // The picture is built on writer.tiles(), so make runs only once the writer exists; EXPECT is
    // used because fatal assertions need a void function.
    ArtWriter writer(art, options);
    MemorySink sink;
    EXPECT_TRUE(writer.Write(*make(writer.tiles()), sink).ok());
    // A PNG that fails to decode comes back with ok false, which every caller asserts first.
    return testing::ReadPng(sink.bytes);
}

std::vector<std::uint8_t> AsBmpPixels(
    const LevelArt& art, const std::function<std::unique_ptr<Picture>(TileCache&)>& make) {
    ArtWriter writer(art);
    MemorySink sink;
    EXPECT_TRUE(writer.Write(*make(writer.tiles()), sink).ok());
    // Three bytes per pixel with blue first, which is why the tests read red at offset 2.
    return testing::BmpPixelsTopDown(sink.bytes);
}

class ArtPictures : public ::testing::Test {
protected:
    // Each test gets fresh sample art, so edits made in one test stay out of the others.
    std::unique_ptr<LevelArt> art = samples::MakeSampleArt();
};

TEST_F(ArtPictures, PngFilesAreTheBmpPixelsWithTheGamesColourNumbers) {
    for (SheetFile file :
         {SheetFile::Tiles16x16, SheetFile::Tiles128x128Second, SheetFile::Tiles256x256First}) {
        // Traces the sheet's enum value so a failure names the file.
        SCOPED_TRACE(static_cast<int>(file));
        const auto make = [file](TileCache& tiles) -> std::unique_ptr<Picture> {
            return std::make_unique<SheetPicture>(tiles, file);
        };
        const testing::PngImage png = AsPng(*art, make);
        ASSERT_TRUE(png.ok);
        // Colour type 3 is indexed colour in PNG; with no transparency asked for there is no alpha
        // chunk.
        EXPECT_EQ(png.colorType, 3);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_TRUE(png.alpha.empty());
        ASSERT_EQ(png.palette.size(), 64u);
        for (int i = 0; i < 64; ++i) {
            const levelart::PalColor& c = art->Pallete[i / 16][i % 16];
            ASSERT_EQ(png.palette[i], (std::array<std::uint8_t, 3>{c.R, c.G, c.B})) << i;
        }
        const std::vector<std::uint8_t> bmp = AsBmpPixels(*art, make);
        // The BMP colour of each pixel must be the PNG palette entry its index names, so both
        // formats draw the same picture.
        ASSERT_EQ(bmp.size(), png.indices.size() * 3);
        for (std::size_t p = 0; p < png.indices.size(); ++p) {
            const auto& rgb = png.palette[png.indices[p]];
            ASSERT_EQ((std::array<std::uint8_t, 3>{bmp[3 * p + 2], bmp[3 * p + 1], bmp[3 * p]}),
                      rgb)
                << "pixel " << p;
        }
    }
}

TEST_F(ArtPictures, TheIndexIsTheLineTimesSixteenPlusThePatternsColour) {
    // 16x16 tile 2: each quarter's pixels are its line x 16 + the pattern's index.
    const testing::PngImage png = AsPng(*art, [](TileCache& tiles) -> std::unique_ptr<Picture> {
        // One column, so tile n fills rows 16n to 16n + 15: tile 2 starts at y 32.
        return std::make_unique<CompleteSheetPicture>(tiles, TileSize::Tiles16x16, 1);
    });
    ASSERT_TRUE(png.ok);
    const levelart::Tile16x16& tile = art->Tiles16x16[2];
    for (int q = 0; q < 4; ++q) {
        const levelart::TileMapping& m = tile.Mappings[q];
        ASSERT_EQ(m.Direction, 0);  // the sample's tile 2 mirrors no quarter
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(png.At(8 * (q % 2) + x, 2 * 16 + 8 * (q / 2) + y),
                          m.Pallete * 16 + art->Tiles8x8[m.Tile].at(x, y));
    }
}

TEST_F(ArtPictures, CompleteSheetsHoldEveryTileInItsPlace) {
    struct Case {
        TileSize size;
        int columns;
        int tileSize;
        int count;
    } const cases[] = {
        {TileSize::Tiles16x16, 1, 16, 1024},
        {TileSize::Tiles16x16, 3, 16, 1024},
        {TileSize::Tiles128x128, 3, 128, 256},
        {TileSize::Tiles256x256, 5, 256, 256},
    };
    const ReferenceCompositor reference(*art);
    for (const Case& c : cases) {
        // Traces tileSize * 10 + columns, e.g. 163 for 16x16 tiles in 3 columns.
        SCOPED_TRACE(c.tileSize * 10 + c.columns);
        const auto make = [&c](TileCache& tiles) -> std::unique_ptr<Picture> {
            return std::make_unique<CompleteSheetPicture>(tiles, c.size, c.columns);
        };
        const std::vector<std::uint8_t> pixels = AsBmpPixels(*art, make);
        const int width = c.columns * c.tileSize;
        // Rounds up: 1024 tiles in 3 columns take 342 rows, the last holding one tile.
        const int rows = (c.count + c.columns - 1) / c.columns;
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * rows * c.tileSize * 3);
        // The first tile, the second, the first of the second row and the last, e.g. 1023 at
        // column 0, row 341 with 3 columns.
        for (int n : {0, 1, c.columns, c.count - 1}) {
            raster::cBitMap one;
            EXPECT_TRUE(one.MakeNew(c.tileSize, c.tileSize, 24));
            const auto t = static_cast<std::int16_t>(n);
            // The reference draws the lone tile at the origin of its own bitmap, to be found at
            // left, top in the sheet.
            if (c.tileSize == 16) reference.WriteTile16x16(one, t, 0, 0, 0);
            if (c.tileSize == 128) reference.WriteTile128x128(one, t, 0, 0);
            if (c.tileSize == 256) reference.WriteTile256x256(one, t, 0, 0);
            const int left = n % c.columns * c.tileSize, top = n / c.columns * c.tileSize;
            for (int y = 0; y < c.tileSize; ++y)
                for (int x = 0; x < c.tileSize; ++x) {
                    std::uint8_t r = 0, g = 0, b = 0, a = 0;
                    one.GetPixel(x, y, r, g, b, a);
                    // Rows are width * 3 bytes with no padding, as the size check above holds.
                    const std::size_t at =
                        (static_cast<std::size_t>(top + y) * width + left + x) * 3;
                    ASSERT_EQ((std::array{pixels[at + 2], pixels[at + 1], pixels[at]}),
                              (std::array{r, g, b}))
                        << "tile " << n << " at " << x << "," << y;
                }
        }
        // The places after the last tile take colour 0 of line 0.
        if (c.count % c.columns != 0) {
            // Only when the last row is short, as with 1024 tiles in 3 columns or 256 in 5; the
            // buffer's last pixel then lies past the last tile.
            const levelart::PalColor& blank = art->Pallete[0][0];
            const std::size_t last = pixels.size() - 3;
            EXPECT_EQ((std::array{pixels[last + 2], pixels[last + 1], pixels[last]}),
                      (std::array{blank.R, blank.G, blank.B}));
        }
    }
}

TEST_F(ArtPictures, PatternsAreDrawnOncePerPaletteLine) {
    const testing::PngImage png = AsPng(*art, [](TileCache& tiles) -> std::unique_ptr<Picture> {
        return std::make_unique<PatternPicture>(tiles);
    });
    ASSERT_TRUE(png.ok);
    // 32 patterns of 8 pixels across; each palette line takes a block of 512 rows, 64 rows of 32,
    // so 2048 patterns per line.
    ASSERT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, 2048u);
    for (int line = 0; line < 4; ++line)
        for (int n : {0, 1, 31, 32, 500, 1023, 1024, 2047})
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(png.At(n % 32 * 8 + x, line * 512 + n / 32 * 8 + y),
                              line * 16 + art->Tiles8x8[n].at(x, y))
                        << "line " << line << " pattern " << n;
}

// A mapping word with bit 10 set names a pattern in the upper half of the video RAM: 16x16 tile
// 7 is pattern 1024 + 5 in line 1 four times over (colour 2), where pattern 5 is colour 1.
TEST(ElevenBitPatterns, AMappingWithBit10DrawsPattern1024PlusNInEveryOutput) {
    auto art = std::make_unique<LevelArt>();
    for (int k = 0; k < 16; ++k) art->Pallete[1][k] = {std::uint8_t(16 * k), 7, 9};
    art->Tiles8x8[5].Pixels.fill(1);
    art->Tiles8x8[1024 + 5].Pixels.fill(2);
    std::vector<std::uint8_t> words(levelart::kTiles16x16Bytes, 0);
    for (int q = 0; q < 4; ++q) {
        // Words are high byte first, 8 bytes per 16x16 tile, so tile 7 starts at byte 56; the low
        // 11 bits of 0x2405 give 0x405, pattern 1029.
        words[8 * 7 + 2 * q] = 0x24;  // line 1, bit 10
        words[8 * 7 + 2 * q + 1] = 0x05;
    }
    levelart::DecodeTiles16x16(
        std::span<const std::uint8_t, levelart::kTiles16x16Bytes>(words.data(), words.size()),
        art->Tiles16x16);
    // Every cell of 128x128 and 256x256 tile 3 is 16x16 tile 7, so any pixel inside them comes
    // from pattern 1029.
    art->Tiles128x128[3].Entries.fill({0, 7});
    art->Tiles256x256[3].Entries.fill({0, 7});
    // Index is line * 16 + colour: 18 comes from pattern 1029, while 17 would show pattern 5 drawn
    // with bit 10 dropped.
    constexpr int kUpper = 16 + 2, kLower = 16 + 1;

    // The preview.
    raster::cBitMap preview;
    EXPECT_TRUE(preview.MakeNew(16, 16, 24));
    Compositor(*art).WriteTile16x16(preview, 7, 0, 0, 0);
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    preview.GetPixel(9, 9, r, g, b, a);
    EXPECT_EQ((levelart::PalColor{r, g, b}), art->Pallete[1][2]);

    // The files: each picture's pixels where tile 7 is drawn.
    const levelart::LayoutPlane plane{1, 1, {3}};
    const struct {
        const char* name;
        std::function<std::unique_ptr<Picture>(TileCache&)> make;
        int x, y;
    } outputs[] = {
        {"16x16 sheet",
         [](TileCache& t) { return std::make_unique<SheetPicture>(t, SheetFile::Tiles16x16); }, 3,
         7 * 16 + 3},
        {"complete 128x128 sheet",
         [](TileCache& t) {
             return std::make_unique<CompleteSheetPicture>(t, TileSize::Tiles128x128, 1);
         },
         70, 3 * 128 + 70},
        {"256x256 tile",
         [](TileCache& t) { return std::make_unique<TilePicture>(t, TileSize::Tiles256x256, 3); },
         200, 100},
        {"Sonic 2 level",
         [&plane](TileCache& t) {
             return std::make_unique<LevelPicture>(t, plane, levelart::LoadAs::Sonic2);
         },
         127, 127},
        {"Sonic 1 level",
         [&plane](TileCache& t) {
             return std::make_unique<LevelPicture>(t, plane, levelart::LoadAs::Sonic1);
         },
         255, 0},
    };
    // Each output is read at one pixel inside tile 7's drawing and must show the upper pattern's
    // index, not the lower one's.
    for (const auto& output : outputs) {
        const testing::PngImage png = AsPng(*art, output.make);
        ASSERT_TRUE(png.ok) << output.name;
        EXPECT_EQ(png.At(output.x, output.y), kUpper) << output.name;
        EXPECT_NE(png.At(output.x, output.y), kLower) << output.name;
    }
    // The pattern sheet has pattern 1029 in its place: row 32, column 5 of line 0.
    const testing::PngImage patterns = AsPng(*art, [](TileCache& t) -> std::unique_ptr<Picture> {
        return std::make_unique<PatternPicture>(t);
    });
    EXPECT_EQ(patterns.At(5 * 8 + 4, 32 * 8 + 4), 2);
    EXPECT_EQ(patterns.At(5 * 8 + 4, 4), 1);
}

TEST_F(ArtPictures, ThePalettePictureAndItsWords) {
    const testing::PngImage png = AsPng(*art, [](TileCache& tiles) -> std::unique_ptr<Picture> {
        return std::make_unique<PalettePicture>(tiles);
    });
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, 64u);
    // 16 squares of 16 pixels per row and 4 rows; all four corners of square i hold index i.
    for (int i = 0; i < 64; ++i)
        for (int y : {0, 15})
            for (int x : {0, 15}) ASSERT_EQ(png.At(i % 16 * 16 + x, i / 16 * 16 + y), i);

    // Words as a save state holds them: blue, then green and red, a nibble each.
    levelart::PalleteTable pallete{};
    // Each component keeps its top nibble: 255, 0, 17 gives red F, green 0, blue 1, stored as 0x01
    // then 0x0F.
    pallete[0][0] = {255, 0, 17};
    pallete[2][5] = {34, 51, 68};
    const std::vector<std::uint8_t> words = TablePaletteWords(pallete);
    ASSERT_EQ(words.size(), 128u);
    EXPECT_EQ(words[0], 0x01);
    EXPECT_EQ(words[1], 0x0F);
    EXPECT_EQ(words[2 * 37], 0x04);
    EXPECT_EQ(words[2 * 37 + 1], 0x32);

    // rfind at position 0 is a starts-with check; components are right-aligned three wide and
    // followed by a tab and the label.
    const std::string gpl = GimpPalette(pallete, "level");
    EXPECT_EQ(
        gpl.rfind("GIMP Palette\nName: level\nColumns: 16\n#\n255   0  17\tLine 0 colour 0\n", 0),
        0u);
    EXPECT_NE(gpl.find(" 34  51  68\tLine 2 colour 5\n"), std::string::npos);
}

TEST_F(ArtPictures, TransparencyMarksColourZeroOfEachLineOnly) {
    const testing::PngImage png = AsPng(*art,
                                        [](TileCache& tiles) -> std::unique_ptr<Picture> {
                                            return std::make_unique<PalettePicture>(tiles);
                                        },
                                        {ImageFormat::Png, true});
    ASSERT_TRUE(png.ok);
    ASSERT_GE(png.alpha.size(), 49u);
    for (std::size_t i = 0; i < png.alpha.size(); ++i)
        EXPECT_EQ(png.alpha[i], i % 16 == 0 ? 0 : 255) << i;
}

// A sink that takes some bytes and then refuses them (a full disk): the file fails in either
// format, and nothing more is handed to the sink after the refusal.
TEST_F(ArtPictures, ASinkThatRefusesBytesFailsTheFile) {
    for (const ImageFormat format : {ImageFormat::Bmp, ImageFormat::Png}) {
        SCOPED_TRACE(format == ImageFormat::Png ? "PNG" : "BMP");
        ArtWriter writer(*art, {format});
        testing::RefusingSink sink(100);
        const Result<void> written =
            writer.Write(SheetPicture(writer.tiles(), SheetFile::Tiles16x16), sink);
        ASSERT_FALSE(written);
        // The error text is checked word for word, and it is the same for both formats.
        EXPECT_EQ(written.error().what, "The file could not be written.");
        EXPECT_TRUE(sink.refused);
        EXPECT_EQ(sink.callsAfterRefusal, 0);
    }
}

// A picture whose rows need padding to whole 32-bit words, over many chunks of rows: the rows
// are made in memory that is not cleared and is used again chunk after chunk, and the padding,
// which no band writes, must still be zero in every row.
TEST(BmpFiles, RowsArePaddedWithZeroBytes) {
    class Stripes : public Picture {
    public:
        int Width() const override { return 5; }  // 15 bytes of pixels, 1 of padding
        int Height() const override { return 9000; }
        int BandHeight() const override { return 3; }
        PixelFormat Format() const override { return PixelFormat::Bgr24; }
        // Band b fills rows 3b to 3b + 2, 15 bytes each, and never touches the 16th byte of a row.
        void Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const override {
            for (int y = 0; y < 3; ++y, first += stride)
                for (int x = 0; x < 15; ++x) first[x] = Byte(band * 3 + y, x);
        }
        // Values run from 1 to 255 and are never zero, so a zero in a row can only be padding.
        static std::uint8_t Byte(int row, int x) { return std::uint8_t((row + x) % 255 + 1); }
    };
    // Memory freed dirty just before, which the writer's own is then likely to be.
    {
        // Fills memory and frees it; the volatile read keeps the fill from being optimised away.
        std::vector<std::uint8_t> dirty(65520, 0xFF);
        volatile std::uint8_t last = dirty.back();
        (void)last;
    }
    MemorySink sink;
    ASSERT_TRUE(WriteBmp(Stripes(), sink));
    // A 54-byte header and 9000 rows of 16 bytes.
    ASSERT_EQ(sink.bytes.size(), 54u + 9000 * 16);
    for (int row = 0; row < 9000; ++row) {
        // BMP stores the bottom row first, so row r is at stored row 8999 - r.
        const std::uint8_t* stored = sink.bytes.data() + 54 + (8999 - row) * 16;
        for (int x = 0; x < 15; ++x) ASSERT_EQ(stored[x], Stripes::Byte(row, x)) << row;
        ASSERT_EQ(stored[15], 0) << "the padding of row " << row;
    }
}

TEST_F(ArtPictures, APriorityFilterKeepsOnlyThePatternsOfThatPriority) {
    // A tile whose quarters have the priorities 0, 1, 1, 0.
    LevelArt mixed = *art;
    levelart::Tile16x16& tile = mixed.Tiles16x16[7];
    for (int q = 0; q < 4; ++q) {
        tile.Mappings[q] = {static_cast<std::uint8_t>(q == 1 || q == 2), 30, 0, 2};
    }
    mixed.Changed();
    for (PriorityFilter filter : {PriorityFilter::All, PriorityFilter::Low, PriorityFilter::High}) {
        TileCache cache(mixed, PixelFormat::Index8, filter);
        const TileCache::Tile drawn = cache.Find(7, 0);
        ASSERT_TRUE(drawn.whole);
        for (int q = 0; q < 4; ++q) {
            const bool high = q == 1 || q == 2;
            const bool shown =
                filter == PriorityFilter::All || high == (filter == PriorityFilter::High);
            // Pattern 30 is solid colour 1 in line 2: index 33; what is left out is index 0.
            EXPECT_EQ(drawn.pixels[(8 * (q / 2) + 3) * 16 + 8 * (q % 2) + 3], shown ? 33 : 0)
                << "quarter " << q << " filter " << static_cast<int>(filter);
        }
    }
}

}  // namespace
}  // namespace ripper::tiles
