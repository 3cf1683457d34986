/*
 * Builds the byte containers that tests wrap save states in, and finds places inside them. PutU32
 * and U32 write and read four-byte integers in either byte order. The container makers use them
 * for little-endian length fields, and BlastEmSections uses them for big-endian ones. Rzip
 * deflates each chunk through Deflate with the zlib wrapper. MednafenOfTinyVariables writes its
 * two size fields only after all its variables are appended.
 */
#include "support/state_makers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

namespace ripper::testing {

// Byte i takes the value shifted down by 8*i when little-endian or 8*(3-i) when big-endian, so
// 0x01020304 big-endian lays out 01 02 03 04; bytes must already reach at+4.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> 8 * (bigEndian ? 3 - i : i));
}

std::uint32_t U32(const Bytes& bytes, std::size_t at, bool bigEndian) {
    std::uint32_t value = 0;
    // Mirrors PutU32, so U32 of what PutU32 wrote with the same byte order gives the value back.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{bytes[at + i]} << 8 * (bigEndian ? 3 - i : i);
    return value;
}

// Deflates bytes whole, as zlib (windowBits 15) or gzip (31) wraps them.
Bytes Deflate(std::span<const std::uint8_t> bytes, int windowBits) {
    z_stream z{};
    // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
    // void; a failure is recorded and the function goes on.
    EXPECT_EQ(deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is the worst-case output size, so the single Z_FINISH call below can finish the
    // stream in one go instead of stopping for more room.
    Bytes out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cut back from the bound to what deflate actually wrote.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// RetroArch's rzip around inner, in chunks of chunkSize bytes.
Bytes Rzip(const Bytes& inner, std::uint32_t chunkSize) {
    // An 8-byte magic, then the chunk size at 8 and the whole inner size at 12, both
    // little-endian; the last four bytes stay zero.
    Bytes out = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutU32(out, 8, chunkSize, false);
    PutU32(out, 12, static_cast<std::uint32_t>(inner.size()), false);
    // Each chunk is prefixed by its compressed length; the last one may be short, e.g. 10 bytes in
    // chunks of 4 deflate as 4, 4 and 2. An empty inner gives the header alone.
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
        // Rounds up to a multiple of 8 with zeros, e.g. magic 8 + id 4 + length 4 + data 5 = 21
        // becomes 24.
        out.resize((out.size() + 7) / 8 * 8, 0);
    }
    // The END block carries a zero length and no data.
    const Bytes end = {'E', 'N', 'D', ' ', 0, 0, 0, 0};
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// Where each BlastEm section's header starts.
std::vector<std::size_t> BlastEmSections(const Bytes& state) {
    std::vector<std::size_t> starts;
    // Sections start after an 8-byte header; each section header is 6 bytes with a big-endian
    // length at offset 2, so a length of 10 at 8 puts the next at 24. The walk stops once fewer
    // than 6 bytes remain.
    for (std::size_t at = 8; at + 6 <= state.size(); at += 6 + U32(state, at + 2, true))
        starts.push_back(at);
    return starts;
}

Bytes MednafenOfTinyVariables(std::size_t count) {
    // A 32-byte state header, then a 36-byte section header whose name is at 32 and whose length
    // is at 32 + 32.
    Bytes state(32 + 36, 0);
    const std::string magic = "MDFNSVST";
    std::copy(magic.begin(), magic.end(), state.begin());
    state[32] = 'M', state[33] = 'A', state[34] = 'I', state[35] = 'N';
    // Each variable adds six bytes: 1, 'x' and four zeros, so a count of 3 adds 18.
    for (std::size_t n = 0; n < count; ++n) state.insert(state.end(), {1, 'x', 0, 0, 0, 0});
    // The section length counts only the variable bytes (18 for a count of 3), and the total at 20
    // covers everything, 68 + 6 * count.
    PutU32(state, 32 + 32, static_cast<std::uint32_t>(state.size() - 32 - 36), false);
    PutU32(state, 20, static_cast<std::uint32_t>(state.size()), false);
    return state;
}

}  // namespace ripper::testing
