#include "savestate/state_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "savestate/formats.h"
#include "support/fuzz_seeds.h"
#include "support/memory_limit.h"
#include "support/state_fixtures.h"
#include "support/temp_folder.h"

namespace ripper::savestate {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FixtureBytes;
using testing::kStateFixtures;

// ---- Making and breaking states --------------------------------------------------------------

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> 8 * (bigEndian ? 3 - i : i));
}

std::uint32_t U32(const Bytes& bytes, std::size_t at, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{bytes[at + i]} << 8 * (bigEndian ? 3 - i : i);
    return value;
}

// Deflates bytes whole, as zlib (windowBits 15) or gzip (31) wraps them.
Bytes Deflate(std::span<const std::uint8_t> bytes, int windowBits) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A gzip stream of `size` zero bytes, made a megabyte at a time: the bomb below.
Bytes GzipOfZeros(std::size_t size) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes out, buffer(1 << 16);
    for (std::size_t left = size; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const std::size_t piece = std::min(left, zeros.size());
            z.next_in = const_cast<Bytef*>(zeros.data());
            z.avail_in = static_cast<uInt>(piece);
            left -= piece;
        }
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), buffer.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}
#endif

// RetroArch's rzip around inner, in chunks of chunkSize bytes.
Bytes Rzip(const Bytes& inner, std::uint32_t chunkSize) {
    Bytes out = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutU32(out, 8, chunkSize, false);
    PutU32(out, 12, static_cast<std::uint32_t>(inner.size()), false);
    for (std::size_t at = 0; at < inner.size(); at += chunkSize) {
        const Bytes chunk = Deflate(
            std::span(inner).subspan(at, std::min<std::size_t>(chunkSize, inner.size() - at)), 15);
        out.resize(out.size() + 4);
        PutU32(out, out.size() - 4, static_cast<std::uint32_t>(chunk.size()), false);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// RetroArch's blocks: the magic, then each (id, data) padded to 8 bytes, then END.
Bytes Blocks(const std::vector<std::pair<std::string, Bytes>>& blocks) {
    Bytes out = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1};
    for (const auto& [id, data] : blocks) {
        out.insert(out.end(), id.begin(), id.end());
        out.resize(out.size() + 4);
        PutU32(out, out.size() - 4, static_cast<std::uint32_t>(data.size()), false);
        out.insert(out.end(), data.begin(), data.end());
        out.resize((out.size() + 7) / 8 * 8, 0);
    }
    const Bytes end = {'E', 'N', 'D', ' ', 0, 0, 0, 0};
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// Where each BlastEm section's header starts.
std::vector<std::size_t> BlastEmSections(const Bytes& state) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 8; at + 6 <= state.size(); at += 6 + U32(state, at + 2, true))
        starts.push_back(at);
    return starts;
}

// Where each Mednafen section's header starts.
std::vector<std::size_t> MednafenSections(const Bytes& state) {
    std::vector<std::size_t> starts;
    const std::size_t preview = std::size_t{U32(state, 24, false)} * U32(state, 28, false) * 3;
    for (std::size_t at = 32 + preview; at + 36 <= state.size();
         at += 36 + U32(state, at + 32, false))
        starts.push_back(at);
    return starts;
}

std::size_t Find(const Bytes& bytes, const std::string& text) {
    const auto found = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    EXPECT_NE(found, bytes.end()) << text;
    return static_cast<std::size_t>(found - bytes.begin());
}

Result<StateImage> Decode(Bytes bytes) { return DecodeStateFile(std::move(bytes), kGensBytes); }

// ---- Real emulators' states ------------------------------------------------------------------

