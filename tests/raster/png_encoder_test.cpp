#include "raster/png_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/memory_sink.h"
#include "support/png_image.h"

namespace ripper::raster {
namespace {

PngPalette Palette(int count, int alphaCount) {
    PngPalette palette;
    palette.count = count;
    for (int i = 0; i < count; ++i)
        palette.rgb[i] = {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7)};
    palette.alphaCount = alphaCount;
    for (int i = 0; i < alphaCount; ++i) palette.alpha[i] = std::uint8_t(i % 16 == 0 ? 0 : 200);
    return palette;
}

// The chunk types of a file in order, each run of IDAT chunks as one. (The system's encoder on
// Windows may write chunks of its own.)
std::vector<std::string> ChunkTypes(const std::vector<std::uint8_t>& file) {
    std::vector<std::string> types;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                   std::size_t{file[at + 2]} << 8 | file[at + 3];
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        if (types.empty() || type != "IDAT" || types.back() != "IDAT") types.push_back(type);
        at += 12 + length;
    }
    return types;
}

// Pictures that reach past what the encoder holds at once: rows longer than the deflater's
// window, deflated data longer than one chunk, many short rows, repeats longer than the longest
// deflate takes, rows deflated as several pieces (on other threads where processors are spare);
// with each row filter, with and without transparency.
TEST(PngEncoder, ThePixelsAndThePaletteComeBackAsGiven) {
    struct Case {
        std::uint32_t width, height;
        char kind;  // 'n': random indices, which hardly deflate; 'r': runs; 't': 8x8 tiles
        int colors, alphaCount;
    } const cases[] = {
        {1, 1, 'r', 1, 0},
        {70001, 3, 'r', 64, 49},  // a row longer than the deflater's buffer
        {300, 900, 'n', 256, 0},  // some 270 KB deflated: several IDAT chunks
        {5, 20000, 'r', 64, 1},
        {1000, 300, 'r', 1, 0},   // one colour, repeated far past the longest repeat deflate takes
        {256, 4096, 't', 64, 0},  // repeats near and far, past the deflater's window; 3 pieces
        {600000, 2, 'r', 64, 0},  // a row longer than a piece the encoder deflates on its own
    };
    for (const Case& c : cases)
        for (const RowFilter filter : {RowFilter::None, RowFilter::Sub, RowFilter::Adaptive}) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " filter " +
                         std::to_string(int(filter)));
            std::mt19937 random(c.width);
            std::vector<std::uint8_t> pixels(std::size_t{c.width} * c.height);
            std::vector<std::uint8_t> patterns(8 * 8 * 16);
            for (std::uint8_t& k : patterns) k = std::uint8_t(random() % 16);
            std::vector<int> cells(std::size_t{c.width / 8 + 1} * (c.height / 8 + 1));
            for (int& cell : cells) cell = int(random() % 16) * 64 + int(random() % 4) * 16;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const std::size_t x = i % c.width, y = i / c.width;
                const int cell = cells[y / 8 * (c.width / 8 + 1) + x / 8];
                pixels[i] = std::uint8_t(
                    c.kind == 'n'   ? random() % c.colors
                    : c.kind == 't' ? patterns[cell / 64 * 64 + y % 8 * 8 + x % 8] + cell % 64
                                    : (i / 37 + i / c.width) % c.colors);
            }
            testing::MemorySink sink;
            PngEncoder encoder(c.width, c.height, Palette(c.colors, c.alphaCount), filter, sink);
            for (std::uint32_t y = 0; y < c.height; ++y) {
                const Result<void> row =
                    encoder.Row(std::span(pixels).subspan(std::size_t{y} * c.width, c.width));
                ASSERT_TRUE(row) << row.error().what;
            }

            const testing::PngImage png = testing::ReadPng(sink.bytes);
            ASSERT_TRUE(png.ok);
            EXPECT_EQ(png.width, c.width);
            EXPECT_EQ(png.height, c.height);
            EXPECT_EQ(png.colorType, 3);
            EXPECT_EQ(png.bitDepth, 8);
            EXPECT_TRUE(png.indices == pixels);
            ASSERT_EQ(png.palette.size(), std::size_t(c.colors));
            EXPECT_EQ(png.palette.back(), Palette(c.colors, 0).rgb[c.colors - 1]);
            const PngPalette given = Palette(c.colors, c.alphaCount);
            EXPECT_EQ(png.alpha, std::vector<std::uint8_t>(given.alpha.begin(),
                                                           given.alpha.begin() + c.alphaCount));
            const std::vector<std::string> types =
                c.alphaCount > 0 ? std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}
                                 : std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"};
            EXPECT_EQ(ChunkTypes(sink.bytes), types);
        }
}

