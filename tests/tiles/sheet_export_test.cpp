#include "tiles/sheet_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "raster/bmp_file.h"
#include "sample_art.h"
#include "support/memory_sink.h"
#include "support/temp_folder.h"
#include "testing/reference_compositor.h"
#include "tiles/compositor.h"

namespace ripper::tiles {
namespace {

using testing::MemorySink;

// The sheet file as the literal procedure makes it: a new 24-bit bitmap of the sheet's size,
// every tile drawn through SetPixel, saved as a BMP file.
std::vector<std::uint8_t> ReferenceFile(const levelart::LevelArt& art, SheetFile file) {
    const Sheet sheet = SheetOf(file);
    raster::cBitMap bitmap;
    EXPECT_TRUE(bitmap.MakeNew(sheet.height, sheet.width, 24));
    const ReferenceCompositor reference(art);
    for (int n = sheet.first; n <= sheet.last; ++n) {
        const auto tile = static_cast<std::int16_t>(n);
        const auto y = static_cast<std::int16_t>(sheet.tileHeight * (n - sheet.first));
        if (sheet.tileHeight == 16) reference.WriteTile16x16(bitmap, tile, 0, y, 0);
        if (sheet.tileHeight == 128) reference.WriteTile128x128(bitmap, tile, 0, y);
        if (sheet.tileHeight == 256) reference.WriteTile256x256(bitmap, tile, 0, y);
    }
    testing::TempFolder folder;
    EXPECT_TRUE(
        raster::WriteBmpFile(folder / "reference.bmp", bitmap.bmi().bmiHeader, bitmap.Bits()));
    return testing::ReadWholeFile(folder / "reference.bmp");
}

TEST(SheetFiles, EveryFileIsByteForByteTheLiteralDrawing) {
    // The samples' art, and the same with references outside the tables, whose pixels stay black.
    auto odd = samples::MakeSampleArt();
    odd->Tiles16x16[3].Mappings[1].Tile = 1500;
    odd->Tiles16x16[4].Mappings[2].Pallete = 7;
    odd->Tiles8x8[odd->Tiles16x16[5].Mappings[0].Tile].Pixels[9] = 40;
    odd->Tiles128x128[2].at(3, 4) = {1, 2000};
    odd->Tiles256x256[70].at(5, 6) = {3, -4};
    odd->Tiles256x256[1].at(0, 0) = {2, 4};
    odd->Tiles128x128[130].at(7, 7) = {1, 3};
    odd->Changed();
    const auto sample = samples::MakeSampleArt();
    for (const levelart::LevelArt* art : {sample.get(), odd.get()}) {
        ArtWriter writer(*art);
        for (SheetFile file :
             {SheetFile::Tiles16x16, SheetFile::Tiles128x128First, SheetFile::Tiles128x128Second,
              SheetFile::Tiles256x256First, SheetFile::Tiles256x256Second}) {
            SCOPED_TRACE(static_cast<int>(file));
            MemorySink sink;
            ASSERT_TRUE(writer.Write(SheetPicture(writer.tiles(), file), sink));
            EXPECT_TRUE(sink.bytes == ReferenceFile(*art, file));
        }
    }
}

// The files of a rip are written side by side through one writer, whose tiles the threads share:
// each thread draws what it finds unkept, keeps what it sees again, and copies what another
// thread kept. Whatever the order, every file is the literal drawing.
TEST(SheetFiles, FilesWrittenSideBySideThroughOneWriterAreTheLiteralDrawing) {
    auto art = samples::MakeSampleArt();
    art->Tiles16x16[3].Mappings[1].Tile = 2500;  // past the patterns
    art->Tiles128x128[2].at(3, 4) = {1, 2000};
    art->Changed();
    const SheetFile files[] = {SheetFile::Tiles16x16, SheetFile::Tiles128x128First,
                               SheetFile::Tiles128x128Second, SheetFile::Tiles256x256First,
                               SheetFile::Tiles256x256Second};
    constexpr int kThreads = 4;
    ArtWriter writer(*art);
    std::vector<std::vector<std::vector<std::uint8_t>>> written(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 5; ++n) {
                MemorySink sink;
                (void)writer.Write(SheetPicture(writer.tiles(), files[(n + t) % 5]), sink);
                written[t].push_back(std::move(sink.bytes));
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(static_cast<int>(files[n]));
        const std::vector<std::uint8_t> reference = ReferenceFile(*art, files[n]);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_TRUE(written[t][(n - t + 5) % 5] == reference) << "thread " << t;
    }
}

}  // namespace
}  // namespace ripper::tiles