TEST(StateFile, EveryEmulatorsStateIsReadToTheTestRomsMemory) {
    const MachineImage rom = testing::TestRomImage();
    const Bytes romLayout = GensLayout(rom);
    const std::span<const std::uint8_t> expected(romLayout);
    for (const testing::StateFixture& fixture : kStateFixtures) {
        SCOPED_TRACE(fixture.file);
        const Bytes file = FixtureBytes(fixture.file);
        testing::WriteFuzzSeed("state_file", fixture.file, file);
        const Result<StateImage> state = Decode(file);
        ASSERT_TRUE(state) << state.error().what;
        EXPECT_EQ(state->format, fixture.format);
        EXPECT_EQ(state->hasZ80Ram, fixture.hasZ80Ram);
        ASSERT_EQ(state->gens.size(), kGensBytes);
        const std::span<const std::uint8_t> gens(state->gens);
        const auto same = [&](std::uint32_t at, std::uint32_t length) {
            return std::ranges::equal(gens.subspan(at, length), expected.subspan(at, length));
        };
        EXPECT_TRUE(same(kGensWorkRam, kWorkRamBytes)) << "work RAM";
        EXPECT_TRUE(same(kGensVram, kVramBytes)) << "video RAM";
        EXPECT_TRUE(same(kGensZ80Ram, kZ80RamBytes)) << "Z80 RAM";
        EXPECT_EQ(GensCram(gens), rom.cram);
        if (fixture.format == Format::Gens) {
            // A Gens state is what the decoders read already: it goes through untouched.
            EXPECT_TRUE(std::ranges::equal(gens, std::span(file).first(kGensBytes)));
        } else {
            EXPECT_EQ(state->gens, romLayout);
        }
    }
}

TEST(StateFile, FormatNames) {
    const std::pair<Format, const char*> cases[] = {{Format::Unknown, "unknown"},
                                                    {Format::Gens, "Gens"},
                                                    {Format::BlastEm, "BlastEm"},
                                                    {Format::Mednafen, "Mednafen"},
                                                    {Format::GenesisPlusGX, "Genesis Plus GX"},
                                                    {Format::RetroArch, "RetroArch"},
                                                    {Format::KGen98, "KGen98"}};
    for (const auto& [format, name] : cases) EXPECT_STREQ(FormatName(format), name);
}

TEST(StateFile, RetroArchStatesSayWhichCoreTheyHold) {
    const Result<StateImage> state = Decode(FixtureBytes("retroarch.state"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->format, Format::RetroArch);
    EXPECT_EQ(state->inner, Format::GenesisPlusGX);
}

// KGen98 cannot run here: its layout is made from the test ROM's memory.
TEST(StateFile, KGen98KeepsEverythingHighByteFirst) {
    const MachineImage rom = testing::TestRomImage();
    Bytes kgen(0x22098 + 128, 0);
    const Bytes magic = {'K', 'S', 'S', 1};
    std::ranges::copy(magic, kgen.begin());
    std::ranges::copy(rom.workRam, kgen.begin() + 0x2098);
    std::ranges::copy(rom.vram, kgen.begin() + 0x12098);
    for (std::size_t i = 0; i < kCramColors; ++i) {
        kgen[0x22098 + 2 * i] = static_cast<std::uint8_t>(rom.cram[i] >> 8);
        kgen[0x22098 + 2 * i + 1] = static_cast<std::uint8_t>(rom.cram[i]);
    }
    testing::WriteFuzzSeed("state_file", "kgen98", kgen);
    const Result<StateImage> state = Decode(kgen);
    ASSERT_TRUE(state) << state.error().what;
    EXPECT_EQ(state->format, Format::KGen98);
    EXPECT_FALSE(state->hasZ80Ram);
    MachineImage withoutZ80 = rom;
    withoutZ80.z80Ram = {};
    EXPECT_EQ(state->gens, GensLayout(withoutZ80));
}

// ---- Files of no known format ----------------------------------------------------------------

TEST(StateFile, AFileOfNoKnownFormatIsReadAsAGensState) {
    Bytes bytes(kGensBytes + 100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
    const Result<StateImage> state = Decode(bytes);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->format, Format::Unknown);
    EXPECT_TRUE(std::ranges::equal(state->gens, std::span(bytes).first(kGensBytes)));

    // Short ones too: the kind's length check refuses them later, with the usual words.
    const Result<StateImage> tiny = Decode(Bytes(7, 1));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->gens, Bytes(7, 1));

    // In gzip, what is inside is read the same way.
    const Result<StateImage> zipped = Decode(Deflate(bytes, 31));
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->format, Format::Unknown);
    EXPECT_TRUE(std::ranges::equal(zipped->gens, std::span(bytes).first(kGensBytes)));
}