// Adaptive filters choose, row by row, the filter whose stored bytes weigh least: steps as Sub,
// a row repeating the one above as Up, a row of colour 0 as None (a tie with the others), and
// the first row as if the row above were colour 0.
TEST(PngEncoder, AdaptiveFiltersStoreEachRowWithTheLightestFilter) {
    constexpr std::uint32_t kWidth = 64;
    std::vector<std::uint8_t> steps(kWidth), zeros(kWidth, 0), shifted(kWidth);
    for (std::uint32_t x = 0; x < kWidth; ++x) {
        steps[x] = std::uint8_t(x % 16 * 3);
        shifted[x] = std::uint8_t(steps[x] + 40);
    }
    const std::vector<std::vector<std::uint8_t>> rows = {steps, steps, zeros, zeros, shifted};
    testing::MemorySink sink;
    PngEncoder encoder(kWidth, std::uint32_t(rows.size()), Palette(256, 0), RowFilter::Adaptive,
                       sink);
    std::vector<std::uint8_t> pixels;
    for (const auto& row : rows) {
        ASSERT_TRUE(encoder.Row(row));
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    EXPECT_EQ(testing::PngRowFilters(sink.bytes), (std::vector<int>{1, 2, 0, 0, 1}));
    const testing::PngImage png = testing::ReadPng(sink.bytes);
    ASSERT_TRUE(png.ok);
    EXPECT_TRUE(png.indices == pixels);
}

// A sink that refuses bytes from some point on (a full disk), wherever that falls: the header,
// the pixels or the end. The encoder says so, and hands the sink nothing more.
TEST(PngEncoder, ASinkThatRefusesBytesFailsTheFileWhereverItStops) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> pixels(400 * 400);
    for (std::uint8_t& k : pixels) k = std::uint8_t(random() % 64);
    testing::MemorySink whole;
    {
        PngEncoder encoder(400, 400, Palette(64, 0), RowFilter::None, whole);
        for (int y = 0; y < 400; ++y)
            ASSERT_TRUE(encoder.Row(std::span(pixels).subspan(y * 400, 400)));
    }
    for (const std::size_t limit :
         {std::size_t{0}, std::size_t{20}, std::size_t{70000}, whole.bytes.size() - 1}) {
        SCOPED_TRACE(limit);
        testing::RefusingSink sink(limit);
        PngEncoder encoder(400, 400, Palette(64, 0), RowFilter::None, sink);
        Result<void> rowTaken;
        for (int y = 0; y < 400 && rowTaken; ++y)
            rowTaken = encoder.Row(std::span(pixels).subspan(y * 400, 400));
        ASSERT_FALSE(rowTaken);
        EXPECT_EQ(rowTaken.error().what, "The file could not be written.");
        // Every row after the refusal fails the same way, and the sink is handed nothing.
        EXPECT_FALSE(encoder.Row(std::span(pixels).subspan(0, 400)));
        EXPECT_TRUE(sink.refused);
        EXPECT_EQ(sink.callsAfterRefusal, 0);
    }
}

}  // namespace
}  // namespace ripper::raster
