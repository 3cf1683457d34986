/*
 * Checks cBitMap as set up by forms::MakeNewBitmap. It covers the header and stride derived from
 * height, width and depth, and how SetPixel and GetPixel address rows stored bottom-up and mix
 * colours by blend levels 0 to 15. It also covers what a refused geometry leaves behind, and how
 * DrawTo copies or scales a rectangle onto a target context. The RasterTest fixture supplies the
 * contexts and sections baselines for live-handle counts, and records every dialog shown in
 * dialogs.shown.
 */
#include "raster/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/bitmap_commands.h"
#include "raster_fixture.h"

namespace ripper::raster {
namespace {

using platform::Icon;
using Bytes = std::vector<std::uint8_t>;

// Packs channels the way GetPixel returns them and GetTargetPixel reports them: red in the low
// byte, blue in the third, so Packed(1, 2, 3) is 1 + 512 + 196608 = 197121.
constexpr std::uint32_t Packed(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r + 256 * g + 65536 * b;
}

// Copies the buffer out so whole buffers can be compared with EXPECT_EQ.
Bytes BitsOf(const cBitMap& bmp) { return {bmp.Bits().begin(), bmp.Bits().end()}; }

TEST_F(RasterTest, MakeNewGivesABlackPictureOfTheRightGeometry) {
    struct Case {
        std::int32_t height, width, depth;
        std::size_t stride;
        std::int16_t padding;
    };
    // Each stride is the row's byte count rounded up to a multiple of four, and the padding is
    // that rounding. For example, 5 pixels of 3 bytes make 15, so stride 16 and padding 1; 3
    // pixels of 2 bytes make 6, so stride 8 and padding 2; 64 pixels of 3 bytes make 192, so no
    // padding.
    const Case cases[] = {
        {128, 64, 24, 192, 0}, {1, 1, 24, 4, 1},  {2, 5, 24, 16, 1},
        {1, 3, 16, 8, 2},      {3, 3, 32, 12, 0}, {16368, 16, 24, 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " x " << c.depth);
        cBitMap bmp;
        // A name set before a successful MakeNewBitmap survives it, whereas a refusal clears it.
        bmp.FileName("kept.bmp");
        forms::MakeNewBitmap(bmp, c.height, c.width, c.depth);
        const platform::BITMAPINFOHEADER& h = bmp.bmi().bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.width);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.depth);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, c.stride * c.height);
        EXPECT_EQ(bmp.Stride(), c.stride);
        EXPECT_EQ(bmp.Padding(), c.padding);
        EXPECT_EQ(BitsOf(bmp), Bytes(c.stride * c.height, 0));
        EXPECT_EQ(bmp.Width(), c.width);
        EXPECT_EQ(bmp.Height(), c.height);
        EXPECT_NE(bmp.hDC(), 0u);
        EXPECT_NE(bmp.hDIB(), 0u);
        EXPECT_EQ(bmp.FileName(), "kept.bmp");
        // The bitmap is destroyed at the end of each pass, so every pass sees exactly one context
        // and one section above the baseline.
        EXPECT_EQ(platform::LiveContexts(), contexts + 1);
        EXPECT_EQ(platform::LiveSections(), sections + 1);
    }
    // No geometry in the table is refused, so no message appears.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RasterTest, ANewBitmapIsEmpty) {
    cBitMap bmp;
    EXPECT_EQ(bmp.Width(), 0);
    EXPECT_EQ(bmp.Height(), 0);
    EXPECT_EQ(bmp.hDC(), 0u);
    EXPECT_TRUE(bmp.Bits().empty());
    EXPECT_EQ(bmp.FileName(), "");
    std::uint8_t blend = 255, r = 9, g = 9, b = 9, a = 9;
    // SetPixel rewrites Blend only for a position it accepts, so the unchanged 255 shows the
    // position was rejected.
    bmp.SetPixel(0, 0, 1, 2, 3, 4, blend);
    EXPECT_EQ(blend, 255) << "every position is outside an empty picture";
    EXPECT_EQ(bmp.GetPixel(0, 0, r, g, b, a), 0);
    EXPECT_EQ(r, 9);
    const platform::HDC target = Target(2, 2);
    // Scales of 1 and 1 take the unscaled copy and scales of 2 the scaled one. Since WHITENESS
    // would whiten the target, a black pixel afterwards shows neither call drew anything.
    bmp.DrawTo(target, 0, 0, 0, 0, 2, 2, 1, 1, platform::WHITENESS);
    bmp.DrawTo(target, 0, 0, 0, 0, 2, 2, 2, 2, platform::WHITENESS);
    EXPECT_EQ(platform::GetTargetPixel(target, 0, 0), 0u);
}