// ---- States that break their format ----------------------------------------------------------

// Every cut of a state in the places given is refused with its format's words.
void ExpectCutsRefused(const Bytes& state, const std::vector<std::size_t>& cuts,
                       const std::string& words) {
    for (const std::size_t cut : cuts) {
        if (cut >= state.size()) continue;
        const Result<StateImage> read = Decode(Bytes(state.begin(), state.begin() + cut));
        ASSERT_FALSE(read) << words << " cut at " << cut;
        EXPECT_EQ(read.error().what.rfind(words, 0), 0u) << read.error().what;
    }
}

// Cuts from the end of the longest magic on: a shorter file is of no known format.
std::vector<std::size_t> Every(std::size_t step, std::size_t end, std::size_t from = 16) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = from; at < end; at += step) cuts.push_back(at);
    return cuts;
}

TEST(StateFile, CutStatesAreRefused) {
    const Bytes blastem = FixtureBytes("blastem.state");
    std::vector<std::size_t> blastemCuts;
    for (const std::size_t at : BlastEmSections(blastem))
        for (const std::size_t offset : {0, 1, 5, 6, 100}) blastemCuts.push_back(at + offset);
    ExpectCutsRefused(blastem, blastemCuts, "This BlastEm save state cannot be read: ");

    const Bytes mednafen = FixtureBytes("mednafen-raw.mc0.gz");
    std::vector<std::size_t> mednafenCuts = Every(4099, mednafen.size());
    for (const std::size_t at : MednafenSections(mednafen))
        for (const std::size_t offset : {0, 31, 36, 37}) mednafenCuts.push_back(at + offset);
    ExpectCutsRefused(mednafen, mednafenCuts, "This Mednafen save state cannot be read: ");

    ExpectCutsRefused(FixtureBytes("mednafen.mc0"), Every(4099, 1 << 20),
                      "This gzip file cannot be read: ");
    ExpectCutsRefused(FixtureBytes("retroarch.state"), Every(4099, 1 << 20),
                      "This RetroArch save state cannot be read: ");
    // The raw RetroArch state is read to the end of its MEM block (the core's state, 0xFD000
    // bytes from 0x10); the Genesis Plus GX state to the end of its colours.
    ExpectCutsRefused(FixtureBytes("retroarch-raw.state.gz"), Every(32771, 0xFD010),
                      "This RetroArch save state cannot be read: ");
    ExpectCutsRefused(FixtureBytes("genplus.gpgx.gz"), Every(4099, 0x224A5),
                      "This Genesis Plus GX save state cannot be read: ");
}

