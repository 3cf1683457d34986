#include "raster/deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "savestate/inflate.h"

namespace ripper::raster {
namespace {

// A sheet as the tools draw them: 256-pixel rows (after a filter byte) of 16x16 tiles, each four
// 8x8 patterns from a small set, flipped and in one of four palette lines, some tiles repeated.
std::vector<std::uint8_t> TileSheet(int rows) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> patterns(64 * 64);
    for (std::size_t i = 0; i < patterns.size(); ++i)
        patterns[i] = std::uint8_t(random() % 3 == 0 ? 0 : (i / 5 + random() % 2) % 16);
    std::vector<std::uint32_t> tiles(300);
    for (std::uint32_t& t : tiles) t = random();
    std::vector<std::uint8_t> sheet;
    std::vector<std::uint32_t> band(16);
    for (int y = 0; y < rows; ++y) {
        if (y % 16 == 0)
            for (std::uint32_t& t : band) t = tiles[random() % (random() % 4 == 0 ? 300 : 40)];
        sheet.push_back(0);
        for (int x = 0; x < 256; ++x) {
            const std::uint32_t t = band[x / 16];
            const int quarter = (y % 16) / 8 * 2 + (x % 16) / 8;
            const std::uint32_t bits = t >> (quarter * 8);
            const int px = bits & 64 ? 7 - x % 8 : x % 8, py = bits & 128 ? 7 - y % 8 : y % 8;
            sheet.push_back(
                std::uint8_t(patterns[(bits & 63) * 64 + py * 8 + px] + (t >> 30) * 16));
        }
    }
    return sheet;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    std::vector<std::uint8_t> out;
    Deflater deflater([&](std::span<const std::uint8_t> b) {
        out.insert(out.end(), b.begin(), b.end());
        return true;
    });
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        EXPECT_TRUE(deflater.Write(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)),
                                   at + piece >= bytes.size()));
    if (bytes.empty()) {
        EXPECT_TRUE(deflater.Write({}, true));
    }
    return out;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& deflated, std::size_t size) {
    std::vector<std::uint8_t> back(size + 1);
    uLongf length = back.size();
    if (uncompress(back.data(), &length, deflated.data(), deflated.size()) != Z_OK) return {};
    back.resize(length);
    return back;
}

// The stream inflates to what was given however it was handed over, and a sheet of tiles comes
// out within a tenth of zlib's smallest.
TEST(Deflater, ASheetOfTilesComesBackAsGivenAndAsSmallAsZlibsBest) {
    const std::vector<std::uint8_t> sheet = TileSheet(4096);
    const std::vector<std::uint8_t> whole = Deflate(sheet, sheet.size());
    EXPECT_EQ(Inflate(whole, sheet.size()), sheet);
    // Pieces of one row, and pieces that cut rows anywhere: the same bytes as in one go.
    EXPECT_EQ(Deflate(sheet, 257), whole);
    EXPECT_EQ(Deflate(sheet, 1000003 % 65521), whole);

    std::vector<std::uint8_t> best(compressBound(sheet.size()));
    uLongf bestSize = best.size();
    ASSERT_EQ(compress2(best.data(), &bestSize, sheet.data(), sheet.size(), 9), Z_OK);
    EXPECT_LE(whole.size(), bestSize * 11 / 10) << "zlib's level 9: " << bestSize;
}

TEST(Deflater, ShortAndEmptyStreamsComeBack) {
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{42},
          std::vector<std::uint8_t>(7, 1), std::vector<std::uint8_t>(100000, 0)}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(Inflate(Deflate(bytes, 1 + bytes.size() / 3), bytes.size()), bytes);
    }
}