TEST_F(RasterTest, PixelsAreAddressedFromTheTopIntoBottomUpRows) {
    struct Case {
        std::int32_t height, width, depth, x, y;
        std::size_t offset;
    };
    // The offset of (x, y) is the stride times the stored row (height - 1 - y) plus x times the
    // pixel size. For 3 rows of 2 pixels at 24 bits, the stride is 8, so (1, 1) lands at 8 x 1 + 3
    // = 11.
    const Case cases[] = {
        {2, 5, 24, 4, 0, 28},  // last stored row, after its 4 pixels
        {2, 5, 24, 0, 0, 16},  // top-left: the first pixel of the last stored row
        {2, 5, 24, 0, 1, 0},   // bottom-left: offset 0
        {3, 2, 24, 1, 1, 11},  // middle row, stride 8
        {1, 3, 16, 2, 0, 4},  {2, 3, 16, 1, 0, 10},  // stride 8
        {2, 2, 32, 1, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, " << c.x << "," << c.y);
        cBitMap bmp;
        forms::MakeNewBitmap(bmp, c.height, c.width, c.depth);
        std::uint8_t blend = 255;
        bmp.SetPixel(c.x, c.y, 0xFF, 0xFF, 0xFF, 0xFF, blend);
        Bytes expected(bmp.Bits().size(), 0);
        const std::size_t size = c.depth / 8;
        for (std::size_t i = 0; i < size; ++i) expected[c.offset + i] = 0xFF;
        // A 16-bit pixel keeps 5 bits per channel below a clear bit 15, so full white is the word
        // 0x7FFF, stored low byte first.
        if (c.depth == 16) expected[c.offset + 1] = 0x7F;
        EXPECT_EQ(BitsOf(bmp), expected);
    }
}

TEST_F(RasterTest, PositionsOutsideThePictureAndBlendZeroChangeNothing) {
    cBitMap bmp;
    forms::MakeNewBitmap(bmp, 3, 4, 24);
    // Just past the right and bottom edges, just before the left and top, and a point outside on
    // both axes.
    const std::int32_t positions[][2] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}, {-5, 9}};
    for (const auto& p : positions) {
        std::uint8_t blend = 255;
        bmp.SetPixel(p[0], p[1], 1, 2, 3, 4, blend);
        EXPECT_EQ(blend, 255) << p[0] << "," << p[1];
        std::uint8_t r = 7, g = 7, b = 7, a = 7;
        EXPECT_EQ(bmp.GetPixel(p[0], p[1], r, g, b, a), 0);
        EXPECT_EQ(r + g + b + a, 28) << "outputs not written";
    }
    // Blend 0 means level 0, which keeps the stored colour, so the zeroed 3 x 4 buffer (stride 12,
    // 36 bytes) stays all zero.
    std::uint8_t blend = 0;
    bmp.SetPixel(1, 1, 1, 2, 3, 4, blend);
    EXPECT_EQ(blend, 0);
    EXPECT_EQ(BitsOf(bmp), Bytes(36, 0));
}

