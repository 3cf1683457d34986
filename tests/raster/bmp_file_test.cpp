/*
 * Covers the file side of cBitMap: forms::SaveBitmap writing the 54 header bytes and the buffer,
 * and forms::LoadBitmap reading good and malformed files that FileLayout builds field by field.
 * Files go into the fixture's TempFolder, and those written through Write are also passed to
 * WriteFuzzSeed under bmp_load. Each test checks the bytes and header fields, and the dialogs
 * shown or scripted through dialogs.answers. Refused headers must release the section while
 * keeping the previous buffer.
 */
#include "raster/bmp_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/bitmap_commands.h"
#include "platform/files.h"
#include "raster/bitmap.h"
#include "raster_fixture.h"
#include "support/fuzz_seeds.h"
#include "support/temp_folder.h"

namespace ripper::raster {
namespace {

using platform::Answer;
using platform::Icon;
using testing::FolderEntries;
using testing::ReadWholeFile;
using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes BitsOf(const cBitMap& bmp) { return {bmp.Bits().begin(), bmp.Bits().end()}; }

// Appends the low 16 bits of v low byte first, the order the BMP headers use for every field.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, giving the four bytes in little-endian order.
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A BMP file as other programs may write it, field by field.
struct FileLayout {
    // 0x4D42 written low byte first gives the bytes 'B', 'M' that begin a bitmap file.
    std::uint16_t type = 0x4D42;
    // 54 is the 14-byte file header plus the 40-byte info header, so by default the pixels follow
    // at once.
    std::uint32_t offBits = 54;
    std::uint32_t headerSize = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // Written as both the horizontal and the vertical resolution.
    std::int32_t xPelsPerMeter = 2835;
    std::uint32_t clrUsed = 0;
    Bytes pixels;  // written at offBits (after the headers when that is past 1 KiB), any gap 0xAB