// Bytes that make the deflater's hard cases, each inflated by zlib and by our own inflater: blocks
// of literals only (the block ends after 16384 symbols), runs far longer than a repeat can be,
// repeats at the window's far edge and just past it, repeats of the shortest length and next to
// one another, a repeat whose source is the stream's first byte (a stretch back past it would
// read outside the buffer: the address sanitizer's build tells), and all of it handed over in
// pieces that end anywhere; and the same bytes deflated as pieces made on their own and joined.
TEST(Deflater, HardCasesComeBackThroughZlibAndOurInflater) {
    std::mt19937 random(11);
    const auto noise = [&](std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    };
    const auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<std::uint8_t> shortRepeats;  // 6 and 7 bytes again a little later, then noise
    for (int i = 0; i < 20000; ++i) {
        const std::vector<std::uint8_t> word = noise(6 + i % 2), between = noise(i % 5);
        for (const auto* part : {&word, &between, &word})
            shortRepeats.insert(shortRepeats.end(), part->begin(), part->end());
    }
    const std::vector<std::uint8_t> block = noise(5000);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"noise of one block's symbols", noise(16384)},
        {"noise of one more", noise(16385)},
        {"noise over the buffer", noise(300000)},
        {"one byte 1 MB long", std::vector<std::uint8_t>(1 << 20, 9)},
        {"runs of random lengths",
         [&] {
             std::vector<std::uint8_t> bytes;
             while (bytes.size() < 400000) bytes.insert(bytes.end(), random() % 600, random() % 3);
             return bytes;
         }()},
        {"a block again at the window's edge", join(join(block, noise(32768 - 5000)), block)},
        {"a block again past the window's edge", join(join(block, noise(32769 - 5000)), block)},
        {"short repeats", shortRepeats},
        {"the first bytes again after one", join(join(block, {7}), block)},
        {"a sheet of tiles", TileSheet(700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> whole = Deflate(c.bytes, c.bytes.size());
        EXPECT_EQ(Inflate(whole, c.bytes.size()), c.bytes);
        const savestate::Inflated ours =
            savestate::Inflate(whole, savestate::Wrapping::Zlib, c.bytes.size() + 1);
        EXPECT_TRUE(ours.ok()) << ours.failure;
        EXPECT_EQ(ours.consumed, whole.size());
        EXPECT_TRUE(std::ranges::equal(ours.bytes.bytes(), c.bytes));
        EXPECT_EQ(Deflate(c.bytes, 1 + random() % 70000), whole);

        // Made in pieces on their own and joined, as the PNG encoder does on several threads:
        // pieces of no byte, of one, shorter than the window and longer, each reaching back into
        // the bytes before it.
        std::vector<std::uint8_t> joined = {0x78, 0xDA};
        const std::size_t cuts[] = {0, 1, 1, 20000, 20000, 70000};
        for (std::size_t at = 0, n = 0;; ++n) {
            const std::size_t size = std::min(cuts[n % 6], c.bytes.size() - at);
            const bool last = at + size == c.bytes.size() && n >= 2;
            const std::vector<std::uint8_t> piece = DeflatePiece(
                std::span(c.bytes).first(at), std::span(c.bytes).subspan(at, size), last);
            joined.insert(joined.end(), piece.begin(), piece.end());
            at += size;
            if (last) break;
        }
        const std::uint32_t adler = Adler32(1, c.bytes);
        for (int shift = 24; shift >= 0; shift -= 8) joined.push_back(std::uint8_t(adler >> shift));
        EXPECT_EQ(Inflate(joined, c.bytes.size()), c.bytes);
        const savestate::Inflated piecesOurs =
            savestate::Inflate(joined, savestate::Wrapping::Zlib, c.bytes.size() + 1);
        EXPECT_TRUE(piecesOurs.ok()) << piecesOurs.failure;
        EXPECT_TRUE(std::ranges::equal(piecesOurs.bytes.bytes(), c.bytes));
        EXPECT_EQ(Adler32(1, c.bytes), adler32(1, c.bytes.data(), uInt(c.bytes.size())));
    }
}

}  // namespace
}  // namespace ripper::raster
