// The CD kind's large tiles from their three sources: an MMD file (its header checked), the file
// of the state's stage on a disc image (ISO 9660, or raw sectors with a cue sheet), and what
// each refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/disc_image.h"
#include "levelart/decoders.h"
#include "levelart/kind_description.h"
#include "levelart/load_sequence.h"
#include "levelart/mmd_file.h"
#include "sample_art.h"
#include "sample_disc.h"
#include "sample_word_ram.h"
#include "support/fuzz_seeds.h"
#include "support/same_table.h"
#include "support/sample_folder.h"
#include "support/state_fixtures.h"
#include "support/state_makers.h"
#include "support/temp_folder.h"

namespace ripper::levelart {
namespace {

// The sample art encoded as an MMD file. Each header case starts from a fresh copy and changes a
// few bytes, so a refusal can be traced to one field.
std::vector<std::uint8_t> SampleMmd() { return samples::EncodeMmd(*samples::MakeSampleArt()); }

// Writes value big-endian at byte offset at: 0xFF0000 written at 2 makes bytes 2 to 5 read 00 FF
// 00 00. There is no bounds check, so at + 4 must lie within bytes.
void PutLong(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST(MmdHeader, OnlyALevelProgramRunFromWordRamIsTaken) {
    const std::string disc =
        "This is a disc image, not an MMD file: give it with --disc, and the level's MMD file "
        "is taken from it.";
    const std::string notMmd =
        "This is not a Sonic CD level's MMD file: its header does not run a program from Word "
        "RAM. Give the level's file (such as R11A__.MMD) with --mmd, or the game's disc image "
        "with --disc.";
    // Builds a fresh sample and applies change to it, so no case sees another case's edits.
    const auto with = [](auto change) {
        std::vector<std::uint8_t> mmd = SampleMmd();
        change(mmd);
        return mmd;
    };
    // Overwrites bytes from offset at with the characters of what, with no terminator, to place a
    // disc signature inside an otherwise valid MMD.
    const auto text = [&](std::size_t at, const std::string& what) {
        return with([&](auto& mmd) { std::copy(what.begin(), what.end(), mmd.begin() + at); });
    };
    // The long at 2 must stay zero, and the entry at 8 must lie in Word RAM past the header and be
    // even, so 0x200080, 0x240000 and 0x200101 are all refused. The routines at 0xC and 0x10 may
    // be zero, but 0x10 may not point at 0xFF0100. Disc signatures sit at 0x8001, which is sector
    // 16 of 2048-byte sectors plus one. In raw sectors they sit 17 bytes in, after the 16-byte
    // sync and header, and 25 bytes in for mode 2, after its 8-byte subheader.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;  // empty: taken
    } cases[] = {
        {"the sample's", SampleMmd(), ""},
        {"no interrupt routines", with([](auto& m) { PutLong(m, 0xC, 0), PutLong(m, 0x10, 0); }),
         ""},
        {"all zero", std::vector<std::uint8_t>(kMmdBytesNeeded, 0), notMmd},
        {"copied elsewhere", with([](auto& m) { PutLong(m, 2, 0xFF0000); }), notMmd},
        {"entry in the header", with([](auto& m) { PutLong(m, 8, 0x200080); }), notMmd},
        {"entry past Word RAM", with([](auto& m) { PutLong(m, 8, 0x240000); }), notMmd},
        {"odd entry", with([](auto& m) { PutLong(m, 8, 0x200101); }), notMmd},
        {"V-blank in the RAM", with([](auto& m) { PutLong(m, 0x10, 0xFF0100); }), notMmd},
        {"ISO 9660 image", text(0x8001, "CD001"), disc},
        {"raw mode-1 image", text(16 * 2352 + 17, "CD001"), disc},
        {"raw mode-2 image", text(16 * 2352 + 25, "CD001"), disc},
        {"Mega CD system area", text(0, "SEGADISCSYSTEM  "), disc},
        {"raw Mega CD system area", text(16, "SEGADISCSYSTEM  "), disc},
    };
    // A refusal must match both the file name passed in and the exact text, since Error is
    // compared whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<void> checked = CheckMmdHeader(c.bytes, "level.mmd");
        if (c.error.empty()) {
            EXPECT_TRUE(checked);
        } else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error(), (Error{"level.mmd", c.error}));
        }
    }
}

