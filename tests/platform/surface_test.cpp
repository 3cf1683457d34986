/*
 * Tests a drawing layer of memory contexts, DIB sections and target surfaces: creating and
 * deleting handles, filling a section lazily, copying bottom-up rows, stretching, raster
 * operations and format conversion. The Surfaces fixture records the live context, section, target
 * and refused-delete counts in SetUp. Its helpers Memory and Target record each handle they create
 * in `made`, and TearDown releases them and checks that every count has returned to where it
 * started. Expected colours are written with Packed, and Numbered24 buffers give each pixel its
 * own column and row, so a wrong pixel shows where it came from.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "testing/target_pixel.h"

namespace ripper::platform {
namespace {

// Leaves biCompression at zero and uses the 40-byte header size; tests that need invalid headers
// change the fields of the returned value afterwards.
BITMAPINFO Info(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = 40;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = bitCount;
    return bmi;
}

// Red goes in the low byte, green in the second and blue in the third, so Packed(3, 2, 1) = 3 +
// 512 + 65536 = 0x010203. GetTargetPixel results are compared in this form.
constexpr std::uint32_t Packed(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r + 256 * g + 65536 * b;
}

// A 24-bit bottom-up buffer whose pixel at (x, row from the bottom) is Packed(x, row, 7).
std::vector<std::uint8_t> Numbered24(std::int32_t width, std::int32_t height) {
    // Rows are padded by DibStride; the 3 x 2 test below needs 24 bytes, that is 12 per row for 9
    // bytes of pixels.
    const auto stride = static_cast<std::size_t>(DibStride(width, 24));
    std::vector<std::uint8_t> bits(stride * height);
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t x = 0; x < width; ++x) {
            // Row 0 is the first row in memory, which is the bottom row of a bottom-up picture;
            // bytes go blue, green, red, giving red = x, green = row and blue = 7.
            std::uint8_t* p = bits.data() + row * stride + x * 3;
            p[0] = 7;
            p[1] = static_cast<std::uint8_t>(row);
            p[2] = static_cast<std::uint8_t>(x);
        }
    return bits;
}

// Releases what a test made, in the order a careful caller would.
class Surfaces : public ::testing::Test {
protected:
    // Taking counts at the start keeps the TearDown checks relative, so objects that already exist
    // do not fail a test.
    void SetUp() override {
        contexts = LiveContexts();
        sections = LiveSections();
        targets = LiveTargets();
        refused = RefusedDeletes();
    }
    // Contexts are deleted first because a section still selected into a context is refused by
    // DeleteObject and would raise RefusedDeletes.
    void TearDown() override {
        for (HDC hdc : made.contexts) DeleteDC(hdc);
        for (HBITMAP section : made.sections) DeleteObject(section);
        for (HDC target : made.targets) ReleaseTargetSurface(target);
        EXPECT_EQ(LiveContexts(), contexts);
        EXPECT_EQ(LiveSections(), sections);
        EXPECT_EQ(LiveTargets(), targets);
        EXPECT_EQ(RefusedDeletes(), refused);
    }

    // A memory context with a new section of that format selected.
    HDC Memory(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
        // A fresh context has no previous section, so SelectObject is expected to return 0. The
        // handles are recorded even if an EXPECT fails, so that TearDown still tries to release
        // them.
        const HDC hdc = CreateCompatibleDC(0);
        const HBITMAP section = CreateDIBSection(hdc, Info(width, height, bitCount), 0);
        EXPECT_NE(hdc, 0u);
        EXPECT_NE(section, 0u);
        EXPECT_EQ(SelectObject(hdc, section), 0u);
        made.contexts.push_back(hdc);
        made.sections.push_back(section);
        return hdc;
    }
    HDC Target(std::int32_t width, std::int32_t height) {
        const HDC target = CreateTargetSurface(width, height);
        EXPECT_NE(target, 0u);
        made.targets.push_back(target);
        return target;
    }
    // The section rows of a memory context, read back in the given depth.
    std::vector<std::uint8_t> Rows(HDC hdc, std::int32_t width, std::int32_t height,
                                   std::uint16_t bitCount) {
        // Filled with 0xEE so that any byte GetDIBits fails to write differs from the expected
        // rows.
        std::vector<std::uint8_t> rows(DibStride(width, bitCount) * height, 0xEE);
        // Depends on Memory pushing each context and its section as a pair. IndexOf returns 0 when
        // hdc is not found, which then maps to the first section.
        const HBITMAP section = made.sections[IndexOf(hdc)];
        EXPECT_EQ(GetDIBits(hdc, section, 0, height, rows, Info(width, height, bitCount), 0),
                  height);
        return rows;
    }
    std::size_t IndexOf(HDC hdc) const {
        for (std::size_t i = 0; i < made.contexts.size(); ++i)
            if (made.contexts[i] == hdc) return i;
        return 0;
    }

    struct {
        std::vector<HDC> contexts;
        std::vector<HBITMAP> sections;
        std::vector<HDC> targets;
    } made;
    std::size_t contexts = 0, sections = 0, targets = 0, refused = 0;
};

TEST_F(Surfaces, ASectionStartsBlackAndOutlivesItsContextOnlyOnce) {
    // Manages its own handles instead of using `made`, so the TearDown count checks confirm that
    // its explicit deletes released everything.
    const HDC hdc = CreateCompatibleDC(0);
    const HBITMAP section = CreateDIBSection(hdc, Info(3, 2, 24), DIB_RGB_COLORS);
    ASSERT_EQ(SelectObject(hdc, section), 0u);
    EXPECT_EQ(LiveContexts(), contexts + 1);
    EXPECT_EQ(LiveSections(), sections + 1);

    // Two rows of three 24-bit pixels: 9 bytes padded to 12 per row, 24 bytes in all.
    std::vector<std::uint8_t> rows(24, 0xEE);
    EXPECT_EQ(GetDIBits(hdc, section, 0, 2, rows, Info(3, 2, 24), DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows, std::vector<std::uint8_t>(24, 0));

    // A second context cannot take a section that is selected elsewhere.
    const HDC other = CreateCompatibleDC(hdc);
    EXPECT_EQ(SelectObject(other, section), kSelectError);
    EXPECT_TRUE(DeleteDC(other));

    // Refused because the section is still selected into hdc. The refusal raises the count by one,
    // and the count is reset afterwards so that TearDown does not report it.
    EXPECT_FALSE(DeleteObject(section));
    EXPECT_EQ(RefusedDeletes(), refused + 1);
    refused = RefusedDeletes();
    EXPECT_TRUE(DeleteDC(hdc));
    // Once hdc is gone the section can be deleted; repeating either delete on the stale handle
    // fails.
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_FALSE(DeleteObject(section));
    EXPECT_FALSE(DeleteDC(hdc));
}

// A section's starting pixels come from its source once, when it is first copied from (or drawn
// into), not when it is only made and selected; a section in use takes no source any more.
TEST_F(Surfaces, ASectionSourceFillsTheSectionWhenItIsFirstUsed) {
    const HDC hdc = Memory(2, 1, 24);
    const HBITMAP section = made.sections.back();
    int fills = 0;
    // The callback only counts calls and writes the first pixel; it runs later, not at
    // registration.
    ASSERT_TRUE(SetSectionSource(section, [&](std::span<std::uint8_t> bits) {
        ++fills;
        ASSERT_EQ(bits.size(), 8u);  // one row of two pixels, padded to a whole word
        bits[0] = 1;                 // the first pixel, blue, green, red
        bits[1] = 2;
        bits[2] = 3;
    }));
    EXPECT_EQ(fills, 0);
    const HDC target = Target(2, 1);
    // The first copy from the section triggers the one fill, so the first target pixel shows (3,
    // 2, 1) and the second stays black.
    ASSERT_TRUE(BitBlt(target, 0, 0, 2, 1, hdc, 0, 0, SRCCOPY));
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(GetTargetPixel(target, 0, 0), Packed(3, 2, 1));
    EXPECT_EQ(GetTargetPixel(target, 1, 0), 0u);
    ASSERT_TRUE(BitBlt(target, 0, 0, 2, 1, hdc, 0, 0, SRCCOPY));
    EXPECT_EQ(fills, 1);
    // Refused because the section has already been used; neither this call nor the later readback
    // runs any source again.
    EXPECT_FALSE(SetSectionSource(section, [&](std::span<std::uint8_t>) { ++fills; }));
    EXPECT_EQ(Rows(hdc, 2, 1, 24), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fills, 1);
}

TEST_F(Surfaces, WrongHandlesAndHeadersFailHarmlessly) {
    const HDC target = Target(2, 2);
    // TearDown compares RefusedDeletes with its starting value without a reset here, so these
    // failed calls must not count as refused deletes.
    EXPECT_FALSE(DeleteDC(target));
    // 0xABCDEF serves as a handle value that none of these calls returned.
    EXPECT_EQ(CreateCompatibleDC(0xABCDEF), 0u);
    EXPECT_FALSE(SetPixelV(0xABCDEF, 0, 0, 0));
    EXPECT_EQ(SelectObject(target, 0xABCDEF), kSelectError);

    const HDC memory = CreateCompatibleDC(0);
    made.contexts.push_back(memory);
    EXPECT_FALSE(ReleaseTargetSurface(memory));
    EXPECT_FALSE(SetPixelV(memory, 0, 0, 0)) << "nothing selected to draw on";

    struct Case {
        const char* what;
        BITMAPINFO bmi;
    };
    // 65536 x 65536 pixels at 4 bytes each is 2^34 bytes, beyond the 2^31 limit the case names.
    std::vector<Case> cases = {{"8 bits", Info(4, 4, 8)},
                               {"width 0", Info(0, 4, 24)},
                               {"top-down", Info(4, -4, 24)},
                               {"over 2^31 bytes", Info(65536, 65536, 32)}};
    BITMAPINFO packed = Info(4, 4, 16);
    // A 16-bit header with compression 3 is the bit-fields case; the next case shrinks biSize to
    // the 12-byte core header.
    packed.bmiHeader.biCompression = 3;
    cases.push_back({"bit fields", packed});
    BITMAPINFO core = Info(4, 4, 24);
    core.bmiHeader.biSize = 12;
    cases.push_back({"12-byte header", core});
    for (const Case& c : cases) EXPECT_EQ(CreateDIBSection(0, c.bmi, 0), 0u) << c.what;
    // A zero-width target is refused just as a zero-width section header is.
    EXPECT_EQ(CreateTargetSurface(0, 5), 0u);
    EXPECT_EQ(LiveSections(), sections);
}

TEST_F(Surfaces, ACopyCountsSourceRowsFromTheBottom) {
    const std::vector<std::uint8_t> bits = Numbered24(3, 3);
    const BITMAPINFO bmi = Info(3, 3, 24);
    struct Case {
        std::int32_t xDest, yDest, w, h, xSrc, ySrc;
        int rows;
        // Expected target pixel (x, y) of the 4 x 4 target: -1 untouched, else the source
        // pixel (column, row from the bottom) as col * 10 + row.
        int expected[4][4];
    };
    // Case two traced: the destination starts at (1, 1) and the source at column 1, row 1 from the
    // bottom, 2 x 2. Target row 1 shows source row 2 (pixels 12 and 22), and target row 2 shows
    // source row 1. The last case starts at source column 5, past the 3-column picture, so no rows
    // are drawn.
    const Case cases[] = {
        {0,
         0,
         3,
         3,
         0,
         0,
         3,
         {{2, 12, 22, -1}, {1, 11, 21, -1}, {0, 10, 20, -1}, {-1, -1, -1, -1}}},
        // The lower edge one row up: the two top rows of the picture.
        {1,
         1,
         2,
         2,
         1,
         1,
         2,
         {{-1, -1, -1, -1}, {-1, 12, 22, -1}, {-1, 11, 21, -1}, {-1, -1, -1, -1}}},
        // Cut by the target's left and top edges and by the picture's right edge.
        {-1,
         -1,
         3,
         3,
         1,
         0,
         2,
         {{21, -1, -1, -1}, {20, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        // Reaching above the picture: only its top row exists.
        {0,
         0,
         2,
         2,
         0,
         2,
         1,
         {{-1, -1, -1, -1}, {2, 12, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        {0,
         0,
         3,
         3,
         5,
         0,
         0,
         {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}},
    };
    for (const Case& c : cases) {
        const HDC target = Target(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) SetPixelV(target, x, y, Packed(99, 99, 99));
        EXPECT_EQ(SetDIBitsToDevice(target, c.xDest, c.yDest, c.w, c.h, c.xSrc, c.ySrc, 0, 3, bits,
                                    bmi, DIB_RGB_COLORS),
                  c.rows);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int e = c.expected[y][x];
                // An expected value e decodes to column e / 10 and row e % 10, rebuilt the way
                // Numbered24 stored it.
                const std::uint32_t want = e < 0 ? Packed(99, 99, 99) : Packed(e / 10, e % 10, 7);
                EXPECT_EQ(GetTargetPixel(target, x, y), want)
                    << "case xDest " << c.xDest << " ySrc " << c.ySrc << " at " << x << "," << y;
            }
    }
    // A buffer shorter than the rows it claims is not read.
    const HDC target = Target(4, 4);
    // Three rows of 12 bytes need 36; with 35 bytes the call draws nothing and returns 0.
    EXPECT_EQ(SetDIBitsToDevice(target, 0, 0, 3, 3, 0, 0, 0, 3,
                                std::span(bits).first(bits.size() - 1), bmi, DIB_RGB_COLORS),
              0);
}

TEST_F(Surfaces, StretchingCombinesByTheRasterOperation) {
    // Source red 0xCC, green 0xF0, blue 0x0F over destination red 0xAA, green 0x0F, blue 0x55.
    const std::vector<std::uint8_t> source = {0x0F, 0xF0, 0xCC, 0};
    const BITMAPINFO bmi = Info(1, 1, 24);
    struct Case {
        const char* name;
        std::uint32_t rop;
        std::uint32_t expected;
    };
    // Each result is the operation applied per channel. SRCERASE is source AND NOT destination:
    // red 0xCC & 0x55 = 0x44. MERGEPAINT is NOT source OR destination: red 0x33 | 0xAA = 0xBB. An
    // operation outside the set leaves the destination unchanged.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, Packed(0xCC, 0xF0, 0x0F)},
        {"SRCPAINT", SRCPAINT, Packed(0xEE, 0xFF, 0x5F)},
        {"SRCAND", SRCAND, Packed(0x88, 0x00, 0x05)},
        {"SRCINVERT", SRCINVERT, Packed(0x66, 0xFF, 0x5A)},
        {"NOTSRCCOPY", NOTSRCCOPY, Packed(0x33, 0x0F, 0xF0)},
        {"SRCERASE", SRCERASE, Packed(0x44, 0xF0, 0x0A)},
        {"MERGEPAINT", MERGEPAINT, Packed(0xBB, 0x0F, 0xF5)},
        {"DSTINVERT", DSTINVERT, Packed(0x55, 0xF0, 0xAA)},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
        {"PATCOPY (refused)", 0x00F00021, Packed(0xAA, 0x0F, 0x55)},
    };
    for (const Case& c : cases) {
        const HDC target = Target(2, 1);
        SetPixelV(target, 0, 0, Packed(0xAA, 0x0F, 0x55));
        SetPixelV(target, 1, 0, Packed(1, 2, 3));
        StretchDIBits(target, 0, 0, 1, 1, 0, 0, 1, 1, source, bmi, DIB_RGB_COLORS, c.rop);
        EXPECT_EQ(GetTargetPixel(target, 0, 0), c.expected) << c.name;
        // The second pixel lies outside the 1 x 1 destination rectangle and must keep its value
        // for every operation.
        EXPECT_EQ(GetTargetPixel(target, 1, 0), Packed(1, 2, 3)) << c.name;
    }
}

TEST_F(Surfaces, StretchingPicksTheNearestSourcePixel) {
    const std::vector<std::uint8_t> bits = Numbered24(4, 2);
    const BITMAPINFO bmi = Info(4, 2, 24);
    const HDC target = Target(8, 4);
    // The whole 4 x 2 picture doubled.
    EXPECT_EQ(StretchDIBits(target, 0, 0, 8, 4, 0, 0, 4, 2, bits, bmi, 0, SRCCOPY), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GetTargetPixel(target, x, y), Packed(x / 2, 1 - y / 2, 7)) << x << "," << y;
    // The bottom row halved: columns 0 and 2.
    const HDC small = Target(2, 1);
    // Four source columns into two pick columns 0 and 2, that is column 2x for target x.
    EXPECT_EQ(StretchDIBits(small, 0, 0, 2, 1, 0, 0, 4, 1, bits, bmi, 0, SRCCOPY), 1);
    EXPECT_EQ(GetTargetPixel(small, 0, 0), Packed(0, 0, 7));
    EXPECT_EQ(GetTargetPixel(small, 1, 0), Packed(2, 0, 7));
    // A zero source width and a negative destination width both draw nothing and return 0.
    EXPECT_EQ(StretchDIBits(small, 0, 0, 2, 1, 0, 0, 0, 1, bits, bmi, 0, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(small, 0, 0, -2, 1, 0, 0, 4, 1, bits, bmi, 0, SRCCOPY), 0);
}

TEST_F(Surfaces, OrBlittingConvertsToTheDestinationFormat) {
    const HDC source = Memory(2, 1, 24);
    // The 16-bit section holds 5-5-5 words; the 24-bit source colours are converted into that
    // format when they are combined.
    const HDC dest = Memory(2, 1, 16);
    ASSERT_TRUE(SetPixelV(source, 0, 0, Packed(0xFF, 0x80, 0x08)));
    ASSERT_TRUE(SetPixelV(source, 1, 0, Packed(0x10, 0x00, 0x00)));
    ASSERT_TRUE(SetPixelV(dest, 1, 0, Packed(0x08, 0x00, 0xF8)));
    ASSERT_TRUE(BitBlt(dest, 0, 0, 2, 1, source, 0, 0, SRCPAINT));
    // 5-5-5 words: (31, 16, 1) = 0x7E01 and (0x18 >> 3 = 3, 0, 31) = 0x0C1F.
    EXPECT_EQ(Rows(dest, 2, 1, 16), (std::vector<std::uint8_t>{0x01, 0x7E, 0x1F, 0x0C}));
    // The same pixels read back widened to 32 bits: each field times 8, fourth byte 0.
    EXPECT_EQ(Rows(dest, 2, 1, 32),
              (std::vector<std::uint8_t>{0x08, 0x80, 0xF8, 0, 0xF8, 0x00, 0x18, 0}));
    // The same out-of-set raster operation refused by StretchDIBits makes BitBlt return false.
    EXPECT_FALSE(BitBlt(dest, 0, 0, 2, 1, source, 0, 0, 0x00F00021));
}

TEST_F(Surfaces, TargetsClipSinglePixelsAndShowTheirRowsTopDown) {
    const HDC target = Target(3, 2);
    EXPECT_TRUE(SetPixelV(target, 2, 1, Packed(0x12, 0x34, 0x56)));
    // Writes to column 3 or row -1 fall outside the 3 x 2 target and return false.
    EXPECT_FALSE(SetPixelV(target, 3, 0, Packed(1, 1, 1)));
    EXPECT_FALSE(SetPixelV(target, 0, -1, Packed(1, 1, 1)));
    EXPECT_EQ(GetTargetPixel(target, 2, 1), Packed(0x12, 0x34, 0x56));
    EXPECT_EQ(GetTargetPixel(target, 0, 0), 0u);
    // A read outside the target gives kInvalidColor instead of a colour.
    EXPECT_EQ(GetTargetPixel(target, 3, 1), kInvalidColor);
    const TargetView view = ViewTarget(target);
    ASSERT_EQ(view.width, 3);
    ASSERT_EQ(view.height, 2);
    // The view is row-major and top-down, so index 5 is (2, 1). It holds red in bits 16 to 23
    // (0x123456), the reverse of Packed's 0x563412.
    EXPECT_EQ(view.pixels[5] & 0xFFFFFFu, 0x123456u);
#if !defined(_WIN32)
    // Drawn in software, the pixels are those of Qt's 32-bit images, opaque.
    EXPECT_EQ(view.pixels[5] >> 24, 0xFFu);
    // Pixel (0, 0) was never drawn, so it reads as opaque black.
    EXPECT_EQ(view.pixels[0], 0xFF000000u);
#endif
    // A null handle gives a view with no pixels.
    EXPECT_TRUE(ViewTarget(0).pixels.empty());
}

}  // namespace
}  // namespace ripper::platform
