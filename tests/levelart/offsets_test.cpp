// Where each kind's blocks lie in a save state, checked against offsets written out here rather
// than the decoders' own table: a hand-made state per kind holds marker items at the first and
// last item of every block, and a load through the public sequence must put each marker in the
// first or last element of its table.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levelart/load_sequence.h"
#include "levelart/mmd_file.h"
#include "support/temp_folder.h"

namespace ripper::levelart {
namespace {

// A zero-filled file to which markers are added, each on bytes no other marker has written, so
// that where two blocks overlap every marker still comes from one block only.
class MarkedFile {
public:
    explicit MarkedFile(std::size_t length) : bytes_(length, 0), written_(length, false) {}

    void Byte(std::uint32_t offset, std::uint8_t value) {
        ASSERT_LT(offset, bytes_.size());
        ASSERT_FALSE(written_[offset]) << "two markers on byte 0x" << std::hex << offset;
        bytes_[offset] = value;
        written_[offset] = true;
    }

    // A 16-bit item, high byte first.
    void Word(std::uint32_t offset, std::uint16_t value) {
        Byte(offset, static_cast<std::uint8_t>(value >> 8));
        Byte(offset + 1, static_cast<std::uint8_t>(value & 0xFF));
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<bool> written_;
};

// Block lengths in bytes.
constexpr std::uint32_t kPalleteLength = 128;       // 64 colour words
constexpr std::uint32_t kPatternsLength = 32768;    // 1024 patterns of 32 bytes
constexpr std::uint32_t kMappingsLength = 8192;     // 1024 tiles of 4 words
constexpr std::uint32_t kChunks128Length = 32768;   // 256 tiles of 8 x 8 words
constexpr std::uint32_t kChunks256Length = 131072;  // 256 tiles of 16 x 16 words

// Markers for the first and last item of each block. Every one differs from the others and from
// zero, so an item read from the wrong place shows.
constexpr std::uint16_t kFirstColour = 0x0123;  // B 1, G 2, R 3
constexpr std::uint16_t kLastColour = 0x0ABC;   // B A, G B, R C
constexpr std::uint8_t kFirstPatternByte = 0x5A;
constexpr std::uint8_t kLastPatternByte = 0xC3;
// Priority, line 2, vertical flip, pattern 0x2A5.
constexpr std::uint16_t kFirstMapping = 0x8000 | 0x4000 | 0x1000 | 0x02A5;
// Line 3, horizontal flip, pattern 0x13C.
constexpr std::uint16_t kLastMapping = 0x6000 | 0x0800 | 0x013C;
// Vertical flip, 16x16 tile 0x211.
constexpr std::uint16_t kFirstChunk128 = 0x0800 | 0x0211;
// Horizontal flip, 16x16 tile 0x3FE.
constexpr std::uint16_t kLastChunk128 = 0x0400 | 0x03FE;
// Vertical flip, 16x16 tile 0x155.
constexpr std::uint16_t kFirstChunk256 = 0x1000 | 0x0155;
// Horizontal flip, 16x16 tile 0x3FF.
constexpr std::uint16_t kLastChunk256 = 0x0800 | 0x03FF;

struct Offsets {
    const char* kindText;
    std::uint32_t pallete;
    std::uint32_t patterns;
    std::uint32_t mappings;
    std::optional<std::uint32_t> chunks128;
    std::optional<std::uint32_t> chunks256;  // in the MMD file for the CD kind
    bool chunks256InMmd;
};

TEST(Offsets, EveryBlockOfEveryKindStartsAndEndsWhereTheKindPutsIt) {
    const Offsets kinds[] = {
        // The 256x256 block, 0x2278 to 0x22278, covers the three other blocks.
        {"Sonic 1 Save State", 0x11F78, 0x12478, 0xD478, std::nullopt, 0x2278, false},
        {"Sonic 2 Save State", 0x11F78, 0x12478, 0xB478, 0x2478, std::nullopt, false},
        {"Sonic 3 Save State", 0x12078, 0x12478, 0xB478, 0x2478, std::nullopt, false},
        // The 128x128 block, from 0x4938, starts inside the 16x16 block, which ends at 0x5180.
        {"Sonic Crackers Save State", 0xF85C, 0x12478, 0x3180, 0x4938, std::nullopt, false},
        {"Sonic CD Save State", 0x11F78, 0x12478, 0x4478, std::nullopt, 0x10000, true},
    };
    testing::TempFolder folder;
    for (const Offsets& offsets : kinds) {
        SCOPED_TRACE(offsets.kindText);
        MarkedFile state(0x22478);
        MarkedFile mmd(0x30000);
        // An MMD file is taken only with a level program's header.
        const auto header = levelart::LevelMmdHeader();
        for (std::uint32_t i = 0; i < header.size(); ++i) mmd.Byte(i, header[i]);
        state.Word(offsets.pallete, kFirstColour);
        state.Word(offsets.pallete + kPalleteLength - 2, kLastColour);
        state.Byte(offsets.patterns, kFirstPatternByte);
        state.Byte(offsets.patterns + kPatternsLength - 1, kLastPatternByte);
        state.Word(offsets.mappings, kFirstMapping);
        state.Word(offsets.mappings + kMappingsLength - 2, kLastMapping);
        if (offsets.chunks128) {
            state.Word(*offsets.chunks128, kFirstChunk128);
            state.Word(*offsets.chunks128 + kChunks128Length - 2, kLastChunk128);
        }
        if (offsets.chunks256) {
            MarkedFile& file = offsets.chunks256InMmd ? mmd : state;
            file.Word(*offsets.chunks256, kFirstChunk256);
            file.Word(*offsets.chunks256 + kChunks256Length - 2, kLastChunk256);
        }
        if (::testing::Test::HasFatalFailure()) return;

        const std::string mmdPath = folder.Write("state.mmd", mmd.bytes());
        bool asked = false;
        levelart::LoadRequest request;
        request.state = folder.Write("state.gs0", state.bytes());
        request.kind = levelart::KindFromText(offsets.kindText);
        request.chooseMmd = [&](std::vector<levelart::Notice>) {
            asked = true;
            return mmdPath;
        };
        const auto loaded = std::make_unique<LevelArt>();
        ASSERT_TRUE(levelart::Load(request, *loaded));
        // Only the CD kind asks for the MMD file.
        EXPECT_EQ(asked, offsets.chunks256InMmd);
        const LevelArt& art = *loaded;

        EXPECT_EQ(art.Pallete[0][0], (PalColor{3 * 17, 2 * 17, 1 * 17}));
        EXPECT_EQ(art.Pallete[3][15], (PalColor{0xC * 17, 0xB * 17, 0xA * 17}));

        // Pixel (2k, y) of pattern t is the high nibble of byte 32t + 4y + k, (2k + 1, y) the low.
        EXPECT_EQ(int{art.Tiles8x8[0].at(0, 0)}, 0x5);
        EXPECT_EQ(int{art.Tiles8x8[0].at(1, 0)}, 0xA);
        EXPECT_EQ(int{art.Tiles8x8[1023].at(6, 7)}, 0xC);
        EXPECT_EQ(int{art.Tiles8x8[1023].at(7, 7)}, 0x3);

        EXPECT_EQ(art.Tiles16x16[0].at(0, 0), (TileMapping{1, 0x2A5, kVertical, 2}));
        EXPECT_EQ(art.Tiles16x16[1023].at(1, 1), (TileMapping{0, 0x13C, kHorizontal, 3}));

        // A kind without a block leaves its table empty.
        const ChunkEntry none{};
        EXPECT_EQ(art.Tiles128x128[0].at(0, 0),
                  (offsets.chunks128 ? ChunkEntry{kVertical, 0x211} : none));
        EXPECT_EQ(art.Tiles128x128[255].at(7, 7),
                  (offsets.chunks128 ? ChunkEntry{kHorizontal, 0x3FE} : none));
        EXPECT_EQ(art.Tiles256x256[0].at(0, 0),
                  (offsets.chunks256 ? ChunkEntry{kVertical, 0x155} : none));
        EXPECT_EQ(art.Tiles256x256[255].at(15, 15),
                  (offsets.chunks256 ? ChunkEntry{kHorizontal, 0x3FF} : none));
    }
}

}  // namespace
}  // namespace ripper::levelart