TEST(MmdHeader, TheStageNamesItsFile) {
    // Zone 0 is round 1, and act 0 to 2 is digits 1 to 3. For acts 1 and 2, time zone 1 gives A
    // and 0 gives B. Time zone 2, and every time zone in act 3, gives C when good is set and D
    // when it is not. So zone 0, act 1, time zone 2 with good set gives R12C__.MMD.
    const struct {
        std::uint8_t zone, act, timeZone;
        bool good;
        const char* file;  // nullptr: none
    } cases[] = {
        {0, 0, 1, false, "R11A__.MMD"},
        {0, 0, 0, false, "R11B__.MMD"},
        {0, 1, 2, true, "R12C__.MMD"},
        {0, 1, 2, false, "R12D__.MMD"},
        // Zones 1 to 6 are rounds 3 to 8; act 3 is in the future only.
        {1, 0, 1, false, "R31A__.MMD"},
        {6, 1, 0, false, "R82B__.MMD"},
        {2, 2, 1, true, "R43C__.MMD"},
        {5, 2, 0, false, "R73D__.MMD"},
        // Bit 7: a time warp under way.
        {3, 0, 0x81, false, "R51A__.MMD"},
        {7, 0, 1, false, nullptr},
        {0, 3, 1, false, nullptr},
        {0, 0, 3, false, nullptr},
    };
    for (const auto& c : cases) {
        // A zeroed state of full Gens length, with only the stage fields written by SetCdStage, so
        // the name depends on nothing else.
        std::vector<std::uint8_t> gens(savestate::kGensBytes, 0);
        samples::SetCdStage(gens, c.zone, c.act, c.timeZone, c.good);
        const std::optional<std::string> file = CdStageFileName(gens);
        SCOPED_TRACE(std::to_string(c.zone) + " " + std::to_string(c.act) + " " +
                     std::to_string(c.timeZone));
        if (c.file)
            EXPECT_EQ(file, std::string(c.file));
        else
            EXPECT_EQ(file, std::nullopt);
    }
    // A state too short to hold the stage names none.
    EXPECT_EQ(CdStageFileName(std::vector<std::uint8_t>(0x2478, 0)), std::nullopt);
}