TEST(StateFile, HostileStatesAreRefusedWithWhatIsWrong) {
    const Bytes blastem = FixtureBytes("blastem.state");
    const std::vector<std::size_t> sections = BlastEmSections(blastem);
    ASSERT_GE(sections.size(), 11u);
    const Bytes mednafen = FixtureBytes("mednafen-raw.mc0.gz");
    const std::size_t main = Find(mednafen, std::string("MAIN\0", 5));
    const std::size_t workRam = Find(mednafen, "work_ram");
    const Bytes gpgx = FixtureBytes("genplus.gpgx.gz");

    struct Case {
        std::string name;
        std::function<Bytes()> make;
        std::string what;
    };
    const Case cases[] = {
        {"a BlastEm section that claims 4 GB",
         [&] {
             Bytes b = blastem;
             PutU32(b, sections[2] + 2, 0xFFFFFFFF, true);
             return b;
         },
         "This BlastEm save state cannot be read: section 3 runs past the end of the file."},
        {"a BlastEm video RAM of 32 KB",
         [&] {
             Bytes b = blastem;
             b[sections[2] + 7] = 32;
             return b;
         },
         "This BlastEm save state cannot be read: its VDP (section 3) holds no 64 KB of video "
         "RAM and colours."},
        {"a BlastEm state without its main RAM",
         [&] {
             Bytes b = blastem;
             b[sections[9] + 1] = 99;  // section 10 becomes 99, unknown and skipped
             return b;
         },
         "This BlastEm save state cannot be read: it holds no main RAM (section 10)."},
        {"a Mednafen length that does not add up",
         [&] {
             Bytes b = mednafen;
             PutU32(b, 20, static_cast<std::uint32_t>(b.size() + 1), false);
             return b;
         },
         "This Mednafen save state cannot be read: its header says it is 361245 bytes long, but "
         "it is 361244."},
        {"a Mednafen preview of 4G x 4G pixels",
         [&] {
             Bytes b = mednafen;
             PutU32(b, 24, 0xFFFFFFFF, false);
             PutU32(b, 28, 0xFFFFFFFF, false);
             return b;
         },
         "This Mednafen save state cannot be read: its preview picture (4294967295 x "
         "4294967295) runs past the end of the file."},
        {"a Mednafen section that claims 4 GB",
         [&] {
             Bytes b = mednafen;
             PutU32(b, main + 32, 0xFFFFFFF0, false);
             return b;
         },
         "This Mednafen save state cannot be read: its section MAIN runs past the end of the "
         "file."},
        {"a Mednafen variable that claims 4 GB",
         [&] {
             Bytes b = mednafen;
             PutU32(b, workRam + 8, 0xFFFFFFF0, false);
             return b;
         },
         "This Mednafen save state cannot be read: a variable of its section MAIN runs past the "
         "end of the section."},
        {"a Mednafen state without its work RAM",
         [&] {
             Bytes b = mednafen;
             b[workRam + 5] = 'x';
             return b;
         },
         "This Mednafen save state cannot be read: it holds no work RAM (MAIN, work_ram, 64 KB)."},
        {"an rzip header that claims 4 GB more",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             b[16] = 1;  // the u64 size gains 2^32
             return b;
         },
         "This RetroArch save state cannot be read: its header says it inflates to 4296003584 "
         "bytes, more than any save state holds."},
        {"rzip chunks of 0 bytes",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             PutU32(b, 8, 0, false);
             return b;
         },
         "This RetroArch save state cannot be read: its header gives chunks of 0 bytes."},
        {"an rzip chunk that claims 4 GB",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             PutU32(b, 20, 0xFFFFFFFF, false);
             return b;
         },
         "This RetroArch save state cannot be read: chunk 1 runs past the end of the file, which "
         "ends 1036288 bytes short."},
        {"a damaged rzip chunk",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             b[24] ^= 0xFF;
             b[25] ^= 0xFF;
             return b;
         },
         "This RetroArch save state cannot be read: in chunk 1, the compressed data is damaged"},
        {"an rzip chunk that gives more than its size",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             PutU32(b, 8, 0x10000, false);  // the chunks hold 0x20000 each
             return b;
         },
         "This RetroArch save state cannot be read: in chunk 1, the data would inflate to more "
         "than 65536 bytes."},
        {"RetroArch blocks without MEM",
         [&] {
             return Blocks({{"ACHV", Bytes(12, 1)}});
         },
         "This RetroArch save state cannot be read: it holds no MEM block (the core's state)."},
        {"a RetroArch MEM block that claims 4 GB",
         [&] {
             Bytes b = Blocks({{"MEM ", gpgx}});
             PutU32(b, 12, 0xFFFFFFFF, false);
             return b;
         },
         "This RetroArch save state cannot be read: its MEM block runs past the end of the "
         "file."},
        {"RetroArch holding another core's state",
         [&] {
             return Rzip(Blocks({{"MEM ", Bytes(5000, 7)}}), 4096);
         },
         "This RetroArch save state holds the state of a core the tool does not know; it reads "
         "those of the Genesis Plus GX core."},
        {"a Genesis Plus GX state cut before its colours",
         [&] { return Bytes(gpgx.begin(), gpgx.begin() + 0x20000); },
         "This Genesis Plus GX save state cannot be read: it is 131072 bytes long, too short to "
         "hold the video RAM and colours, which end at 140453."},
        {"a gzip stream cut short",
         [&] {
             Bytes b = Deflate(mednafen, 31);
             b.resize(b.size() / 2);
             return b;
         },
         "This gzip file cannot be read: the compressed data ends early."},
    };
    for (const Case& c : cases) {
        const Bytes bytes = c.make();
        testing::WriteFuzzSeed("state_file", c.name, bytes);
        const Result<StateImage> read = Decode(bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().what.rfind(c.what, 0), 0u) << c.name << ": " << read.error().what;
    }
    // The whole rzip and block forms, made here, are read like RetroArch's own.
    for (const Bytes& made : {Rzip(Blocks({{"MEM ", gpgx}}), 0x20000), Blocks({{"MEM ", gpgx}})}) {
        const Result<StateImage> read = Decode(made);
        ASSERT_TRUE(read) << read.error().what;
        EXPECT_EQ(read->gens, GensLayout(testing::TestRomImage()));
    }
}