TEST_F(RasterTest, BlendLevelsMixByFifteenthsWithExactRounding) {
    // At 16 bits the mix runs on the 5-bit channels. White (31) toward black at level 8 gives 31 x
    // 7 / 15 ≈ 14.47, rounded to 14 in each channel, the word 0x39CE. Level 0 still rewrites the
    // word, which clears bit 15, while at 32 bits the alpha byte is stored as given at every
    // level.
    struct Case {
        const char* name;
        std::int32_t depth;
        Bytes before;  // the stored bytes of the single pixel
        std::uint8_t r, g, b, a, blend;
        Bytes after;
        std::uint8_t blendAfter;
    };
    // As these cases show, the level is Blend / 16 (255 gives 15, 128 gives 8, 10 gives 0) and is
    // written back into Blend. Each channel becomes old x (15 - level) / 15 + new x level / 15,
    // rounded to nearest. Red 10 toward 200 at level 8 gives (70 + 1600) / 15 ≈ 111.3, so 111;
    // green 0 toward 255 gives 136. Bytes are stored blue, green, red, then alpha.
    const Case cases[] = {
        {"24 plain store", 24, {9, 9, 9}, 1, 2, 3, 4, 255, {3, 2, 1}, 15},
        {"24 level 8, red 10 to 200", 24, {0, 0, 10}, 200, 255, 0, 0, 128, {0, 136, 111}, 8},
        {"24 level 0 keeps", 24, {5, 6, 7}, 200, 200, 200, 0, 10, {5, 6, 7}, 0},
        {"24 level 14", 24, {0, 0, 0}, 255, 255, 255, 0, 239, {238, 238, 238}, 14},
        {"24 level 1 rounds 7/15 down, 8/15 up", 24, {0, 0, 0}, 8, 7, 0, 0, 16, {0, 0, 1}, 1},
        {"32 plain store sets alpha", 32, {9, 9, 9, 9}, 1, 2, 3, 4, 255, {3, 2, 1, 4}, 15},
        {"32 level 0 keeps colour, stores alpha",
         32,
         {5, 6, 7, 8},
         0,
         0,
         0,
         77,
         10,
         {5, 6, 7, 77},
         0},
        {"32 level 8 stores alpha unblended",
         32,
         {0, 0, 10, 200},
         200,
         0,
         0,
         0,
         128,
         {0, 0, 111, 0},
         8},
        {"16 plain store", 16, {0, 0}, 0x12, 0x34, 0x56, 0, 255, {0xCA, 0x08}, 15},
        {"16 plain white", 16, {0, 0}, 255, 255, 255, 0, 255, {0xFF, 0x7F}, 15},
        {"16 white to black at level 8", 16, {0xFF, 0x7F}, 0, 0, 0, 0, 128, {0xCE, 0x39}, 8},
        {"16 level 0 clears bit 15", 16, {0xFF, 0xFF}, 0, 0, 0, 0, 10, {0xFF, 0x7F}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBitMap bmp;
        forms::MakeNewBitmap(bmp, 1, 1, c.depth);
        // The old pixel is copied over the fresh zeroed buffer first, so blending has a colour to
        // start from.
        std::copy(c.before.begin(), c.before.end(), bmp.Bits().begin());
        std::uint8_t blend = c.blend;
        bmp.SetPixel(0, 0, c.r, c.g, c.b, c.a, blend);
        EXPECT_EQ(Bytes(bmp.Bits().begin(), bmp.Bits().begin() + c.after.size()), c.after);
        EXPECT_EQ(blend, c.blendAfter);
        // In a 1-pixel row only the 24- and 16-bit pixels leave padding, and blending must not
        // spill into it.
        if (c.depth != 32) {
            EXPECT_EQ(bmp.Bits()[bmp.Bits().size() - 1], 0) << "padding";
        }
    }
}

TEST_F(RasterTest, GetPixelReadsWhatTheDepthHolds) {
    cBitMap bmp;
    forms::MakeNewBitmap(bmp, 1, 1, 24);
    std::uint8_t blend = 255, r = 0, g = 0, b = 0, a = 99;
    bmp.SetPixel(0, 0, 1, 2, 3, 4, blend);
    // At 24 bits GetPixel returns Packed(r, g, b), here 1 + 2 x 256 + 3 x 65536, and leaves a
    // unwritten.
    EXPECT_EQ(bmp.GetPixel(0, 0, r, g, b, a), 197121);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(a, 99) << "no alpha at 24 bits";

    // Remaking the same bitmap at another depth starts from a zeroed buffer of the new size.
    forms::MakeNewBitmap(bmp, 1, 1, 32);
    blend = 255;
    bmp.SetPixel(0, 0, 1, 2, 3, 4, blend);
    EXPECT_EQ(bmp.GetPixel(0, 0, r, g, b, a), 197121);
    EXPECT_EQ(a, 4);

    forms::MakeNewBitmap(bmp, 1, 1, 16);
    blend = 255;
    a = 99;
    bmp.SetPixel(0, 0, 0x12, 0x34, 0x56, 0, blend);
    // At 16 bits the return is the raw word. 0x12, 0x34 and 0x56 keep their top 5 bits (2, 6 and
    // 10), packed red highest as 2 x 1024 + 6 x 32 + 10 = 2250. The channels come back shifted
    // left by 3, with the low bits lost.
    EXPECT_EQ(bmp.GetPixel(0, 0, r, g, b, a), 2250);
    EXPECT_EQ(r, 0x10);
    EXPECT_EQ(g, 0x30);
    EXPECT_EQ(b, 0x50);
    EXPECT_EQ(a, 99);
    // A word with bit 15 set (only a loaded file has one) comes back unsigned.
    bmp.Bits()[1] = 0xFF;
    bmp.Bits()[0] = 0xFF;
    EXPECT_EQ(bmp.GetPixel(0, 0, r, g, b, a), 0xFFFF);
    // Every channel of 0x7FFF is 31, so red reads back as 31 x 8 = 248.
    EXPECT_EQ(r, 248);
}

TEST_F(RasterTest, AnUnsupportedDepthOrSizeIsRefused) {
    struct Case {
        std::int32_t height, width, depth;
        const char* message;
    };
    // The depth 65536 + 24 has 24 in its low 16 bits and is still refused. 4096 x 16384 x 32 is
    // 2^12 x 2^14 x 2^5 bits, so the size limit excludes 2^31 itself. In the last case the depth
    // message is shown even though the size also overflows.
    const Case cases[] = {
        {10, 10, 8, kDepthNotSupported},
        {10, 10, 65536 + 24, kDepthNotSupported},
        {10, 10, -24, kDepthNotSupported},
        {0, 5, 24, kSizeNotSupported},
        {5, 0, 24, kSizeNotSupported},
        {-5, 5, 24, kSizeNotSupported},
        {4096, 16384, 32, kSizeNotSupported},               // exactly 2^31 bits
        {INT32_MAX, INT32_MAX, 65535, kDepthNotSupported},  // whose image size overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " x " << c.depth);
        cBitMap bmp;
        // A made picture with a drawn pixel, an order state and a file name, so each case can see
        // which of them a refusal keeps.
        forms::MakeNewBitmap(bmp, 4, 4, 24);
        std::uint8_t blend = 255;
        bmp.SetPixel(1, 1, 10, 20, 30, 0, blend);
        bmp.ZOrder(1);
        const Bytes before = BitsOf(bmp);
        bmp.FileName("picture.bmp");
        dialogs.shown.clear();

        forms::MakeNewBitmap(bmp, c.height, c.width, c.depth);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, c.message);
        EXPECT_EQ(dialogs.shown[0].title, "");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::None);
        EXPECT_EQ(dialogs.shown[0].buttons, platform::Buttons::Ok);
        // The old section is released while its bytes stay in the buffer, so the bitmap reports
        // the refused size over the previous pixels with no handles.
        EXPECT_EQ(bmp.FileName(), "");
        EXPECT_EQ(bmp.Width(), c.width);
        EXPECT_EQ(bmp.Height(), c.height);
        EXPECT_EQ(bmp.hDC(), 0u);
        EXPECT_EQ(bmp.hDIB(), 0u);
        EXPECT_EQ(bmp.OrderState(), 1);
        EXPECT_EQ(BitsOf(bmp), before) << "the previous buffer stays";
        EXPECT_EQ(platform::LiveSections(), sections);

        // Pixel calls clip against the refused size, rewrite Blend, and touch nothing.
        blend = 255;
        bmp.SetPixel(0, 0, 1, 2, 3, 4, blend);
        EXPECT_EQ(blend, c.width > 0 && c.height > 0 ? 15 : 255);
        std::uint8_t r = 7, g = 7, b = 7, a = 7;
        EXPECT_EQ(bmp.GetPixel(0, 0, r, g, b, a), 0);
        EXPECT_EQ(r, 7);
        EXPECT_EQ(BitsOf(bmp), before);
        const platform::HDC target = Target(4, 4);
        bmp.DrawTo(target, 0, 0, 0, 0, 4, 4, 1, 1, platform::SRCCOPY);
        EXPECT_EQ(platform::GetTargetPixel(target, 1, 1), 0u);

        // A later good MakeNewBitmap leaves the refused state, builds a new section and resets the
        // order state to 0.
        forms::MakeNewBitmap(bmp, 2, 2, 24);
        EXPECT_NE(bmp.hDC(), 0u);
        EXPECT_EQ(bmp.OrderState(), 0);
        EXPECT_EQ(BitsOf(bmp), Bytes(16, 0));
    }
}