TEST(CueSheet, TheFirstDataTrackAndWhereItStarts) {
    // Keywords match in any case, and both CRLF and LF line ends are read. The start is INDEX 01's
    // minutes:seconds:frames at 75 frames a second, times the sector size. For example, 00:02:00
    // is 150 sectors, giving 150 * 2048, and 00:00:10 is 10 * 2352. An audio track is passed over,
    // and INDEX 00 does not set the start.
    const struct {
        const char* text;
        std::string file;
        std::uint32_t sectorBytes;
        std::uint64_t start;
        std::string error;
    } cases[] = {
        {"FILE \"my game (1).bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
         "my game (1).bin", 2352, 0, ""},
        {"file game.iso binary\r\ntrack 1 mode1/2048\r\nindex 1 00:02:00\r\n", "game.iso", 2048,
         150 * 2048, ""},
        {"FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.bin BINARY\n"
         "TRACK 02 MODE2/2352\nINDEX 00 00:00:00\nINDEX 01 00:00:10\n",
         "b.bin", 2352, 10 * 2352, ""},
        {"FILE a.bin BINARY\nTRACK 01 MODE2/2336\n", "", 0, 0,
         "The first data track of the cue sheet is of a kind that is not read (MODE2/2336); "
         "tracks of MODE1/2048, MODE1/2352 and MODE2/2352 are."},
        {"FILE a.wav WAVE\nTRACK 01 AUDIO\n", "", 0, 0, "The cue sheet names no data track."},
        {"TRACK 01 MODE1/2352\n", "", 0, 0, "The cue sheet names a track before any FILE."},
        {"FILE \"a.bin BINARY\n", "", 0, 0,
         "Line 1 of the cue sheet opens a quote it does not close."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<disc::Track> track = disc::ParseCue(c.text, "game.cue");
        // Each case's text is also saved as a seed for the disc_image fuzz target, named by its
        // index in cases.
        testing::WriteFuzzSeed(
            "disc_image", "cue-" + std::to_string(&c - cases),
            std::span(reinterpret_cast<const std::uint8_t*>(c.text), std::strlen(c.text)));
        if (!c.error.empty()) {
            ASSERT_FALSE(track);
            // Cue errors name the cue sheet's own path, not the track file.
            EXPECT_EQ(track.error(), (Error{"game.cue", c.error}));
            continue;
        }
        ASSERT_TRUE(track) << track.error().what;
        EXPECT_EQ(track->file, c.file);
        EXPECT_EQ(track->sectorBytes, c.sectorBytes);
        EXPECT_EQ(track->start, c.start);
    }
}

class DiscImage : public ::testing::Test {
protected:
    // Skips the whole fixture when sample disc images cannot be made here. Otherwise it writes the
    // sample disc into this test's own folder, where the .iso, .cue and .bin forms are all read
    // below.
    void SetUp() override {
        if (!samples::CanMakeDiscImages()) GTEST_SKIP() << "xorriso cannot be run here";
        std::string error;
        ASSERT_TRUE(samples::WriteSampleDisc(folder.path(), error)) << error;
    }

    // An empty disc or mmd means that source is not given, so one call covers the MMD-only,
    // disc-only and both cases.
    Result<Loaded> LoadCd(const std::string& state, const std::string& disc, LevelArt& art,
                          const std::string& mmd = {}) {
        return Load({.state = state, .kind = LoadAs::SonicCD, .mmd = mmd, .disc = disc}, art);
    }

    std::string Disc(const std::string& extension) const {
        return folder / (std::string(samples::kSampleDiscName) + extension);
    }

    // The CD sample with another stage in its RAM.
    std::string StateOfStage(std::uint8_t zone, std::uint8_t act, std::uint8_t timeZone) {
        // Copies the CD sample state with only its stage changed. The file name carries the three
        // digits, so 9, 0, 1 becomes stage901.gs0, which the "no stage" refusal names.
        std::vector<std::uint8_t> state = testing::ReadWholeFile(folder.Sample(LoadAs::SonicCD));
        samples::SetCdStage(state, zone, act, timeZone);
        return folder.Write("stage" + std::to_string(zone) + std::to_string(act) +
                                std::to_string(timeZone) + ".gs0",
                            state);
    }

    testing::SampleFolder folder;
};

TEST_F(DiscImage, TheStagesFileIsTakenFromAnIsoOrRawSectorsWithTheirCue) {
    // The reference: large tiles read straight from the MMD file. Each disc route must produce the
    // same table.
    auto withMmd = std::make_unique<LevelArt>();
    ASSERT_TRUE(LoadCd(folder.Sample(LoadAs::SonicCD), "", *withMmd, folder.Mmd()));
    for (const std::string extension : {".iso", ".cue", ".bin"}) {
        SCOPED_TRACE(extension);
        auto art = std::make_unique<LevelArt>();
        const Result<Loaded> loaded = LoadCd(folder.Sample(LoadAs::SonicCD), Disc(extension), *art);
        ASSERT_TRUE(loaded) << loaded.error().what;
        EXPECT_TRUE(testing::SameTable(art->Tiles256x256, withMmd->Tiles256x256));
        // The sample state's stage is zone 0, act 0, time zone 1, so the stage's file on the disc
        // is R11A__.MMD.
        const Notice from{
            NoticeWhat::LargeTilesFrom, "large tiles from R11A__.MMD in sample-cd" + extension, {}};
        EXPECT_NE(std::find(loaded->notices.begin(), loaded->notices.end(), from),
                  loaded->notices.end());
    }
    // Another stage's file on the disc is another level program (its large tiles all zero).
    auto past = std::make_unique<LevelArt>();
    // Time zone 0 selects R11B__.MMD, a different file on the same disc.
    ASSERT_TRUE(LoadCd(StateOfStage(0, 0, 0), Disc(".iso"), *past));
    EXPECT_FALSE(testing::SameTable(past->Tiles256x256, withMmd->Tiles256x256));
    EXPECT_EQ(past->Tiles256x256[5].at(3, 3), ChunkEntry{});
    // An MMD file given as well is taken instead.
    auto both = std::make_unique<LevelArt>();
    ASSERT_TRUE(LoadCd(StateOfStage(0, 0, 0), Disc(".iso"), *both, folder.Mmd()));
    EXPECT_TRUE(testing::SameTable(both->Tiles256x256, withMmd->Tiles256x256));

    // The ISO is read back both to seed the fuzzer and to rebuild as raw mode-2 sectors below.
    const std::vector<std::uint8_t> iso = testing::ReadWholeFile(Disc(".iso"));
    testing::WriteFuzzSeed("disc_image", "iso", iso);
    // The same disc as mode-2 form-1 sectors: an 8-byte subheader before the data.
    std::vector<std::uint8_t> mode2 = samples::RawSectors(iso);
    // Each raw sector moves its 2048 data bytes from offset 16 to 24. It uses copy_backward
    // because the ranges overlap and move right. The mode byte at 15 is then set to 2, and the
    // eight bytes at 16 to 23 become a zero subheader. The data ends at 2072, within the 2352-byte
    // sector.
    for (std::size_t at = 0; at < mode2.size(); at += disc::kRawBytes) {
        std::copy_backward(mode2.begin() + at + 16, mode2.begin() + at + 16 + 2048,
                           mode2.begin() + at + 24 + 2048);
        mode2[at + 15] = 2;
        std::fill(mode2.begin() + at + 16, mode2.begin() + at + 24, 0);
    }
    auto art = std::make_unique<LevelArt>();
    // The rebuilt image is given as a bare .bin with no cue sheet, and must still give the same
    // large tiles.
    ASSERT_TRUE(LoadCd(folder.Sample(LoadAs::SonicCD), folder.Write("mode2.bin", mode2), *art));
    EXPECT_TRUE(testing::SameTable(art->Tiles256x256, withMmd->Tiles256x256));
}

TEST_F(DiscImage, WhatIsRefusedSaysWhatToGiveInstead) {
    // 40000 zero bytes reach past sector 16 (bytes 32768 to 34815), so the refusal comes from the
    // zero volume descriptor there rather than from a short file.
    const std::string zeros = folder.Write("zeros.iso", std::vector<std::uint8_t>(40000, 0));
    const std::string cue = "FILE \"gone.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n";
    // The cue names gone.bin, which is never written into the folder.
    const std::string missingTrack =
        folder.Write("missing.cue", std::vector<std::uint8_t>(cue.begin(), cue.end()));
    const std::string sample = folder.Sample(LoadAs::SonicCD);
    const struct {
        const char* what;
        std::string state, disc;
        Error error;
    } cases[] = {
        {"not ISO 9660",
         sample,
         zeros,
         {zeros,
          "This is not an ISO 9660 disc image: there is no volume descriptor at sector 16. Give "
          "a .iso file, or the .cue sheet of a .bin file."}},
        {"a cue naming a missing track",
         sample,
         missingTrack,
         {missingTrack,
          "The cue sheet names the track file \"gone.bin\", which cannot be read: This file "
          "does not exist."}},
        {"no file of the stage",
         StateOfStage(6, 0, 1),
         Disc(".iso"),
         {Disc(".iso"),
          "The disc image holds no file R81A__.MMD, the stage this save state was saved in. "
          "Give the level's MMD file with --mmd."}},
        {"no MMD header",
         StateOfStage(0, 0, 2),
         Disc(".cue"),
         {Disc(".cue"),
          "The disc image's R11D__.MMD is not a Sonic CD level's MMD file. Give the level's MMD "
          "file with --mmd."}},
        {"no stage",
         StateOfStage(9, 0, 1),
         Disc(".iso"),
         {folder / "stage901.gs0",
          "This save state names no Sonic CD stage (its zone, act and time zone), so which file "
          "of the disc image holds its 256x256 tiles is not known. Give the level's MMD file "
          "with --mmd."}},
        {"a disc image given as the MMD file",
         sample,
         "",
         {Disc(".bin"),
          "This is a disc image, not an MMD file: give it with --disc, and the level's MMD file "
          "is taken from it."}},
    };
    // The cases in order: stage 6, 0, 1 names R81A__.MMD, which is not on the disc. Stage 0, 0, 2
    // names R11D__.MMD, which is on it but fails the header check. Zone 9 names no stage, so that
    // error is on the state's path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto art = std::make_unique<LevelArt>();
        // An empty disc means the .bin image is passed as the MMD file instead, and the refusal
        // then names that .bin.
        const bool asMmd = c.disc.empty();
        const Result<Loaded> loaded =
            LoadCd(c.state, c.disc, *art, asMmd ? Disc(".bin") : std::string());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), c.error);
    }
}

}  // namespace
}  // namespace ripper::levelart