TEST(StateFile, ErrorsNameTheFile) {
    const Result<StateImage> read =
        DecodeStateFile(Blocks({{"ACHV", Bytes(8, 0)}}), kGensBytes, "act1.state");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().file, "act1.state");
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// 256 MB of zeros in a quarter of a megabyte of gzip: refused while inflating, within a limit of
// address space that the whole would not fit.
TEST(StateFile, ADecompressionBombIsRefusedWithinAFewMegabytes) {
    const Bytes bomb = GzipOfZeros(std::size_t{256} << 20);
    ASSERT_LT(bomb.size(), 400'000u);
    testing::WriteFuzzSeed("state_file", "bomb-head", std::span(bomb).first(4096));
    EXPECT_EQ(testing::UnderMemoryLimit(100 * testing::kMiB,
                                        [&bomb] {
                                            const Result<StateImage> read = Decode(bomb);
                                            return !read && read.error().what ==
                                                                "This gzip file cannot be read: "
                                                                "the data would inflate to more "
                                                                "than 8 MB, more than any save "
                                                                "state holds.";
                                        }),
              0);
}
#endif

// ---- Reading files ---------------------------------------------------------------------------

TEST(StateFile, AFileIsReadOnceAsItsFormatNeeds) {
    testing::TempFolder folder;
    // A Gens file: as many bytes as asked for.
    const std::string gst = testing::FixtureFile(folder, "blastem.gst");
    const Result<StateImage> start = ReadStateFile(gst, 0x1A478);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->gens.size(), 0x1A478u);
    // Any other: the whole file, whatever was asked for.
    const Result<StateImage> whole =
        ReadStateFile(testing::FixtureFile(folder, "retroarch.state"), 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->gens.size(), kGensBytes);
    // A compressed file longer than any state is refused before it is inflated.
    Bytes huge = Deflate(Bytes(64, 0), 31);
    huge.resize(kMostStateBytes + 1, 0);
    const std::string path = folder.Write("huge.mc0", huge);
    const Result<StateImage> refused = ReadStateFile(path, kGensBytes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (Error{path,
                                      "This file is over 8 MB long, longer than any save "
                                      "state."}));
}

}  // namespace
}  // namespace ripper::savestate
