#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/bitmap.h"
#include "raster_fixture.h"

namespace ripper::raster {
namespace {

using Labels = std::vector<int>;

// Gives stored cell k (in buffer order) the colour bytes k, k + 64, k + 128; a fourth byte,
// where there is one, gets 200 + k. (At 16 bits the labels overlap; they only fill the buffer.)
void Label(cBitMap& bmp) {
    const std::size_t size = bmp.bmi().bmiHeader.biBitCount / 8;
    for (std::size_t k = 0; k * size + 3 <= bmp.Bits().size(); ++k) {
        std::uint8_t* p = bmp.Bits().data() + k * size;
        p[0] = static_cast<std::uint8_t>(k);
        p[1] = static_cast<std::uint8_t>(k + 64);
        p[2] = static_cast<std::uint8_t>(k + 128);
        if (size == 4) p[3] = static_cast<std::uint8_t>(200 + k);
    }
}

// The label of every stored cell, checking that its three colour bytes moved together.
Labels LabelsOf(const cBitMap& bmp) {
    const std::size_t size = bmp.bmi().bmiHeader.biBitCount / 8;
    Labels labels;
    for (std::size_t k = 0; k * size + 3 <= bmp.Bits().size(); ++k) {
        const std::uint8_t* p = bmp.Bits().data() + k * size;
        EXPECT_EQ(p[1], static_cast<std::uint8_t>(p[0] + 64)) << "cell " << k;
        EXPECT_EQ(p[2], static_cast<std::uint8_t>(p[0] + 128)) << "cell " << k;
        labels.push_back(p[0]);
    }
    return labels;
}

using ZOrder = RasterTest;

TEST_F(ZOrder, TheFourByFourSequences) {
    cBitMap bmp;
    EXPECT_TRUE(bmp.MakeNew(4, 4, 24));
    Label(bmp);
    bmp.ZOrder(1);
    EXPECT_EQ(LabelsOf(bmp), (Labels{5, 7, 13, 15, 4, 6, 12, 14, 1, 3, 9, 11, 0, 2, 8, 10}));
    EXPECT_EQ(bmp.OrderState(), 1);
    EXPECT_EQ(bmp.Count(), 16);
    EXPECT_EQ(bmp.Bits2().size(), bmp.Bits().size());

    Label(bmp);  // the same start, now with OrderState 1
    bmp.ZOrder(0);
    EXPECT_EQ(LabelsOf(bmp), (Labels{10, 14, 11, 15, 2, 6, 3, 7, 8, 12, 9, 13, 0, 4, 1, 5}));
    EXPECT_EQ(bmp.OrderState(), 0);

    // A scatter then a gather does not bring the start back.
    Label(bmp);
    bmp.ZOrder(1);
    bmp.ZOrder(0);
    EXPECT_EQ(LabelsOf(bmp), (Labels{9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6}));
}

TEST_F(ZOrder, ACallForTheCurrentArrangementDoesNothing) {
    cBitMap bmp;
    EXPECT_TRUE(bmp.MakeNew(4, 4, 24));
    Label(bmp);
    bmp.ZOrder(0);
    EXPECT_EQ(LabelsOf(bmp), (Labels{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(bmp.Bits2().empty());
    EXPECT_EQ(bmp.Count(), 0);

    bmp.ZOrder(1);
    const Labels once = LabelsOf(bmp);
    bmp.ZOrder(1);
    EXPECT_EQ(LabelsOf(bmp), once);

    // Any other non-zero direction scatters and is remembered, so 1 scatters again.
    bmp.ZOrder(2);
    EXPECT_EQ(bmp.OrderState(), 2);
    EXPECT_NE(LabelsOf(bmp), once);
    Label(bmp);
    bmp.ZOrder(1);
    EXPECT_EQ(LabelsOf(bmp), (Labels{5, 7, 13, 15, 4, 6, 12, 14, 1, 3, 9, 11, 0, 2, 8, 10}));
}

TEST_F(ZOrder, AtThirtyTwoBitsEveryPositionKeepsItsFourthByte) {
    cBitMap bmp;
    EXPECT_TRUE(bmp.MakeNew(4, 4, 32));
    Label(bmp);
    bmp.ZOrder(1);
    EXPECT_EQ(LabelsOf(bmp), (Labels{5, 7, 13, 15, 4, 6, 12, 14, 1, 3, 9, 11, 0, 2, 8, 10}));
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(bmp.Bits()[k * 4 + 3], 200 + k);
}

TEST_F(ZOrder, AGatherVisitsCellsByInterleavedBits) {
    // Sequence position k is the cell whose stored row is made of the even bits of k and whose
    // column is made of the odd bits; the gather packs the sequence 8 to a row, then the rows
    // come back in reverse order.
    const int W = 8;
    cBitMap bmp;
    EXPECT_TRUE(bmp.MakeNew(W, W, 32));
    bmp.ZOrder(1);
    Label(bmp);
    bmp.ZOrder(0);
    EXPECT_EQ(bmp.Count(), W * W);
    Labels expected(W * W);
    for (int k = 0; k < W * W; ++k) {
        int x = 0, y = 0;
        for (int bit = 0; bit < 3; ++bit) {
            y |= ((k >> (2 * bit)) & 1) << bit;
            x |= ((k >> (2 * bit + 1)) & 1) << bit;
        }
        const int row = W - 1 - k / W;
        expected[row * W + k % W] = y * W + x;
    }
    EXPECT_EQ(LabelsOf(bmp), expected);
}

TEST_F(ZOrder, PicturesOutsideItsLimitsAreLeftAlone) {
    struct Case {
        const char* name;
        std::int32_t height, width, depth;
    };
    const Case cases[] = {
        {"16 bits", 4, 4, 16},    {"24 bits, 2 wide (padded rows)", 2, 2, 24},
        {"not square", 4, 8, 32}, {"wider than high", 8, 4, 32},
        {"3 wide", 3, 3, 32},     {"12 wide", 12, 12, 24},
        {"refused", 4, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBitMap bmp;
        EXPECT_EQ(bmp.MakeNew(c.height, c.width, c.depth).ok(), c.depth != 8);
        Label(bmp);
        const std::vector<std::uint8_t> before(bmp.Bits().begin(), bmp.Bits().end());
        bmp.ZOrder(1);
        EXPECT_EQ(std::vector<std::uint8_t>(bmp.Bits().begin(), bmp.Bits().end()), before);
        EXPECT_EQ(bmp.OrderState(), 0);
        EXPECT_TRUE(bmp.Bits2().empty());
    }
    cBitMap empty;
    empty.ZOrder(1);
    EXPECT_EQ(empty.OrderState(), 0);
    EXPECT_TRUE(empty.Bits2().empty());
}

TEST_F(ZOrder, AOnePixelThirtyTwoBitPictureIsItsOwnSequence) {
    cBitMap bmp;
    EXPECT_TRUE(bmp.MakeNew(1, 1, 32));
    Label(bmp);
    bmp.ZOrder(1);
    EXPECT_EQ(LabelsOf(bmp), Labels{0});
    EXPECT_EQ(bmp.OrderState(), 1);
    EXPECT_EQ(bmp.Count(), 1);
}

}  // namespace
}  // namespace ripper::raster