namespace ripper::levelart {
namespace {

// States that hold Word RAM, laid out as Gens and Genesis Plus GX write them, with the sample
// MMD file (or other bytes) where the level program runs.
class WordRam : public ::testing::Test {
protected:
    // The Gens CD sample state, with its Word RAM rewritten by each case below.
    std::vector<std::uint8_t> Gens() const {
        return testing::ReadWholeFile(folder.Sample(LoadAs::SonicCD));
    }
    // The fixture core state cut to a fixed length, which the Genesis Plus GX maker builds on.
    std::vector<std::uint8_t> GenesisPart() const {
        // The core's own state of our test ROM, up to where its data ends.
        std::vector<std::uint8_t> part = testing::FixtureBytes("genplus.gpgx.gz");
        part.resize(0x234E7);
        return part;
    }

    // Writes the bytes to a file and loads them. A kind of nullopt leaves Load to recognise the
    // kind from the state.
    Result<Loaded> LoadState(const std::vector<std::uint8_t>& state, LevelArt& art,
                             std::optional<LoadAs> kind = LoadAs::SonicCD) {
        return Load({.state = folder.Write("word-ram.state", state), .kind = kind}, art);
    }

    testing::SampleFolder folder;
    // The sample MMD placed in Word RAM. Its header is edited only in copies.
    const std::vector<std::uint8_t> mmd = SampleMmd();
};

TEST_F(WordRam, TheLevelProgramInWordRamGivesTheLargeTiles) {
    auto withMmd = std::make_unique<LevelArt>();
    // The reference tables come from the MMD file itself. Each Word RAM layout must reproduce both
    // the 256x256 and the 16x16 tables.
    ASSERT_TRUE(Load(
        {.state = folder.Sample(LoadAs::SonicCD), .kind = LoadAs::SonicCD, .mmd = folder.Mmd()},
        *withMmd));
    const struct {
        const char* what;
        std::vector<std::uint8_t> state;
    } cases[] = {
        {"Gens, 2M", samples::GensCdState(Gens(), mmd, false)},
        {"Gens, 1M", samples::GensCdState(Gens(), mmd, true)},
        {"Genesis Plus GX, 2M",
         samples::GenesisPlusGXCdState(GenesisPart(), Gens(), mmd, false, 0x15001, 0)},
        {"Genesis Plus GX, 1M",
         samples::GenesisPlusGXCdState(GenesisPart(), Gens(), mmd, true, 0x9000, 0)},
        {"RetroArch", testing::Rzip(samples::GenesisPlusGXCdState(GenesisPart(), Gens(), mmd, false,
                                                                  0x14F22, 0xFD000),
                                    0x20000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each state is loaded both with the kind given and with none. The result's kind must be
        // SonicCD either way.
        for (const std::optional<LoadAs> kind :
             {std::optional(LoadAs::SonicCD), std::optional<LoadAs>()}) {
            auto art = std::make_unique<LevelArt>();
            const Result<Loaded> loaded = LoadState(c.state, *art, kind);
            ASSERT_TRUE(loaded) << loaded.error().what;
            EXPECT_EQ(loaded->kind, LoadAs::SonicCD);  // recognised as one, when not given
            EXPECT_TRUE(testing::SameTable(art->Tiles256x256, withMmd->Tiles256x256));
            EXPECT_TRUE(testing::SameTable(art->Tiles16x16, withMmd->Tiles16x16));
            const Notice from{NoticeWhat::LargeTilesFrom,
                              "large tiles from the level's MMD file in Word RAM",
                              {}};
            EXPECT_NE(std::find(loaded->notices.begin(), loaded->notices.end(), from),
                      loaded->notices.end());
        }
    }
}

TEST_F(WordRam, AnotherProgramThereIsRefusedAndAnMmdFileGivenIsTakenFirst) {
    // Word RAM holding a program copied elsewhere (its header names a place to copy it to).
    std::vector<std::uint8_t> other = mmd;
    // Byte 4 lies in the long at offset 2, which the header check requires to be zero, so the
    // program reads as one copied elsewhere.
    other[4] = 0xFF;
    const std::string another =
        "This Sonic CD save state's Word RAM holds no level's MMD file (another program, or "
        "none). Give the level's MMD file with --mmd FILE, or the game's disc image with --disc "
        "IMAGE.";
    // Genesis Plus GX's Word RAM is found by the program run from it: there is none, as far as
    // the reader can tell.
    const std::string none =
        "This is a Sonic CD save state, whose 256x256 tiles are in an MMD file: give it with "
        "--mmd FILE, or the game's disc image with --disc IMAGE.";
    // Gens states are refused as holding another program, including a 1M Word RAM of 0x40000 zero
    // bytes. The Genesis Plus GX state gets the "none" text instead.
    const struct {
        std::vector<std::uint8_t> state;
        std::string text;
    } cases[] = {
        {samples::GensCdState(Gens(), other, false), another},
        {samples::GensCdState(Gens(), std::vector<std::uint8_t>(0x40000, 0), true), another},
        {samples::GenesisPlusGXCdState(GenesisPart(), Gens(), other, false, 0x15000, 0), none},
    };
    // Each state is refused without --mmd, then loaded again from the same file with --mmd into
    // the same art. The check on one 256x256 entry shows the given file's tiles were used.
    for (const auto& c : cases) {
        auto art = std::make_unique<LevelArt>();
        const std::string path = folder.Write("other.state", c.state);
        const Result<Loaded> refused = Load({.state = path, .kind = LoadAs::SonicCD}, *art);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), (Error{path, c.text})) << refused.error().what;
        // The MMD file given is taken instead.
        ASSERT_TRUE(Load({.state = path, .kind = LoadAs::SonicCD, .mmd = folder.Mmd()}, *art));
        EXPECT_EQ(art->Tiles256x256[7].at(2, 2),
                  samples::MakeSampleArt()->Tiles256x256[7].at(2, 2));
    }
}

}  // namespace
}  // namespace ripper::levelart
