// The sample save states decode back into the art they were made from, where their blocks do
// not overlap.
#include <gtest/gtest.h>

#include <memory>

#include "levelart/decoders.h"
#include "levelart/load_sequence.h"
#include "sample_art.h"
#include "support/same_table.h"
#include "support/temp_folder.h"

namespace ripper::samples {
namespace {

using levelart::LevelArt;

TEST(Samples, EachKindDecodesBackToTheArt) {
    testing::TempFolder folder;
    std::string error;
    ASSERT_TRUE(WriteSamples(folder.path(), error)) << error;
    const std::unique_ptr<LevelArt> model = MakeSampleArt();
    for (LoadAs kind : levelart::kBuiltInKinds) {
        auto loaded = std::make_unique<LevelArt>();
        ASSERT_TRUE(levelart::Load(
            {.state = folder / SampleFileName(kind), .kind = kind, .mmd = folder / kSampleMmdName},
            *loaded));
        const LevelArt& art = *loaded;
        EXPECT_TRUE(testing::SameTable(art.Pallete, model->Pallete)) << levelart::ItemText(kind);
        EXPECT_TRUE(testing::SameTable(art.Tiles8x8, model->Tiles8x8));
        const levelart::TableBlocks& blocks = levelart::BlocksOf(kind);
        int tiles16 = 1024, tiles256 = 256;
        if (kind == LoadAs::SonicCrackers)  // the 128x128 block starts inside the 16x16 block
            tiles16 = static_cast<int>(blocks.tiles128x128->offset - blocks.tiles16x16.offset) / 8;
        if (kind == LoadAs::Sonic1)  // the 256x256 block runs on over the 16x16 block
            tiles256 =
                static_cast<int>(blocks.tiles16x16.offset - blocks.tiles256x256->offset) / 512;
        for (int t = 0; t < tiles16; ++t) ASSERT_EQ(art.Tiles16x16[t], model->Tiles16x16[t]) << t;
        if (blocks.tiles128x128) {
            EXPECT_TRUE(testing::SameTable(art.Tiles128x128, model->Tiles128x128));
        } else {
            for (int t = 0; t < tiles256; ++t)
                ASSERT_EQ(art.Tiles256x256[t], model->Tiles256x256[t]) << t;
        }
    }
}

TEST(Samples, TheArtUsesEveryFlipAndPaletteLine) {
    const std::unique_ptr<LevelArt> art = MakeSampleArt();
    bool seen[4][4] = {};
    for (const auto& tile : art->Tiles16x16)
        for (const auto& m : tile.Mappings) seen[m.Direction & 3][m.Pallete & 3] = true;
    for (int d = 0; d < 4; ++d)
        for (int p = 0; p < 4; ++p) EXPECT_TRUE(seen[d][p]) << d << " " << p;
    bool flips[4] = {};
    for (const auto& tile : art->Tiles128x128)
        for (const auto& e : tile.Entries) flips[e.Direction & 3] = true;
    EXPECT_TRUE(flips[0] && flips[1] && flips[2] && flips[3]);
}

}  // namespace
}  // namespace ripper::samples
