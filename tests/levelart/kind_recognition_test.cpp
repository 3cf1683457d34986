/*
 * Tests that RecogniseKind names a save state's kind by how well that kind's tables agree with
 * each other. Sample art encoded for each built-in kind must be recognised as that kind with a
 * clear lead. Zeros, seeded noise, a ROM laid out as a state and a 100-byte file must match no
 * kind. Finally, one table at a time is spoiled in an otherwise good sample, to show which losses
 * cost the recognition and which do not.
 */
#include "levelart/kind_recognition.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "levelart/decoders.h"
#include "sample_art.h"
#include "savestate/machine_image.h"
#include "support/state_fixtures.h"

namespace ripper::levelart {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes the same sample art into a save state laid out for the given kind.
Bytes Sample(LoadAs kind) { return samples::EncodeSaveState(*samples::MakeSampleArt(), kind); }

TEST(RecogniseKind, EverySampleIsItsOwnKind) {
    for (LoadAs kind : kBuiltInKinds) {
        const Recognition recognition = RecogniseKind(Sample(kind));
        ASSERT_TRUE(recognition.kind) << ItemText(kind) << ": " << recognition.scores[0].why;
        EXPECT_EQ(*recognition.kind, kind);
        EXPECT_EQ(recognition.scores[0].kind, kind);
        // The winner must score at least double the runner-up, so the result is never a near tie.
        EXPECT_GE(recognition.scores[0].score, 2 * recognition.scores[1].score);
    }
}

TEST(RecogniseKind, StatesWithoutAnyKindsShapesAreNone) {
    // A fixed seed keeps the noise, and so the test, the same on every run.
    std::mt19937 random(1);
    Bytes noise(savestate::kGensBytes);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const Bytes cases[] = {
        Bytes(savestate::kGensBytes, 0), noise, savestate::GensLayout(testing::TestRomImage()),
        Bytes(100, 0x11),  // far too short for any table
    };
    for (const Bytes& state : cases) {
        const Recognition recognition = RecogniseKind(state);
        EXPECT_FALSE(recognition.kind) << ItemText(*recognition.kind);
        // A top score below 0.05 means no kind came close, not only that none won.
        EXPECT_LT(recognition.scores[0].score, 0.05) << recognition.scores[0].why;
    }
}

TEST(RecogniseKind, WhatMakesAKindIsItsTablesAgreeing) {
    const Block palette = BlocksOf(LoadAs::Sonic2).pallete;
    struct Case {
        const char* name;
        LoadAs kind;
        std::function<void(Bytes&)> change;
        bool recognised;
    } const cases[] = {
        // Saved while the screen was black: the fade's target copy still holds the colours.
        {"a black palette over its fade target", LoadAs::Sonic2,
         [&](Bytes& s) {
             // Copies the first 128 palette bytes to just past the palette block, then blanks the
             // originals, so only the copy still holds the colours.
             std::copy_n(s.begin() + palette.offset, 128, s.begin() + palette.end());
             std::fill_n(s.begin() + palette.offset, 128, 0);
         },
         true},
        {"no palette at all", LoadAs::Sonic2,
         [&](Bytes& s) { std::fill_n(s.begin() + palette.offset, 256, 0); }, false},
        {"an empty layout", LoadAs::Sonic2,
         [](Bytes& s) { std::fill_n(s.begin() + 0x2478 + 0x8000, 0x1000, 0); }, false},
        {"16x16 tiles that are all empty", LoadAs::Sonic3,
         [](Bytes& s) { std::fill_n(s.begin() + 0x2478 + 0x9000, 0x2000, 0); }, false},
        {"blank patterns", LoadAs::Sonic1,
         [](Bytes& s) { std::fill_n(s.begin() + 0x12478, 0x10000, 0); }, false},
        {"a layout naming chunks past Sonic 1's table", LoadAs::Sonic1,
         [](Bytes& s) {
             // Offset 0x2478 + 0xA400 is Sonic 1's layout. Its rows are 0x80 bytes with the
             // foreground cells first, so the first 0x3E foreground cells of each of the 8 rows
             // become 0x70.
             for (int row = 0; row < 8; ++row)
                 std::fill_n(s.begin() + 0x2478 + 0xA400 + 0x80 * row, 0x3E, 0x70);
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh sample, so changes never pile up from one case to the
        // next.
        Bytes state = Sample(c.kind);
        c.change(state);
        const Recognition recognition = RecogniseKind(state);
        // Only whether the changed kind wins is checked. A refused case may still be recognised as
        // some other kind.
        EXPECT_EQ(recognition.kind == c.kind, c.recognised)
            << c.name << ": " << recognition.scores[0].why;
    }
}

}  // namespace
}  // namespace ripper::levelart
