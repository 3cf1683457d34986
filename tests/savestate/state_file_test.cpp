/*
 * Checks that save states from several emulators, plain, gzip'ed or in RetroArch's rzip and block
 * forms, decode to the Gens layout of the test ROM's memory, and that cut, hostile or oversized
 * files are refused with messages that start with their format's words. The helpers build or take
 * apart state bytes, and Find, MednafenSections and BlastEmSections give the offsets that the
 * damage cases patch. Every decode goes through Decode, which asks DecodeStateFile for kGensBytes.
 * Most cases also write their input with WriteFuzzSeed under "state_file" before decoding it. The
 * last tests read from disk through ReadStateFile, which turns an over-long file away before
 * inflating it.
 */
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
#include "support/state_makers.h"
#include "support/temp_folder.h"

namespace ripper::savestate {
namespace {

using testing::BlastEmSections;
using testing::Blocks;
using testing::Bytes;
using testing::Deflate;
using testing::FixtureBytes;
using testing::kStateFixtures;
using testing::PutU32;
using testing::Rzip;
using testing::U32;

// ---- Making and breaking states --------------------------------------------------------------

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A gzip stream of `size` zero bytes, made a megabyte at a time: the bomb below.
Bytes GzipOfZeros(std::size_t size) {
    // Window bits of 31 (15 plus 16) ask zlib for a gzip wrapper rather than a bare zlib stream.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // One megabyte of zeros is handed to deflate again and again, so the whole uncompressed size
    // never has to be in memory.
    const Bytes zeros(1 << 20, 0);
    Bytes out, buffer(1 << 16);
    // The loop keeps going until every byte has been handed over and the last piece has been used
    // up; left reaches 0 as soon as the last piece is loaded.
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
            // Z_FINISH is passed once the last piece has been handed over. The inner loop repeats
            // while deflate filled the whole output buffer, since a full buffer means it may have
            // more to write.
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            // Only the part of the buffer that deflate wrote is appended, from its start up to
            // next_out.
            out.insert(out.end(), buffer.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}
#endif

// Where each Mednafen section's header starts.
std::vector<std::size_t> MednafenSections(const Bytes& state) {
    std::vector<std::size_t> starts;
    // The preview picture's width and height come from offsets 24 and 28, at 3 bytes a pixel.
    // Widening to size_t before multiplying keeps a large header from wrapping in 32 bits; for
    // example, 10 x 8 gives 240 bytes, so the first section starts at 272.
    const std::size_t preview = std::size_t{U32(state, 24, false)} * U32(state, 28, false) * 3;
    // Each section has a 36-byte header whose last four bytes, at offset 32, give the length of
    // its body. The walk stops once fewer than 36 bytes are left.
    for (std::size_t at = 32 + preview; at + 36 <= state.size();
         at += 36 + U32(state, at + 32, false))
        starts.push_back(at);
    return starts;
}

// Gives the offset of the first match, or bytes.size() together with a failed expectation when the
// text is absent.
std::size_t Find(const Bytes& bytes, const std::string& text) {
    const auto found = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    EXPECT_NE(found, bytes.end()) << text;
    return static_cast<std::size_t>(found - bytes.begin());
}

// Every decode in these tests asks for a whole Gens state's worth of bytes.
Result<StateImage> Decode(Bytes bytes) { return DecodeStateFile(std::move(bytes), kGensBytes); }

// ---- Real emulators' states ------------------------------------------------------------------

TEST(StateFile, EveryEmulatorsStateIsReadToTheTestRomsMemory) {
    // The expected bytes are the test ROM's memory in the Gens layout. Each fixture must decode to
    // them, compared region by region so that a failure names the region.
    const MachineImage rom = testing::TestRomImage();
    const Bytes romLayout = GensLayout(rom);
    const std::span<const std::uint8_t> expected(romLayout);
    for (const testing::StateFixture& fixture : kStateFixtures) {
        SCOPED_TRACE(fixture.file);
        const Bytes file = FixtureBytes(fixture.file);
        testing::WriteFuzzSeed("state_file", fixture.file, file);
        const Result<StateImage> state = Decode(file);
        ASSERT_TRUE(state) << state.error().what;
        // A whole state from a real emulator must decode without a single notice.
        EXPECT_EQ(state->notices, std::vector<std::string>{});
        EXPECT_EQ(state->format, fixture.format);
        EXPECT_EQ(state->hasZ80Ram, fixture.hasZ80Ram);
        ASSERT_EQ(state->gens.size(), kGensBytes);
        const std::span<const std::uint8_t> gens(state->gens);
        // Compares the same offset and length in the decoded bytes and in the expected layout.
        const auto same = [&](std::uint32_t at, std::uint32_t length) {
            return std::ranges::equal(gens.subspan(at, length), expected.subspan(at, length));
        };
        EXPECT_TRUE(same(kGensWorkRam, kWorkRamBytes)) << "work RAM";
        EXPECT_TRUE(same(kGensVram, kVramBytes)) << "video RAM";
        EXPECT_TRUE(same(kGensZ80Ram, kZ80RamBytes)) << "Z80 RAM";
        // The colours are compared as values through GensCram rather than as raw bytes.
        EXPECT_EQ(GensCram(gens), rom.cram);
        // The registers the ROM set and its vertical scroll, whichever emulator kept them.
        ASSERT_TRUE(state->vdp);
        EXPECT_EQ(state->vdp->registers, rom.vdp->registers);
        EXPECT_EQ(state->vdp->vsram, rom.vdp->vsram);
        if (fixture.format == Format::Gens) {
            // A Gens state is what the decoders read already: it goes through untouched.
            EXPECT_TRUE(std::ranges::equal(gens, std::span(file).first(kGensBytes)));
        } else {
            EXPECT_EQ(state->gens, romLayout);
        }
    }
}

// Each Format value has its own display name, Unknown included.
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

// A RetroArch state gives both its outer format and that of the core state it holds.
TEST(StateFile, RetroArchStatesSayWhichCoreTheyHold) {
    const Result<StateImage> state = Decode(FixtureBytes("retroarch.state"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->format, Format::RetroArch);
    EXPECT_EQ(state->inner, Format::GenesisPlusGX);
}

// KGen98 cannot run here: its layout is made from the test ROM's memory.
TEST(StateFile, KGen98KeepsEverythingHighByteFirst) {
    // Builds a KGen98 file by hand from the ROM's memory: the magic at 0, work RAM at 0x2098,
    // video RAM at 0x12098, colours at 0x22098, vertical scroll at 0x22298 and the VDP registers
    // last at 0x223AE, where the file ends.
    const MachineImage rom = testing::TestRomImage();
    Bytes kgen(0x223AE + kVdpRegisters, 0);
    const Bytes magic = {'K', 'S', 'S', 1};
    std::ranges::copy(magic, kgen.begin());
    std::ranges::copy(rom.workRam, kgen.begin() + 0x2098);
    std::ranges::copy(rom.vram, kgen.begin() + 0x12098);
    for (std::size_t i = 0; i < kCramColors; ++i) {
        // A colour of 0x0EEE is stored as 0x0E and then 0xEE.
        kgen[0x22098 + 2 * i] = static_cast<std::uint8_t>(rom.cram[i] >> 8);
        kgen[0x22098 + 2 * i + 1] = static_cast<std::uint8_t>(rom.cram[i]);
    }
    for (std::size_t i = 0; i < kVsramWords; ++i) {
        kgen[0x22298 + 2 * i] = static_cast<std::uint8_t>(rom.vdp->vsram[i] >> 8);
        kgen[0x22298 + 2 * i + 1] = static_cast<std::uint8_t>(rom.vdp->vsram[i]);
    }
    std::ranges::copy(rom.vdp->registers, kgen.begin() + 0x223AE);
    testing::WriteFuzzSeed("state_file", "kgen98", kgen);
    const Result<StateImage> state = Decode(kgen);
    ASSERT_TRUE(state) << state.error().what;
    EXPECT_EQ(state->format, Format::KGen98);
    EXPECT_FALSE(state->hasZ80Ram);
    // The file has no Z80 RAM, so the layout it is compared with is made from the ROM with its Z80
    // RAM cleared.
    MachineImage withoutZ80 = rom;
    withoutZ80.z80Ram = {};
    EXPECT_EQ(state->gens, GensLayout(withoutZ80));
    ASSERT_TRUE(state->vdp);
    EXPECT_EQ(state->vdp->registers, rom.vdp->registers);

    // Cut before the registers end, the colours are read and the VDP is said to be missing.
    const Result<StateImage> cut = Decode(Bytes(kgen.begin(), kgen.end() - 1));
    ASSERT_TRUE(cut) << cut.error().what;
    EXPECT_FALSE(cut->vdp);
}

TEST(StateFile, AGensLayoutKeepsTheVdpRegistersAndVerticalScroll) {
    MachineImage image = testing::TestRomImage();
    VdpState vdp;
    // Distinct values for each register and scroll word, so that a swapped or shifted index would
    // show.
    for (std::uint32_t i = 0; i < kVdpRegisters; ++i) vdp.registers[i] = std::uint8_t(0x81 + 3 * i);
    for (std::uint32_t i = 0; i < kVsramWords; ++i) vdp.vsram[i] = std::uint16_t(0x3FF - 7 * i);
    image.vdp = vdp;
    const Bytes gens = GensLayout(image);
    EXPECT_EQ(gens[kGensVdpRegisters + 7], vdp.registers[7]);
    // vsram[1] is 0x3FF - 7 = 0x3F8, stored as 0xF8 at offset 2 and then 0x03 at offset 3.
    EXPECT_EQ(gens[kGensVsram + 2], 0xF8);  // the second word, low byte first
    EXPECT_EQ(gens[kGensVsram + 3], 0x03);
    const Result<StateImage> state = Decode(gens);
    ASSERT_TRUE(state) << state.error().what;
    ASSERT_TRUE(state->vdp);
    EXPECT_EQ(state->vdp->registers, vdp.registers);
    EXPECT_EQ(state->vdp->vsram, vdp.vsram);
    // Cut before the vertical scroll RAM ends, a Gens file has none to give.
    EXPECT_FALSE(Decode(Bytes(gens.begin(), gens.begin() + kGensVsram + 2 * kVsramWords - 1))->vdp);
}

// ---- Files of no known format ----------------------------------------------------------------

TEST(StateFile, AFileOfNoKnownFormatIsReadAsAGensState) {
    // The bytes follow a repeating pattern and run 100 past a Gens state; only the first
    // kGensBytes are kept.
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
        // A cut at or past the end would be the whole state, so it is skipped.
        if (cut >= state.size()) continue;
        const Result<StateImage> read = Decode(Bytes(state.begin(), state.begin() + cut));
        ASSERT_FALSE(read) << words << " cut at " << cut;
        // rfind with position 0 finds the words only at the very start, so this checks that the
        // message begins with them.
        EXPECT_EQ(read.error().what.rfind(words, 0), 0u) << read.error().what;
    }
}

// Cuts from the end of the longest magic on: a shorter file is of no known format.
std::vector<std::size_t> Every(std::size_t step, std::size_t end, std::size_t from = 16) {
    // Every(4099, 10000) gives cuts at 16, 4115 and 8214.
    std::vector<std::size_t> cuts;
    for (std::size_t at = from; at < end; at += step) cuts.push_back(at);
    return cuts;
}

TEST(StateFile, CutStatesAreRefused) {
    const Bytes blastem = FixtureBytes("blastem.state");
    std::vector<std::size_t> blastemCuts;
    // Cuts land at each section's start, inside its first bytes and 100 bytes into its body.
    for (const std::size_t at : BlastEmSections(blastem))
        for (const std::size_t offset : {0, 1, 5, 6, 100}) blastemCuts.push_back(at + offset);
    ExpectCutsRefused(blastem, blastemCuts, "This BlastEm save state cannot be read: ");

    const Bytes mednafen = FixtureBytes("mednafen-raw.mc0.gz");
    std::vector<std::size_t> mednafenCuts = Every(4099, mednafen.size());
    // Around each section header: at its start, inside its length field at 31, just after the
    // 36-byte header and one byte into the body.
    for (const std::size_t at : MednafenSections(mednafen))
        for (const std::size_t offset : {0, 31, 36, 37}) mednafenCuts.push_back(at + offset);
    ExpectCutsRefused(mednafen, mednafenCuts, "This Mednafen save state cannot be read: ");

    // Cuts run up to 1 MB, and those past this file's end are skipped by ExpectCutsRefused.
    ExpectCutsRefused(FixtureBytes("mednafen.mc0"), Every(4099, 1 << 20),
                      "This gzip file cannot be read: ");
    // The compressed RetroArch state, to the end of its second chunk of 128 KB, which holds the
    // colours; a cut after it is read with a word (below).
    const Bytes retroArch = FixtureBytes("retroarch.state");
    // The first chunk's length is at offset 20 and its data starts at 24, so the second chunk's
    // 4-byte length sits at 24 plus that length.
    const std::size_t second = 24 + U32(retroArch, 20, false);
    ExpectCutsRefused(retroArch, Every(4099, second + 4 + U32(retroArch, second, false)),
                      "This RetroArch save state cannot be read: ");
    // The raw RetroArch state and the Genesis Plus GX state inside it are read to the end of
    // the colours (0x224A5 in the core's state, which starts at 0x10): a cut after them is read
    // with a word (below).
    ExpectCutsRefused(FixtureBytes("retroarch-raw.state.gz"), Every(4099, 0x224B5),
                      "This RetroArch save state cannot be read: ");
    ExpectCutsRefused(FixtureBytes("genplus.gpgx.gz"), Every(4099, 0x224A5),
                      "This Genesis Plus GX save state cannot be read: ");
}

TEST(StateFile, HostileStatesAreRefusedWithWhatIsWrong) {
    const Bytes blastem = FixtureBytes("blastem.state");
    const std::vector<std::size_t> sections = BlastEmSections(blastem);
    // The cases below use sections[9] and sections[10], so at least 11 sections are needed.
    ASSERT_GE(sections.size(), 11u);
    const Bytes mednafen = FixtureBytes("mednafen-raw.mc0.gz");
    // The section name is searched for together with its trailing NUL byte.
    const std::size_t main = Find(mednafen, std::string("MAIN\0", 5));
    const std::size_t workRam = Find(mednafen, "work_ram");
    const Bytes gpgx = FixtureBytes("genplus.gpgx.gz");

    struct Case {
        std::string name;
        std::function<Bytes()> make;
        std::string what;
    };
    // Each case damages a state in one place and gives the start of the message it must be refused
    // with.
    const Case cases[] = {
        {"a BlastEm section that claims 4 GB",
         [&] {
             Bytes b = blastem;
             // The section's length field, 2 bytes into its header, is set to its largest value.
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
             // The header's length at offset 20 is set one past the real size; the message shows
             // that the fixture is 361244 bytes long.
             PutU32(b, 20, static_cast<std::uint32_t>(b.size() + 1), false);
             return b;
         },
         "This Mednafen save state cannot be read: its header says it is 361245 bytes long, but "
         "it is 361244."},
        {"a Mednafen preview of 4G x 4G pixels",
         [&] {
             Bytes b = mednafen;
             // Both preview dimensions are set to their largest value, and the message quotes them
             // as they are.
             PutU32(b, 24, 0xFFFFFFFF, false);
             PutU32(b, 28, 0xFFFFFFFF, false);
             return b;
         },
         "This Mednafen save state cannot be read: its preview picture (4294967295 x "
         "4294967295) runs past the end of the file."},
        {"a Mednafen section that claims 4 GB",
         [&] {
             Bytes b = mednafen;
             // The MAIN section's length field, 32 bytes into its header as in MednafenSections,
             // is made to claim almost 4 GB.
             PutU32(b, main + 32, 0xFFFFFFF0, false);
             return b;
         },
         "This Mednafen save state cannot be read: its section MAIN runs past the end of the "
         "file."},
        {"a Mednafen variable that claims 4 GB",
         [&] {
             Bytes b = mednafen;
             // The four bytes 8 after the start of the name "work_ram" are set to almost 4 GB.
             PutU32(b, workRam + 8, 0xFFFFFFF0, false);
             return b;
         },
         "This Mednafen save state cannot be read: a variable of its section MAIN runs past the "
         "end of the section."},
        {"a Mednafen state without its work RAM",
         [&] {
             Bytes b = mednafen;
             // Index 5 of "work_ram" is 'r', so the name becomes "work_xam" and the lookup finds
             // nothing.
             b[workRam + 5] = 'x';
             return b;
         },
         "This Mednafen save state cannot be read: it holds no work RAM (MAIN, work_ram, 64 KB)."},
        {"an rzip header that claims 4 GB more",
         [&] {
             // The Genesis Plus GX state in rzip with chunks of 0x20000 bytes; the message below,
             // 4296003584 = 2^32 + 1036288, shows that it inflates to 1036288 bytes.
             Bytes b = Rzip(gpgx, 0x20000);
             b[16] = 1;  // the u64 size gains 2^32
             return b;
         },
         "This RetroArch save state cannot be read: its header says it inflates to 4296003584 "
         "bytes, more than any save state holds."},
        {"rzip chunks of 0 bytes",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             // The chunk size field at offset 8 is set to 0.
             PutU32(b, 8, 0, false);
             return b;
         },
         "This RetroArch save state cannot be read: its header gives chunks of 0 bytes."},
        {"rzip chunks of 1 byte",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             // With 1-byte chunks, the 1036288 bytes would need 1036288 chunks.
             PutU32(b, 8, 1, false);
             return b;
         },
         "This RetroArch save state cannot be read: its header gives chunks of 1 bytes, 1036288 "
         "of them, more than any save state is cut into."},
        {"8 MB of tiny Mednafen variables",
         [&] { return Deflate(testing::MednafenOfTinyVariables(1'398'000), 31); },
         "This Mednafen save state cannot be read: it holds no work RAM (MAIN, work_ram, 64 KB)."},
        {"an rzip chunk that claims 4 GB",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             // The first chunk's length, at offset 20, is set to its largest value.
             PutU32(b, 20, 0xFFFFFFFF, false);
             return b;
         },
         "This RetroArch save state cannot be read: chunk 1 runs past the end of the file, which "
         "ends 1036288 bytes short."},
        {"a damaged rzip chunk",
         [&] {
             Bytes b = Rzip(gpgx, 0x20000);
             // The first two bytes of the first chunk's data, at offset 24, are inverted.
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
             // A block form with a single ACHV block and no MEM block.
             return Blocks({{"ACHV", Bytes(12, 1)}});
         },
         "This RetroArch save state cannot be read: it holds no MEM block (the core's state)."},
        {"a RetroArch MEM block that claims 4 GB and holds too little to tell its core",
         [&] {
             Bytes b = Blocks({{"MEM ", gpgx}});
             // The MEM block's length at offset 12 claims almost 4 GB, and the file is cut to 15
             // bytes of content, too few to tell which core wrote it.
             PutU32(b, 12, 0xFFFFFFFF, false);
             b.resize(16 + 15);
             return b;
         },
         "This RetroArch save state cannot be read: its MEM block runs past the end of the "
         "file."},
        {"a RetroArch MEM block of 100 bytes",
         [&] {
             // 100 bytes cannot reach 140453, which is 0x224A5, the end of the colours.
             return Blocks({{"MEM ", Bytes(gpgx.begin(), gpgx.begin() + 100)}});
         },
         "This RetroArch save state cannot be read: its MEM block is 100 bytes long, too short "
         "to hold the video RAM and colours, which end at 140453."},
        {"an empty RetroArch MEM block",
         [&] {
             // A MEM block with no bytes at all.
             return Blocks({{"MEM ", {}}});
         },
         "This RetroArch save state cannot be read: its MEM block is empty."},
        {"an rzip that inflates to nothing", [&] { return Rzip({}, 4096); },
         "This RetroArch save state cannot be read: its header says it inflates to nothing."},
        {"a gzip'ed Genesis Plus GX state cut before its colours",
         [&] { return Deflate(std::span(gpgx).first(0x20000), 31); },
         "This Genesis Plus GX save state cannot be read: once inflated it is 131072 bytes long, "
         "too short to hold the video RAM and colours, which end at 140453."},
        {"an empty gzip", [&] { return Deflate({}, 31); },
         "This gzip file cannot be read: it inflates to nothing."},
        {"four gzips one inside another",
         [&] { return Deflate(Deflate(Deflate(Deflate(Bytes(kGensBytes, 1), 31), 31), 31), 31); },
         "This file is wrapped more than 3 times over (gzip or RetroArch inside one another), "
         "deeper than any save state."},
        {"a gzip of one byte more than any state",
         [&] { return Deflate(Bytes(kMostStateBytes + 1, 0), 31); },
         "This gzip file cannot be read: the data would inflate to more than 8 MB, more than any "
         "save state holds."},
        {"a BlastEm main RAM given twice",
         [&] {
             Bytes b = blastem;
             // Section 10 is copied again to the end, so the second copy starts at the fixture's
             // own size, 141573.
             b.insert(b.end(), blastem.begin() + sections[9], blastem.begin() + sections[10]);
             return b;
         },
         "This BlastEm save state cannot be read: its main RAM (section 10) is given twice, the "
         "second time at offset 141573."},
        {"RetroArch holding another core's state",
         [&] {
             // 5000 bytes of 7 inside a MEM block match no core the tool reads.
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
             // Half of the gzip stream is kept, so inflating runs out of input.
             b.resize(b.size() / 2);
             return b;
         },
         "This gzip file cannot be read: the compressed data ends early."},
    };
    // Each case's bytes are written as a fuzz seed before they are decoded.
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

// Files that are read, since what the tool reads of them is whole, but not without a word.
TEST(StateFile, DoubtfulStatesAreReadWithAWord) {
    const Bytes mednafen = Deflate(FixtureBytes("mednafen-raw.mc0.gz"), 31);
    const Bytes retroArch = FixtureBytes("retroarch-raw.state.gz");
    const Bytes romLayout = GensLayout(testing::TestRomImage());
    const struct {
        std::string name;
        Bytes bytes;
        std::vector<std::string> notices;
    } cases[] = {
        {"a gzip stream with bytes after it",
         [&] {
             Bytes b = mednafen;
             // Four bytes after the gzip stream are left unread and counted in the notice.
             b.insert(b.end(), {'j', 'u', 'n', 'k'});
             return b;
         }(),
         {"This gzip file holds 4 bytes after the end of its compressed data, which were not "
          "read."}},
        {"a second gzip member",
         [&] {
             Bytes b = mednafen;
             // A second copy of the whole stream after the first is reported as trailing bytes,
             // with its full length.
             b.insert(b.end(), mednafen.begin(), mednafen.end());
             return b;
         }(),
         {"This gzip file holds " + std::to_string(mednafen.size()) +
          " bytes after the end of its compressed data, which were not read."}},
        {"a compressed RetroArch state cut after the chunk that holds the colours",
         [&] {
             const Bytes b = FixtureBytes("retroarch.state");
             // The third chunk's 4-byte length follows the second chunk's data.
             const std::size_t second = 24 + U32(b, 20, false);
             const std::size_t third = second + 4 + U32(b, second, false);
             // Cut 10 bytes into chunk 3; the colours lie in chunk 2, so what is read stays whole.
             return Bytes(b.begin(), b.begin() + third + 10);
         }(),
         {"This RetroArch save state ends in its chunk 3 of 8: it was cut short, but what the "
          "tool reads of it is whole."}},
        {"a RetroArch state cut in its MEM block, after the colours",
         Bytes(retroArch.begin(), retroArch.begin() + 0x80000),
         {"This RetroArch save state ends 512016 bytes before the end of its MEM block: it was "
          "cut short, but what the tool reads of it is whole."}},
    };
    for (const auto& c : cases) {
        testing::WriteFuzzSeed("state_file", c.name, c.bytes);
        const Result<StateImage> read = Decode(c.bytes);
        ASSERT_TRUE(read) << c.name << ": " << read.error().what;
        EXPECT_EQ(read->gens, romLayout) << c.name;
        EXPECT_EQ(read->notices, c.notices) << c.name;
    }
    // The most a state may inflate to is taken, to the byte.
    const Result<StateImage> largest = Decode(Deflate(Bytes(kMostStateBytes, 0), 31));
    ASSERT_TRUE(largest) << largest.error().what;
    EXPECT_EQ(largest->notices, std::vector<std::string>{});
}

TEST(StateFile, ErrorsNameTheFile) {
    // The third argument names the file, and it is carried in the error.
    const Result<StateImage> read =
        DecodeStateFile(Blocks({{"ACHV", Bytes(8, 0)}}), kGensBytes, "act1.state");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().file, "act1.state");
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// 256 MB of zeros in a quarter of a megabyte of gzip: refused while inflating, within a limit of
// address space that the whole would not fit.
TEST(StateFile, ADecompressionBombIsRefusedWithinAFewMegabytes) {
    // 256 MB of zeros, fed a megabyte at a time, compresses to well under 400000 bytes.
    const Bytes bomb = GzipOfZeros(std::size_t{256} << 20);
    ASSERT_LT(bomb.size(), 400'000u);
    // Only the first 4096 bytes are kept as a seed.
    testing::WriteFuzzSeed("state_file", "bomb-head", std::span(bomb).first(4096));
    // Runs the decode under a 100 MiB limit; the test expects 0 back when the decode is refused
    // with the 8 MB message.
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
    // For a Gens file, the size asked for decides how many bytes come back, here 0x1A478.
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