// Remaking releases the first context and section, so only one of each stays live. The new 4 x 4
// 32-bit buffer (stride 16, 64 bytes) is zeroed rather than carrying the old pixel.
TEST_F(RasterTest, RemakingReleasesTheOldSurfaceAndKeepsFourHeaderFields) {
    cBitMap bmp;
    forms::MakeNewBitmap(bmp, 4, 4, 24);
    const platform::HDC first = bmp.hDC();
    std::uint8_t blend = 255;
    bmp.SetPixel(0, 0, 1, 1, 1, 0, blend);
    forms::MakeNewBitmap(bmp, 4, 4, 32);
    EXPECT_NE(bmp.hDC(), first);
    EXPECT_EQ(platform::LiveContexts(), contexts + 1);
    EXPECT_EQ(platform::LiveSections(), sections + 1);
    EXPECT_EQ(BitsOf(bmp), Bytes(64, 0));
}

// Fixture with a 4 x 3 source for DrawTo. Its arguments run: target, source x and y, destination x
// and y, destination width and height, the two scales, then the raster operation.
class DrawTo : public RasterTest {
protected:
    // A 4 x 3 picture whose pixel (x, y) is Packed(x, y, 50).
    void SetUp() override {
        forms::MakeNewBitmap(bmp, 3, 4, 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                std::uint8_t blend = 255;
                bmp.SetPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 50,
                             0, blend);
            }
    }
    void TearDown() override {
        owner.reset();  // before the leak check
        RasterTest::TearDown();
    }
    // The bitmap lives in a unique_ptr so TearDown can destroy it before the base fixture runs.
    // owner must be declared before bmp, which binds to it during construction.
    std::unique_ptr<cBitMap> owner = std::make_unique<cBitMap>();
    cBitMap& bmp = *owner;
};

