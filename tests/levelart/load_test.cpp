// The one load of both front ends, without a window: the tables it fills and what it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "levelart/decoders.h"
#include "levelart/load_sequence.h"
#include "sample_art.h"
#include "support/same_table.h"
#include "support/sample_folder.h"

namespace ripper::levelart {
namespace {

TEST(Load, FillsTheKindsTablesOrSaysWhatIsMissing) {
    testing::SampleFolder folder;
    const std::unique_ptr<LevelArt> model = samples::MakeSampleArt();
    auto art = std::make_unique<LevelArt>();
    art->Tiles128x128[7].at(1, 2) = {3, 44};
    ASSERT_TRUE(Load(
        {.state = folder.Sample(LoadAs::SonicCD), .kind = LoadAs::SonicCD, .mmd = folder.Mmd()},
        *art));
    EXPECT_TRUE(testing::SameTable(art->Pallete, model->Pallete));
    EXPECT_TRUE(testing::SameTable(art->Tiles256x256, model->Tiles256x256));
    EXPECT_EQ(art->Tiles128x128[7].at(1, 2), ChunkEntry{});  // no earlier game's tiles stay

    // A good save state with a bad MMD file or none, or a short save state.
    const std::string shortMmd =
        folder.Write("short.mmd", std::vector<std::uint8_t>(kMmdBytesNeeded - 1, 0));
    const std::string shortState = folder.Write("short.gs0", std::vector<std::uint8_t>(100, 0));
    const struct {
        std::string state, mmd;
        LoadAs kind;
        Error error;
    } cases[] = {
        {folder.Sample(LoadAs::SonicCD),
         shortMmd,
         LoadAs::SonicCD,
         {shortMmd, "This file is 196607 bytes long; an MMD file needs at least 196608 bytes."}},
        {folder.Sample(LoadAs::SonicCD),
         "",
         LoadAs::SonicCD,
         {folder.Sample(LoadAs::SonicCD),
          "This is a Sonic CD save state, whose 256x256 tiles are in an MMD file: give it with "
          "--mmd FILE, or the game's disc image with --disc IMAGE."}},
        {shortState,
         "",
         LoadAs::Sonic3,
         {shortState,
          "This file is 100 bytes long; a Sonic 3 save state needs at least 140408 bytes."}},
    };
    for (const auto& c : cases) {
        auto tables = std::make_unique<LevelArt>();
        const auto loaded = Load({.state = c.state, .kind = c.kind, .mmd = c.mmd}, *tables);
        ASSERT_FALSE(loaded) << c.mmd;
        EXPECT_EQ(loaded.error(), c.error);
    }
}

}  // namespace
}  // namespace ripper::levelart