    // Emits the 14-byte file header, then the 40-byte info header, then the pixels. A gap up to
    // offBits is filled only when offBits lies past the headers and below 1024. Otherwise the
    // pixels follow the headers directly, so an offBits of 10 or 0xFFFFFFF0 changes only the
    // stored field.
    Bytes Encode() const {
        Bytes out;
        Put16(out, type);
        Put32(out, 0);  // bfSize, which readers do not trust
        Put32(out, 0);
        Put32(out, offBits);
        Put32(out, headerSize);
        // A negative height goes out as its two's-complement bit pattern.
        Put32(out, static_cast<std::uint32_t>(width));
        Put32(out, static_cast<std::uint32_t>(height));
        Put16(out, 1);
        Put16(out, bitCount);
        Put32(out, compression);
        Put32(out, 0);  // biSizeImage, often 0 in files
        Put32(out, static_cast<std::uint32_t>(xPelsPerMeter));
        Put32(out, static_cast<std::uint32_t>(xPelsPerMeter));
        Put32(out, clrUsed);
        Put32(out, 0);
        if (offBits > out.size() && offBits < 1024) out.resize(offBits, 0xAB);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// 2 x 2 pictures: 24 bits with padding bytes the file leaves dirty, 16 bits with bit 15 set in
// one word, 32 bits with an alpha byte in each pixel.
FileLayout Good24() {
    FileLayout f;
    f.pixels = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    return f;
}
FileLayout Good16() {
    FileLayout f;
    f.bitCount = 16;
    // The second word, 0x83E0, is the one with bit 15 set.
    f.pixels = {0x1F, 0x00, 0xE0, 0x83, 0x00, 0x7C, 0xFF, 0x7F};
    return f;
}
FileLayout Good32() {
    FileLayout f;
    f.bitCount = 32;
    f.pixels = {1, 2, 3, 0x80, 4, 5, 6, 0x81, 7, 8, 9, 0x82, 10, 11, 12, 0xFF};
    return f;
}

// Fixture that adds a TempFolder for the files each test reads and writes.
class BmpFile : public RasterTest {
protected:
    // Writes a file into the test's folder and hands it to the fuzz target as a seed.
    std::string Write(const std::string& name, const Bytes& bytes) {
        testing::WriteFuzzSeed("bmp_load", name, bytes);
        return folder.Write(name, bytes);
    }
    // A 4 x 4 24-bit picture with a few pixels drawn.
    static void Draw(cBitMap& bmp) {
        forms::MakeNewBitmap(bmp, 4, 4, 24);
        for (int i = 0; i < 4; ++i) {
            std::uint8_t blend = 255;
            // Pixels (i, i) down the diagonal; the buffer is 4 rows of stride 12, so 48 bytes.
            bmp.SetPixel(i, i, 40 * i, 100, 200, 0, blend);
        }
    }
    TempFolder folder;
};

TEST_F(BmpFile, SavedFilesAreTheHeadersAndTheBufferByteForByte) {
    cBitMap bmp;
    forms::MakeNewBitmap(bmp, 1, 1, 24);
    std::uint8_t blend = 255;
    bmp.SetPixel(0, 0, 1, 2, 3, 0, blend);
    ASSERT_TRUE(forms::SaveBitmap(bmp, folder / "one.bmp"));
    // bfSize is 58: 54 header bytes plus one row of 3 bytes padded to 4. biSizeImage is that 4,
    // and the pixel is stored blue, green, red.
    const Bytes expected = {0x42, 0x4D, 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                            40,   0,    0,  0, 1, 0, 0, 0, 1, 0, 0,  0, 1, 0,
                            24,   0,                        // size, width, height, planes, depth
                            0,    0,    0,  0, 4, 0, 0, 0,  // compression, image size
                            0,    0,    0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0,
                            0,    0,             // resolution and colour counts
                            3,    2,    1,  0};  // the one padded row
    EXPECT_EQ(ReadWholeFile(folder / "one.bmp"), expected);
    testing::WriteFuzzSeed("bmp_load", "one-pixel.bmp", expected);
    EXPECT_TRUE(dialogs.shown.empty());

    struct Case {
        std::int32_t height, width;
        std::size_t size;
    };
    // 2 x 5 gives stride 16 and 32 bytes, 86 with the headers; 16368 x 16 gives stride 48 and
    // 785664 bytes, 785718 in all.
    for (const Case& c : {Case{2, 5, 86}, Case{16368, 16, 785718}}) {
        forms::MakeNewBitmap(bmp, c.height, c.width, 24);
        const std::string path = folder / "sheet.bmp";
        ASSERT_TRUE(forms::SaveBitmap(bmp, path));
        const Bytes file = ReadWholeFile(path);
        ASSERT_EQ(file.size(), c.size);
        // Reads a little-endian 32-bit field at the given byte offset of the file.
        const auto u32 = [&file](std::size_t at) {
            return std::size_t{file[at]} | file[at + 1] << 8 | file[at + 2] << 16 |
                   std::size_t{file[at + 3]} << 24;
        };
        EXPECT_EQ(u32(2), c.size) << "bfSize";
        EXPECT_EQ(u32(10), 54u) << "bfOffBits";
        EXPECT_EQ(u32(34), c.size - 54) << "biSizeImage";
    }
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"one.bmp", "sheet.bmp"}));
}

TEST_F(BmpFile, SavingWithoutANameAsksAboutFileNameOrDoesNothing) {
    cBitMap bmp;
    Draw(bmp);
    // With no name given and no FileName set, SaveBitmap returns false without a dialog or a file.
    EXPECT_FALSE(forms::SaveBitmap(bmp, ""));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(FolderEntries(folder.path()).empty());

    const std::string path = folder.Write("old.bmp", Bytes{'o', 'l', 'd'});
    bmp.FileName(path);
    // With a FileName but no name given, the overwrite question comes first; answering No leaves
    // the three-byte file as it was.
    dialogs.answers = {Answer::No};
    EXPECT_FALSE(forms::SaveBitmap(bmp, ""));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Do you want to over write the file:\r\n\r\n" + path);
    EXPECT_EQ(dialogs.shown[0].title, "Hold up!");
    EXPECT_EQ(dialogs.shown[0].icon, Icon::Question);
    EXPECT_EQ(dialogs.shown[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(ReadWholeFile(path), (Bytes{'o', 'l', 'd'}));

    dialogs.answers = {Answer::Yes};
    EXPECT_TRUE(forms::SaveBitmap(bmp, ""));
    EXPECT_EQ(dialogs.shown.size(), 2u);
    // Yes writes the drawn 4 x 4 picture: 54 header bytes and 4 rows of 12.
    EXPECT_EQ(ReadWholeFile(path).size(), 54u + 48u);
    EXPECT_EQ(bmp.FileName(), path);

    // A name given is written without a question, and FileName stays.
    EXPECT_TRUE(forms::SaveBitmap(bmp, folder / "other.bmp"));
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(bmp.FileName(), path);
    EXPECT_EQ(ReadWholeFile(folder / "other.bmp"), ReadWholeFile(path));
}

TEST_F(BmpFile, ATargetThatCannotBeWrittenIsReportedAndNothingIsSaved) {
    cBitMap bmp;
    Draw(bmp);
    const std::string kept = folder.Write("kept.bmp", Bytes{'k'});
    for (const std::string& target :
         {folder / "missing-folder/a.bmp", folder.path(), kept + "/a.bmp"}) {
        dialogs.shown.clear();
        EXPECT_FALSE(forms::SaveBitmap(bmp, target)) << target;
        ASSERT_EQ(dialogs.shown.size(), 1u) << target;
        EXPECT_EQ(dialogs.shown[0].title, "Error!");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Error);
        // rfind at position 0 checks that the message starts with the target followed by two CR LF
        // pairs.
        EXPECT_EQ(dialogs.shown[0].text.rfind(target + "\r\n\r\n", 0), 0u) << dialogs.shown[0].text;
        EXPECT_TRUE(dialogs.shown[0].text.ends_with(" The bitmap was not saved."))
            << dialogs.shown[0].text;
    }
    // The file used as a folder stays as it was, and no other entry appears.
    EXPECT_EQ(ReadWholeFile(kept), Bytes{'k'});
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"kept.bmp"});
}