TEST_F(DrawTo, TheWholePictureLandsAtTheTopLeft) {
    const platform::HDC target = Target(5, 4);
    bmp.DrawTo(target, 0, 0, 0, 0, 4, 3, 1, 1, platform::SRCCOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(platform::GetTargetPixel(target, x, y),
                      x < 4 && y < 3 ? Packed(x, y, 50) : 0u)
                << x << "," << y;
}

TEST_F(DrawTo, AnUnscaledRectangleIsCopiedWhateverTheOperation) {
    const platform::HDC target = Target(4, 4);
    // With both scales at 1 the rectangle is copied directly and BLACKNESS has no effect.
    // Destination (2, 0) gets source (1, 1), so each destination pixel (x, y) inside holds source
    // (x - 1, y + 1).
    bmp.DrawTo(target, 1, 1, 2, 0, 2, 2, 1, 1, platform::BLACKNESS);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 2 && y < 2;
            EXPECT_EQ(platform::GetTargetPixel(target, x, y),
                      inside ? Packed(x - 1, y + 1, 50) : 0u)
                << x << "," << y;
        }
}

TEST_F(DrawTo, ScalesChooseTheSourceSizeRoundedHalfToEven) {
    struct Case {
        const char* name;
        std::int32_t fromX, fromY, dWidth, dHeight;
        double xScale, yScale;
        std::uint32_t op;
        // Expected source column of each destination column; source row of each row.
        std::vector<int> columns, rows;
    };
    // The source width is dWidth x XScale rounded half to even, and likewise for rows. So 4 x
    // 0.625 = 2.5 rounds to 2, and 4 x 0.875 = 3.5 rounds to 4. With YScale 0.5, 2 x 0.5 gives a
    // single source row.
    const Case cases[] = {
        {"XScale 2 reads twice as wide", 0, 0, 2, 3, 2, 1, platform::SRCCOPY, {0, 2}, {0, 1, 2}},
        {"2.5 source columns round to 2",
         0,
         0,
         4,
         1,
         0.625,
         1,
         platform::SRCCOPY,
         {0, 0, 1, 1},
         {0}},
        {"3.5 source columns round to 4",
         0,
         0,
         4,
         1,
         0.875,
         1,
         platform::SRCCOPY,
         {0, 1, 2, 3},
         {0}},
        // The source's lower edge is placed by dHeight, whatever the scale: one row, row 1.
        {"YScale 0.5 enlarges the row above",
         0,
         0,
         4,
         2,
         1,
         0.5,
         platform::SRCCOPY,
         {0, 1, 2, 3},
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::HDC target = Target(4, 3);
        bmp.DrawTo(target, c.fromX, c.fromY, 0, 0, c.dWidth, c.dHeight, c.xScale, c.yScale, c.op);
        for (std::size_t j = 0; j < c.rows.size(); ++j)
            for (std::size_t i = 0; i < c.columns.size(); ++i)
                EXPECT_EQ(platform::GetTargetPixel(target, i, j),
                          Packed(c.columns[i], c.rows[j], 50))
                    << i << "," << j;
    }
    // A scaled draw combines by its operation.
    const platform::HDC target = Target(1, 1);
    platform::SetPixelV(target, 0, 0, Packed(0xFF, 0xFF, 0xFF));
    // A YScale just above 1 still rounds to one row but takes the scaled path, where SRCINVERT
    // XORs the source Packed(3, 2, 50) into the white target.
    bmp.DrawTo(target, 3, 2, 0, 0, 1, 1, 1, 1.0000001, platform::SRCINVERT);
    EXPECT_EQ(platform::GetTargetPixel(target, 0, 0), Packed(0xFF - 3, 0xFF - 2, 0xFF - 50));
}

}  // namespace
}  // namespace ripper::raster
