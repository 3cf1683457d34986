// Whether a level's art looks all loaded: quiet on our samples and on the states real emulators
// wrote, speaking on a state whose patterns are partly still blank.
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

}  // namespace
}  // namespace ripper::levelart