TEST_F(BmpFile, ABitmapWithoutAPictureIsNotSaved) {
    cBitMap empty;
    EXPECT_FALSE(forms::SaveBitmap(empty, folder / "empty.bmp"));
    cBitMap refused;
    forms::MakeNewBitmap(refused, 4, 4, 8);
    dialogs.shown.clear();
    // The refused 8-bit MakeNewBitmap left no section, so SaveBitmap fails with one Error! dialog
    // and no file appears.
    EXPECT_FALSE(forms::SaveBitmap(refused, folder / "refused.bmp"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Error!");
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

TEST_F(BmpFile, ADrawnBitmapComesBackFromItsFileUnchanged) {
    for (std::int32_t depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        cBitMap drawn;
        // Rows of 5 pixels need padding at 24 bits (15 bytes to 16) and at 16 bits (10 to 12), so
        // the round trip covers padded rows; at 32 bits each pixel also carries alpha x + y.
        forms::MakeNewBitmap(drawn, 3, 5, depth);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                std::uint8_t blend = 255;
                drawn.SetPixel(x, y, 50 * x, 80 * y, 8 * (x + y), x + y, blend);
            }
        const std::string path = folder / ("round-trip-" + std::to_string(depth) + ".bmp");
        ASSERT_TRUE(forms::SaveBitmap(drawn, path));
        testing::WriteFuzzSeed("bmp_load", "round-trip-" + std::to_string(depth),
                               ReadWholeFile(path));

        cBitMap loaded;
        forms::LoadBitmap(loaded, path);
        EXPECT_TRUE(dialogs.shown.empty());
        // The encoded headers are compared whole, so every header field the save writes must come
        // back from the load.
        EXPECT_EQ(EncodeInfoHeader(loaded.bmi().bmiHeader),
                  EncodeInfoHeader(drawn.bmi().bmiHeader));
        EXPECT_EQ(BitsOf(loaded), BitsOf(drawn));
        EXPECT_EQ(loaded.FileName(), path);
        EXPECT_NE(loaded.hDC(), 0u);
        EXPECT_EQ(loaded.Padding(), drawn.Padding());
    }
}

TEST_F(BmpFile, LoadTakesTheFileRowsAndHeaderAsStored) {
    struct Case {
        const char* name;
        FileLayout layout;
        Bytes bits;
    };
    // A 6-byte gap of 0xAB lies between the headers and the pixels at 60.
    FileLayout gap = Good24();
    gap.offBits = 60;
    // Two 4-byte colour-table entries sit between the headers and offBits 62; the load skips them
    // but keeps biClrUsed 2.
    FileLayout palette = Good32();
    palette.clrUsed = 2;
    palette.offBits = 62;
    // Loaded 24-bit rows have their dirty padding zeroed, while 16-bit words with bit 15 set and
    // 32-bit alpha bytes come through as stored.
    const Case cases[] = {
        {"24-bit-dirty-padding", Good24(), {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
        {"16-bit", Good16(), Good16().pixels},
        {"32-bit-alpha", Good32(), Good32().pixels},
        {"pixels-after-a-gap", gap, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
        {"colour-table-before-pixels", palette, Good32().pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(std::string(c.name) + ".bmp", c.layout.Encode());
        cBitMap bmp;
        forms::LoadBitmap(bmp, path);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(BitsOf(bmp), c.bits);
        const platform::BITMAPINFOHEADER& h = bmp.bmi().bmiHeader;
        EXPECT_EQ(h.biBitCount, c.layout.bitCount);
        EXPECT_EQ(h.biSizeImage, c.bits.size()) << "recomputed; the file says 0";
        EXPECT_EQ(h.biXPelsPerMeter, 2835);
        EXPECT_EQ(h.biClrUsed, c.layout.clrUsed);
        EXPECT_EQ(bmp.Width(), 2);
        EXPECT_EQ(bmp.Height(), 2);
        EXPECT_NE(bmp.hDC(), 0u);
    }
}

TEST_F(BmpFile, TheSectionOfALoadedBitmapHoldsItsPicture) {
    cBitMap bmp;
    forms::LoadBitmap(bmp, Write("24-bit.bmp", Good24().Encode()));
    const platform::HDC target = Target(2, 2);
    // Copies through the bitmap's context, so the check sees what the section holds and not only
    // the Bits buffer.
    ASSERT_TRUE(platform::BitBlt(target, 0, 0, 2, 2, bmp.hDC(), 0, 0, platform::SRCCOPY));
    // The bottom stored row (1, 2, 3 | 4, 5, 6) is the picture's row 1.
    EXPECT_EQ(platform::GetTargetPixel(target, 0, 1), 3u + 256 * 2 + 65536 * 1);
    EXPECT_EQ(platform::GetTargetPixel(target, 1, 0), 12u + 256 * 11 + 65536 * 10);
}

TEST_F(BmpFile, LoadAgainWithoutANameReadsTheSameFile) {
    const std::string path = Write("24-bit.bmp", Good24().Encode());
    cBitMap bmp;
    forms::LoadBitmap(bmp, path);
    // The file on disk changes after the first load, so the second load can only show 99 if it
    // reads the file again through FileName.
    FileLayout changed = Good24();
    changed.pixels[0] = 99;
    folder.Write("24-bit.bmp", changed.Encode());
    forms::LoadBitmap(bmp, "");
    EXPECT_EQ(bmp.Bits()[0], 99);
    EXPECT_EQ(bmp.FileName(), path);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(BmpFile, AMissingFileIsReportedAndTheBitmapKept) {
    cBitMap bmp;
    Draw(bmp);
    const Bytes before = BitsOf(bmp);
    const platform::HDC hdc = bmp.hDC();
    const std::string missing = folder / "gone.bmp";
    // A folder is reported exactly as a missing file is.
    for (const std::string& name : {missing, folder.path()}) {
        dialogs.shown.clear();
        forms::LoadBitmap(bmp, name);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, name + "\r\n\r\nThis file does not exist.");
        EXPECT_EQ(dialogs.shown[0].title, "Whoops");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Error);
        EXPECT_EQ(dialogs.shown[0].buttons, platform::Buttons::Ok);
        // The name is cleared, while the picture, its size and its context all stay.
        EXPECT_EQ(bmp.FileName(), "");
        EXPECT_EQ(bmp.Width(), 4);
        EXPECT_EQ(BitsOf(bmp), before);
        EXPECT_EQ(bmp.hDC(), hdc);
    }
    // With no name at all, the name quoted is the empty one.
    dialogs.shown.clear();
    forms::LoadBitmap(bmp, "");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "\r\n\r\nThis file does not exist.");
}

TEST_F(BmpFile, AFileThatIsNoBitmapIsReportedAndTheBitmapKept) {
    FileLayout notBm = Good24();
    notBm.type = 0x5A4D;
    // 53 bytes is one short of the 54 header bytes; the second file is a full 24-bit file with
    // another type field.
    const struct {
        const char* name;
        Bytes bytes;
        const char* what;
    } cases[] = {
        {"short.bmp", Bytes(53, 0x42),
         "This file is 53 bytes long; a bitmap file needs at least "
         "54 bytes of headers. The bitmap was left as it was."},
        {"not-bm.bmp", notBm.Encode(),
         "This is not a bitmap file: it does not begin with the letters BM. The bitmap was left "
         "as it was."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cBitMap bmp;
        Draw(bmp);
        const Bytes before = BitsOf(bmp);
        dialogs.shown.clear();
        const std::string path = Write(c.name, c.bytes);
        forms::LoadBitmap(bmp, path);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, path + "\r\n\r\n" + c.what);
        EXPECT_EQ(dialogs.shown[0].title, "Error!");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Error);
        // These file-level failures show an Error! dialog quoting the path and clear the name.
        // Unlike a refused header, they keep the picture and its context.
        EXPECT_EQ(bmp.FileName(), "");
        EXPECT_EQ(bmp.Width(), 4);
        EXPECT_NE(bmp.hDC(), 0u);
        EXPECT_EQ(BitsOf(bmp), before);
    }
}

TEST_F(BmpFile, AHeaderThatIsNotTakenLeavesTheRefusedState) {
    struct Case {
        const char* name;
        FileLayout layout;
        const char* message;
    };
    // Builds a Good24 layout with the given change applied, so each case differs from a good file
    // only in the fields it sets.
    auto with = [](auto change) {
        FileLayout f = Good24();
        change(f);
        return f;
    };
    // too-many-bits asks for 0x7FFFFFFF x 24 bits, past 2^31. huge-but-possible asks for 4096 x
    // 4096 x 24 bits, under the limit, but the file has only 16 pixel bytes. rows-past-the-end
    // likewise needs 3 rows of stride 8, 24 bytes. The two offBits cases point inside the headers
    // or far past the file's end.
    const Case cases[] = {
        {"8-bit", with([](FileLayout& f) { f.bitCount = 8; }), kDepthNotSupported},
        {"1-bit", with([](FileLayout& f) { f.bitCount = 1; }), kDepthNotSupported},
        {"largest-everything", with([](FileLayout& f) {
             f.bitCount = 0xFFFF, f.width = INT32_MAX, f.height = INT32_MAX;
         }),
         kDepthNotSupported},
        {"core-header", with([](FileLayout& f) { f.headerSize = 12; }),
         "Bitmap header not supported! Must be the 40-byte header."},
        {"v5-header", with([](FileLayout& f) { f.headerSize = 124; }),
         "Bitmap header not supported! Must be the 40-byte header."},
        {"rle", with([](FileLayout& f) { f.compression = 1; }),
         "Bitmap compression not supported! Must be uncompressed."},
        {"bit-fields", with([](FileLayout& f) { f.compression = 3; }),
         "Bitmap compression not supported! Must be uncompressed."},
        {"top-down", with([](FileLayout& f) { f.height = -2; }),
         "Top-down bitmaps not supported! Rows must be stored bottom-up."},
        {"width-0", with([](FileLayout& f) { f.width = 0; }), kSizeNotSupported},
        {"height-0", with([](FileLayout& f) { f.height = 0; }), kSizeNotSupported},
        {"too-many-bits", with([](FileLayout& f) { f.width = 0x7FFFFFFF, f.height = 1; }),
         kSizeNotSupported},
        {"rows-past-the-end", with([](FileLayout& f) { f.height = 3; }),
         "Bitmap file incomplete! Must hold every pixel row its header describes, after the "
         "headers."},
        {"huge-but-possible", with([](FileLayout& f) { f.width = 4096, f.height = 4096; }),
         "Bitmap file incomplete! Must hold every pixel row its header describes, after the "
         "headers."},
        {"pixels-inside-headers", with([](FileLayout& f) { f.offBits = 10; }),
         "Bitmap file incomplete! Must hold every pixel row its header describes, after the "
         "headers."},
        {"pixels-past-the-end", with([](FileLayout& f) { f.offBits = 0xFFFFFFF0; }),
         "Bitmap file incomplete! Must hold every pixel row its header describes, after the "
         "headers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBitMap bmp;
        Draw(bmp);
        bmp.ZOrder(1);
        const Bytes before = BitsOf(bmp);
        dialogs.shown.clear();
        const std::string path = Write(std::string(c.name) + ".bmp", c.layout.Encode());
        forms::LoadBitmap(bmp, path);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        // Header refusals show an untitled message with no icon, the same as a refused
        // MakeNewBitmap.
        EXPECT_EQ(dialogs.shown[0].text, c.message);
        EXPECT_EQ(dialogs.shown[0].title, "");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::None);
        EXPECT_EQ(bmp.FileName(), "");
        // The refused state matches MakeNewBitmap's: no context, the file's width, height and
        // header size, the previous buffer and order state kept, and the old section released.
        EXPECT_EQ(bmp.hDC(), 0u);
        EXPECT_EQ(bmp.Width(), c.layout.width);
        EXPECT_EQ(bmp.Height(), c.layout.height);
        EXPECT_EQ(bmp.bmi().bmiHeader.biSize, c.layout.headerSize);
        EXPECT_EQ(BitsOf(bmp), before);
        EXPECT_EQ(bmp.OrderState(), 1);
        EXPECT_EQ(platform::LiveSections(), sections);

        // A good file makes it Ready again.
        forms::LoadBitmap(bmp, Write("24-bit.bmp", Good24().Encode()));
        EXPECT_NE(bmp.hDC(), 0u);
        EXPECT_EQ(bmp.Width(), 2);
    }
}

TEST_F(BmpFile, LoadKeepsOrderStateAndMakeNewKeepsTheFileResolution) {
    cBitMap bmp;
    Draw(bmp);
    bmp.ZOrder(3);
    forms::LoadBitmap(bmp, Write("24-bit.bmp", Good24().Encode()));
    // Loading keeps the order state, which a later MakeNewBitmap resets to 0.
    EXPECT_EQ(bmp.OrderState(), 3);
    forms::MakeNewBitmap(bmp, 4, 4, 24);
    EXPECT_EQ(bmp.OrderState(), 0);
    // MakeNewBitmap keeps the resolution the loaded file set, while biSizeImage follows the new
    // size: 4 rows of stride 12.
    EXPECT_EQ(bmp.bmi().bmiHeader.biXPelsPerMeter, 2835);
    EXPECT_EQ(bmp.bmi().bmiHeader.biSizeImage, 48u);
}

TEST_F(BmpFile, ThousandsOfCyclesLeaveNoHandleBehind) {
    FileLayout eightBits = Good24();
    eightBits.bitCount = 8;
    const std::string good = Write("24-bit.bmp", Good24().Encode());
    const std::string eight = Write("8-bit.bmp", eightBits.Encode());
    // Each cycle remakes, changes depth and loads. Even cycles add a refused 8-bit load, and every
    // third a 1 x 1 16-bit remake. The bitmap is destroyed at the end of each cycle, so a context
    // or section left over from an earlier cycle would raise the counts.
    for (int i = 0; i < 3000; ++i) {
        auto bmp = std::make_unique<cBitMap>();
        forms::MakeNewBitmap(*bmp, 4, 4, 24);
        forms::MakeNewBitmap(*bmp, 2, 2, 32);
        forms::LoadBitmap(*bmp, good);
        ASSERT_EQ(platform::LiveContexts(), contexts + 1);
        ASSERT_EQ(platform::LiveSections(), sections + 1);
        if (i % 2 == 0) forms::LoadBitmap(*bmp, eight);
        if (i % 3 == 0) forms::MakeNewBitmap(*bmp, 1, 1, 16);
    }
    // Drops the messages recorded by the refused 8-bit loads.
    dialogs.shown.clear();
}

}  // namespace
}  // namespace ripper::raster
