// Whether a level's art looks all loaded: quiet on our samples and on the states real emulators
// wrote, speaking on a state whose patterns are partly still blank or whose large tiles name
// 16x16 tiles that are still empty.
#include "levelart/art_load_measure.h"

#include <gtest/gtest.h>

#include <memory>

#include "levelart/decoders.h"
#include "sample_art.h"
#include "support/state_fixtures.h"
#include "support/temp_folder.h"

namespace ripper::levelart {
namespace {

// The art's figures against the sample layout of the kind.
ArtLoadFigures Measured(const LevelArt& art, LoadAs kind) {
    const Result<LevelLayout> layout = ReadLevelLayout(samples::EncodeSaveState(art, kind), kind);
    EXPECT_TRUE(layout);
    return layout ? MeasureArtLoad(art, *layout, kind) : ArtLoadFigures{};
}

TEST(ArtLoadMeasure, QuietOnTheSamplesAndOnTheStatesEmulatorsWrote) {
    const std::unique_ptr<LevelArt> sample = samples::MakeSampleArt();
    testing::TempFolder folder;
    for (LoadAs kind : kBuiltInKinds) {
        if (!HasLevelLayout(kind)) continue;
        SCOPED_TRACE(ItemText(kind));
        const ArtLoadFigures figures = Measured(*sample, kind);
        EXPECT_EQ(figures.cells, 27);  // KESTOVA and RIPPER
        EXPECT_EQ(figures.blankCells, 0);
        EXPECT_GT(figures.tiles, 0);
        EXPECT_EQ(figures.emptyTiles, 0);
        // The test ROM's memories read as each kind.
        for (const testing::StateFixture& fixture : testing::kStateFixtures) {
            SCOPED_TRACE(fixture.file);
            const Result<savestate::StateImage> state = savestate::ReadStateFile(
                testing::FixtureFile(folder, fixture.file), savestate::kGensBytes);
            ASSERT_TRUE(state);
            LevelArt art;
            ASSERT_TRUE(DecodeSaveState(state->gens, kind, art));
            EXPECT_EQ(ArtNotLoadedNotice(state->gens, art, kind), std::nullopt);
        }
    }
}

// A cell counts when most of the patterns its tile names are blank; the notice speaks from a
// quarter of the cells on, and says the share.
TEST(ArtLoadMeasure, SpeaksWhenALargeShareOfTheCellsNameBlankPatterns) {
    const std::unique_ptr<LevelArt> loading = samples::MakeStillLoadingArt();
    for (LoadAs kind : {LoadAs::Sonic1, LoadAs::Sonic2, LoadAs::Sonic3, LoadAs::SonicCD}) {
        SCOPED_TRACE(ItemText(kind));
        const ArtLoadFigures figures = Measured(*loading, kind);
        EXPECT_EQ(figures.cells, 27);
        EXPECT_EQ(figures.blankCells, 15);
        const std::optional<std::string> notice = ArtNotLoadedNotice(figures);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->rfind("The level's art may not be all loaded yet: in 56% of", 0), 0u)
            << *notice;
    }
    struct Case {
        int cells, blankCells;
        bool speaks;
    } const cases[] = {{4, 1, true}, {5, 1, false}, {27, 27, true}, {0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ArtNotLoadedNotice(ArtLoadFigures{c.cells, c.blankCells}).has_value(), c.speaks)
            << c.blankCells << "/" << c.cells;
}

// A state saved before the game loaded the rest of the level's 16x16 tiles (Sonic 3's Angel
// Island intro): every pattern is there, but the large tiles name 16x16 tiles that are still
// empty. The notice speaks from a tenth of the tiles they name on, and says the share.
TEST(ArtLoadMeasure, SpeaksWhenTheLargeTilesNameManyEmpty16x16Tiles) {
    const std::unique_ptr<LevelArt> loading = samples::MakeTilesStillLoadingArt();
    // The 128x128 tiles of the sample layout name 85 16x16 tiles, 12 of them of one colour; the
    // 256x256 ones 271, 16 of one colour: under a tenth, quiet.
    struct Case {
        LoadAs kind;
        int tiles, emptyTiles;
        const char* notice;  // how it starts, or nothing
    } const cases[] = {
        {LoadAs::Sonic2, 85, 12, "The level's art may not be all loaded yet: 14% of the 16x16"},
        {LoadAs::Sonic3, 85, 12, "The level's art may not be all loaded yet: 14% of the 16x16"},
        {LoadAs::Sonic1, 271, 16, nullptr},
        {LoadAs::SonicCD, 271, 16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ItemText(c.kind));
        const ArtLoadFigures figures = Measured(*loading, c.kind);
        EXPECT_EQ(figures.blankCells, 0);
        EXPECT_EQ(figures.tiles, c.tiles);
        EXPECT_EQ(figures.emptyTiles, c.emptyTiles);
        const std::optional<std::string> notice = ArtNotLoadedNotice(figures);
        ASSERT_EQ(notice.has_value(), c.notice != nullptr);
        if (notice) {
            EXPECT_EQ(notice->rfind(c.notice, 0), 0u) << *notice;
        }
    }
    // Blank patterns are said first when both reach their share.
    const std::optional<std::string> both = ArtNotLoadedNotice(ArtLoadFigures{4, 1, 10, 5});
    ASSERT_TRUE(both);
    EXPECT_NE(both->find("in 25% of the level's cells"), std::string::npos) << *both;
    struct Share {
        int tiles, emptyTiles;
        bool speaks;
    } const shares[] = {
        {10, 1, true}, {11, 1, false}, {746, 147, true}, {638, 8, false}, {0, 0, false}};
    for (const Share& s : shares)
        EXPECT_EQ(ArtNotLoadedNotice(ArtLoadFigures{0, 0, s.tiles, s.emptyTiles}).has_value(),
                  s.speaks)
            << s.emptyTiles << "/" << s.tiles;
}

}  // namespace
}  // namespace ripper::levelart
