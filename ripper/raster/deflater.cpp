#include "raster/deflater.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <queue>

namespace ripper::raster {

namespace {

constexpr std::int64_t kWindow = kDeflateWindow;
constexpr int kMaxMatch = 258;
// The shortest repeat looked for, and the bytes hashed to find it.
constexpr int kMinMatch = 6;
constexpr int kHashBits = 16;
// A second set of chains hashes this many bytes, so that long repeats are found among few places
// where many share the first bytes; the short chains are walked only when it finds none as long.
constexpr int kLongMatch = 32;
// Places tried for each repeat, in the long chains and in the short ones. Measured on the samples'
// sheets and level pictures: fewer long places leave the sheets 2% to 5% larger; 64 short places
// in place of 32 cost 8% more instructions of a Sonic 1 rip for files 0.7% smaller.
constexpr int kLongChain = 256;
constexpr int kShortChain = 32;
// A repeat this long is taken at once; a shorter one only when the next byte starts none longer.
constexpr int kLazyMatch = 16;
// The places at each end of a long repeat that go into the short chains too (see InsertUpTo).
constexpr int kShortEdge = 16;
// Symbols (literal bytes and repeats) to a deflate block.
constexpr std::size_t kBlockSymbols = 16384;
constexpr std::size_t kBufferBytes = 4 * kWindow;
constexpr std::size_t kOutputBytes = 64 * 1024;

constexpr int kLiteralCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code length code's own lengths are sent in.
constexpr std::array<int, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

int LengthCode(int length) {  // 0 to 28, for the symbols 257 to 285
    const int x = length - 3;
    if (x < 8) return x;
    if (length == kMaxMatch) return 28;
    const int bits = std::bit_width(static_cast<unsigned>(x)) - 1;
    return 4 * (bits - 1) + ((x >> (bits - 2)) & 3);
}

int DistanceCode(int distance) {
    const int x = distance - 1;
    if (x < 4) return x;
    const int bits = std::bit_width(static_cast<unsigned>(x)) - 1;
    return 2 * bits + ((x >> (bits - 1)) & 1);
}

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// How many bytes from a and b on are the same, up to most (which the bytes may be read 15 past).
int Same(const std::uint8_t* a, const std::uint8_t* b, int most) {
    int length = 0;
#if defined(__SSE2__)
    for (;;) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + length));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + length));
        const unsigned differ =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
        if (differ != 0) {
            length += std::countr_zero(differ);
            break;
        }
        length += 16;
        if (length >= most) break;
    }
#else
    for (;;) {
        const std::uint64_t diff = Load64(a + length) ^ Load64(b + length);
        if (diff != 0) {
            length += std::countr_zero(diff) / 8;
            break;
        }
        length += 8;
        if (length >= most) break;
    }
#endif
    return std::min(length, most);
}

// The first and the last of the four words, folded into one before the multiplication: places
// that share them but not the words between share a chain, and are passed over by the checks
// before the bytes are compared. Measured on the samples' sheets and the largest level against
// folding all four: 8% fewer instructions, the files 0.6% larger.
std::uint32_t LongHash(const std::uint8_t* p) {
    const std::uint64_t v = Load64(p) ^ std::rotl(Load64(p + 24), 29);
    return static_cast<std::uint32_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
}

constexpr std::uint64_t kHashedBytes = (std::uint64_t{1} << 8 * kMinMatch) - 1;

std::uint32_t Hash(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(((Load64(p) & kHashedBytes) * 0x9E3779B97F4A7C15ull) >>
                                      (64 - kHashBits));
}

// The Adler-32 check of the bytes, continued from adler: 16 bytes at a time where the processor
// has SSE2 (zlib's own took a tenth of the deflater's time).
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* p, std::size_t n) {
    constexpr std::uint32_t kBase = 65521;
    // The most bytes after which the sums still fit in 32 bits, a multiple of 16.
    constexpr std::size_t kMost = 5552 / 16 * 16;
    std::uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (n > 0) {
        std::size_t chunk = std::min(n, kMost);
        n -= chunk;
#if defined(__SSE2__)
        const std::size_t vectors = chunk / 16;
        if (vectors > 0) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i high = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i low = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sums = zero;      // the bytes' sum, in two halves
            __m128i previous = zero;  // the sum of sums before each vector
            __m128i weighted = zero;  // each vector's bytes weighted 16 down to 1
            for (std::size_t i = 0; i < vectors; ++i, p += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                previous = _mm_add_epi32(previous, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(x, zero));
                weighted =
                    _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), high));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), low));
            }
            const auto total = [](__m128i v) {
                v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
                v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
                return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
            };
            b += static_cast<std::uint32_t>(16 * vectors) * a + 16 * total(previous) +
                 total(weighted);
            a += total(sums);
            chunk -= 16 * vectors;
        }
#endif
        for (; chunk > 0; --chunk) {
            a += *p++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return b << 16 | a;
}

// Huffman code lengths of at most limit bits for the frequencies; every code has two symbols at
// least (an unused one gets a length too), so that it is complete as inflaters want.
void CodeLengths(std::span<std::uint32_t> freq, int limit, std::span<std::uint8_t> lengths) {
    const int n = static_cast<int>(freq.size());
    int used = 0;
    for (int i = 0; i < n; ++i) used += freq[i] != 0;
    for (int i = 0; used < 2; ++i)
        if (freq[i] == 0) freq[i] = 1, ++used;
    std::vector<std::uint32_t> weight(freq.begin(), freq.end());
    std::vector<int> parent(2 * n);
    for (;;) {
        using Node = std::pair<std::uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        for (int i = 0; i < n; ++i)
            if (weight[i] != 0) queue.push({weight[i], i});
        int next = n;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        parent[next - 1] = -1;
        int longest = 0;
        std::vector<int> depth(next, 0);
        for (int i = next - 2; i >= 0; --i)
            if (i >= n || weight[i] != 0) depth[i] = depth[parent[i]] + 1;
        for (int i = 0; i < n; ++i) {
            lengths[i] = static_cast<std::uint8_t>(weight[i] != 0 ? depth[i] : 0);
            longest = std::max<int>(longest, lengths[i]);
        }
        if (longest <= limit) return;
        // Too long: flatten the frequencies and build again.
        for (std::uint32_t& w : weight)
            if (w != 0) w = std::max<std::uint32_t>(1, w >> 1);
    }
}

// The codes for the lengths, bit-reversed as deflate sends them.
void Codes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
    std::array<int, 16> count{};
    for (std::uint8_t l : lengths) ++count[l];
    count[0] = 0;
    std::array<int, 16> next{};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int l = lengths[i];
        if (l == 0) continue;
        const unsigned code = static_cast<unsigned>(next[l]++);
        unsigned reversed = 0;
        for (int b = 0; b < l; ++b) reversed |= ((code >> b) & 1) << (l - 1 - b);
        codes[i] = static_cast<std::uint16_t>(reversed);
    }
}

}  // namespace

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct Deflater::State {
    Output out;
    bool failed = false;
    bool headerSent = false;
    std::uint32_t adler = 1;

    // The bytes of the window and those not yet parsed: buffer[0] is byte `base` of the stream.
    std::unique_ptr<std::uint8_t[]> buffer =
        std::make_unique<std::uint8_t[]>(kBufferBytes + kLongMatch);
    std::int64_t base = 0;
    std::int64_t end = 0;   // bytes taken so far
    std::int64_t next = 0;  // the first byte not yet parsed
    // The last place of each hash, and for each place the one before it with the same hash.
    // Places are kept as their low 32 bits, told apart by their distance from the place looked up.
    std::vector<std::uint32_t> head =
        std::vector<std::uint32_t>(std::size_t{1} << kHashBits, kNone);
    std::vector<std::uint32_t> previous = std::vector<std::uint32_t>(kWindow, kNone);
    std::vector<std::uint32_t> longHead =
        std::vector<std::uint32_t>(std::size_t{1} << kHashBits, kNone);
    std::vector<std::uint32_t> longPrevious = std::vector<std::uint32_t>(kWindow, kNone);

    // The block being gathered: a literal byte, or distance << 9 | length.
    std::vector<std::uint32_t> symbols;
    std::array<std::uint32_t, kLiteralCodes> literalFreq{};
    std::array<std::uint32_t, kDistanceCodes> distanceFreq{};

    std::uint64_t bits = 0;
    int bitCount = 0;
    std::vector<std::uint8_t> pending;

    const std::uint8_t* At(std::int64_t position) const { return buffer.get() + (position - base); }

    void Put(std::uint32_t value, int count) {
        bits |= std::uint64_t{value} << bitCount;
        bitCount += count;
        if (bitCount >= 32) {
            for (int i = 0; i < 4; ++i) pending.push_back(static_cast<std::uint8_t>(bits >> 8 * i));
            bits >>= 32;
            bitCount -= 32;
        }
    }

    void Send(bool all) {
        if (failed || (!all && pending.size() < kOutputBytes)) return;
        if (!pending.empty() && !out(pending)) failed = true;
        pending.clear();
    }

    std::int64_t cursor = 0;  // the next place to put into the hash chains

    // Places inside a long repeat just taken go into the long chains only, but for its first and
    // last kShortEdge: a short repeat seldom starts inside a longer one where it is not found at
    // the longer one's source too. Measured on the samples' sheets: 9% fewer instructions, the
    // files 0.3% larger.
    std::int64_t longOnlyFrom = 0, longOnlyTo = 0;

    // Puts the places before `to` into the hash chains.
    void InsertUpTo(std::int64_t to) {
        std::uint32_t* const shortHeads = head.data();
        std::uint32_t* const shortLinks = previous.data();
        std::uint32_t* const longHeads = longHead.data();
        std::uint32_t* const longLinks = longPrevious.data();
        std::int64_t at = cursor;
        while (at < to) {
            const bool longOnly = at >= longOnlyFrom && at < longOnlyTo;
            const std::int64_t stop = longOnly            ? std::min(to, longOnlyTo)
                                      : at < longOnlyFrom ? std::min(to, longOnlyFrom)
                                                          : to;
            const std::uint8_t* p = At(at);
            if (longOnly) {
                for (; at < stop; ++at, ++p) {
                    const std::uint32_t l = LongHash(p);
                    longLinks[static_cast<std::size_t>(at) & (kWindow - 1)] = longHeads[l];
                    longHeads[l] = static_cast<std::uint32_t>(at);
                }
                continue;
            }
            for (; at < stop; ++at, ++p) {
                const std::size_t slot = static_cast<std::size_t>(at) & (kWindow - 1);
                const std::uint32_t l = LongHash(p), h = Hash(p);
                longLinks[slot] = longHeads[l];
                longHeads[l] = static_cast<std::uint32_t>(at);
                shortLinks[slot] = shortHeads[h];
                shortHeads[h] = static_cast<std::uint32_t>(at);
            }
        }
        cursor = at;
    }

    void Literals(std::int64_t from, std::int64_t to) {
        for (; from < to; ++from) {
            const std::uint8_t byte = *At(from);
            symbols.push_back(byte);
            ++literalFreq[byte];
            if (symbols.size() == kBlockSymbols) Block(false);
        }
    }

    void Match(int length, int distance) {
        symbols.push_back(static_cast<std::uint32_t>(distance) << 9 |
                          static_cast<std::uint32_t>(length));
        ++literalFreq[257 + LengthCode(length)];
        ++distanceFreq[DistanceCode(distance)];
        if (symbols.size() == kBlockSymbols) Block(false);
    }

    // The longest earlier repeat of the bytes at position (0 when none), of at most `most` bytes,
    // after putting the places before it into the hash chains.
    int Longest(std::int64_t position, int most, int& distance) {
        InsertUpTo(position);
        const std::uint8_t* here = At(position);
        int best = 0;
        Walk(position, here, most, longHead[LongHash(here)], longPrevious, kLongChain, best,
             distance);
        if (best < kLongMatch)
            Walk(position, here, most, head[Hash(here)], previous, kShortChain, best, distance);
        return best;
    }

    void Walk(std::int64_t position, const std::uint8_t* here, int most, std::uint32_t link,
              const std::vector<std::uint32_t>& links, int chain, int& best, int& distance) const {
        const std::uint64_t first = Load64(here) & kHashedBytes;
        // The furthest back a place may lie: in the window, and still in the buffer.
        const auto furthest = static_cast<std::uint32_t>(std::min(kWindow, position - base));
        std::uint32_t away = static_cast<std::uint32_t>(position) - link, last = 0;
        const auto place = static_cast<std::uint32_t>(position);
        const std::uint32_t* const next = links.data();
        for (; chain > 0 && away > last && away <= furthest; --chain) {
            const std::uint8_t* there = here - away;
            // A place that repeats more than `best` bytes repeats the 8 up to byte `best` too.
            if ((Load64(there) & kHashedBytes) == first &&
                (best < 8 ? there[best] == here[best]
                          : Load64(there + best - 7) == Load64(here + best - 7))) {
                const int length = Same(here, there, most);
                if (length > best) {
                    best = length;
                    distance = static_cast<int>(away);
                    if (length == most) return;
                }
            }
            // Each link leads further back, unless it was overwritten by a later place.
            last = away;
            away = place - next[(place - away) & (kWindow - 1)];
        }
    }

    int MostAt(std::int64_t position) const {
        return static_cast<int>(std::min<std::int64_t>(kMaxMatch, end - position));
    }

    // Parses the bytes from next up to limit; with final, every byte. A repeat shorter than
    // kLazyMatch is put off while the byte after its start begins a longer one; the byte left
    // before a repeat still goes into it when it repeats the byte before the repeat's source.
    void Parse(std::int64_t limit, bool final) {
        std::int64_t anchor = next;  // the first byte not yet in a symbol
        std::int64_t q = anchor;
        while (q < limit) {
            int distance = 0;
            int length = Longest(q, MostAt(q), distance);
            if (length < kMinMatch) {  // a literal, unless the next repeat reaches back over it
                Literals(anchor, q);
                anchor = q++;
                continue;
            }
            while (length < kLazyMatch && q + 1 < limit) {
                int laterDistance = 0;
                const int later = Longest(q + 1, MostAt(q + 1), laterDistance);
                if (later <= length) break;
                ++q;
                length = later;
                distance = laterDistance;
            }
            std::int64_t start = q;
            while (start > anchor && start - distance > base && length < kMaxMatch &&
                   *At(start - 1) == *At(start - 1 - distance))
                --start, ++length;
            Literals(anchor, start);
            Match(length, distance);
            anchor = q = start + length;
            if (length > 2 * kShortEdge) {
                longOnlyFrom = start + kShortEdge;
                longOnlyTo = anchor - kShortEdge;
            }
        }
        if (final) {
            Literals(anchor, end);
            anchor = end;
        }
        next = anchor;
    }

    // Takes the next bytes into the buffer, parsing what is there when it is full.
    void Take(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            if (end - base == static_cast<std::int64_t>(kBufferBytes)) {
                Parse(end - kMaxMatch, false);
                const std::int64_t keep = std::max(base, next - 1 - kWindow);
                std::memmove(buffer.get(), At(keep), static_cast<std::size_t>(end - keep));
                base = keep;
            }
            const std::size_t n = std::min<std::size_t>(
                bytes.size(), kBufferBytes - static_cast<std::size_t>(end - base));
            std::memcpy(buffer.get() + (end - base), bytes.data(), n);
            end += static_cast<std::int64_t>(n);
            bytes = bytes.subspan(n);
        }
    }

    // Parses and writes every byte taken, up to a whole byte: with the final block, or with an
    // empty stored block after the last one, as zlib's sync flush does, so that what follows may
    // be deflated on its own and joined on.
    void End(bool final) {
        Parse(end, true);
        if (final || !symbols.empty()) Block(final);
        if (!final) Put(0, 3);                          // not final, stored
        if (bitCount > 0) Put(0, (40 - bitCount) % 8);  // up to the next whole byte
        while (bitCount > 0) {
            pending.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
        if (!final)
            for (const std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) pending.push_back(b);
    }

    void Block(bool final) {
        literalFreq[256] = 1;
        std::array<std::uint8_t, kLiteralCodes> literalLengths{};
        std::array<std::uint8_t, kDistanceCodes> distanceLengths{};
        CodeLengths(literalFreq, 15, literalLengths);
        CodeLengths(distanceFreq, 15, distanceLengths);
        int literals = kLiteralCodes, distances = kDistanceCodes;
        while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
        while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;

        // Both codes' lengths in one run, sent with runs of zeros and of repeats.
        std::vector<std::uint8_t> all(literalLengths.begin(), literalLengths.begin() + literals);
        all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + distances);
        std::vector<std::pair<int, int>> runs;  // symbol, extra bits' value
        std::array<std::uint32_t, 19> lengthFreq{};
        for (std::size_t i = 0; i < all.size();) {
            const std::uint8_t l = all[i];
            std::size_t run = 1;
            while (i + run < all.size() && all[i + run] == l) ++run;
            i += run;
            if (l == 0) {
                while (run >= 11) {
                    const std::size_t n = std::min<std::size_t>(run, 138);
                    runs.push_back({18, static_cast<int>(n - 11)});
                    run -= n;
                }
                if (run >= 3) {
                    runs.push_back({17, static_cast<int>(run - 3)});
                    run = 0;
                }
            } else {
                runs.push_back({l, 0});
                --run;
                while (run >= 3) {
                    const std::size_t n = std::min<std::size_t>(run, 6);
                    runs.push_back({16, static_cast<int>(n - 3)});
                    run -= n;
                }
            }
            for (; run > 0; --run) runs.push_back({l, 0});
        }
        for (const auto& r : runs) ++lengthFreq[r.first];
        std::array<std::uint8_t, 19> lengthLengths{};
        CodeLengths(lengthFreq, 7, lengthLengths);
        int lengthCount = 19;
        while (lengthCount > 4 && lengthLengths[kCodeLengthOrder[lengthCount - 1]] == 0)
            --lengthCount;

        std::array<std::uint16_t, kLiteralCodes> literalCodes{};
        std::array<std::uint16_t, kDistanceCodes> distanceCodes{};
        std::array<std::uint16_t, 19> lengthCodes{};
        Codes(literalLengths, literalCodes);
        Codes(distanceLengths, distanceCodes);
        Codes(lengthLengths, lengthCodes);

        Put(final ? 1 : 0, 1);
        Put(2, 2);
        Put(static_cast<std::uint32_t>(literals - 257), 5);
        Put(static_cast<std::uint32_t>(distances - 1), 5);
        Put(static_cast<std::uint32_t>(lengthCount - 4), 4);
        for (int i = 0; i < lengthCount; ++i) Put(lengthLengths[kCodeLengthOrder[i]], 3);
        for (const auto& [symbol, extra] : runs) {
            Put(lengthCodes[symbol], lengthLengths[symbol]);
            if (symbol == 16) Put(static_cast<std::uint32_t>(extra), 2);
            if (symbol == 17) Put(static_cast<std::uint32_t>(extra), 3);
            if (symbol == 18) Put(static_cast<std::uint32_t>(extra), 7);
        }
        for (const std::uint32_t s : symbols) {
            if (s < 256) {
                Put(literalCodes[s], literalLengths[s]);
                continue;
            }
            const int length = static_cast<int>(s & 511), distance = static_cast<int>(s >> 9);
            const int lc = LengthCode(length), dc = DistanceCode(distance);
            Put(literalCodes[257 + lc], literalLengths[257 + lc]);
            if (kLengthExtra[lc] != 0)
                Put(static_cast<std::uint32_t>(length - kLengthBase[lc]), kLengthExtra[lc]);
            Put(distanceCodes[dc], distanceLengths[dc]);
            if (kDistanceExtra[dc] != 0)
                Put(static_cast<std::uint32_t>(distance - kDistanceBase[dc]), kDistanceExtra[dc]);
        }
        Put(literalCodes[256], literalLengths[256]);
        symbols.clear();
        literalFreq.fill(0);
        distanceFreq.fill(0);
        Send(false);
    }
};

Deflater::Deflater(Output out) : state_(std::make_unique<State>()) {
    state_->out = std::move(out);
    state_->symbols.reserve(kBlockSymbols);
    state_->pending.reserve(kOutputBytes + 1024);
}

Deflater::~Deflater() = default;

bool Deflater::Write(std::span<const std::uint8_t> bytes, bool last) {
    State& s = *state_;
    if (s.failed) return false;
    if (!s.headerSent) {
        s.pending.push_back(0x78);  // deflate with a 32 KB window
        s.pending.push_back(0xDA);  // the most compressed of its kind; no dictionary
        s.headerSent = true;
    }
    s.adler = Adler32(s.adler, bytes.data(), bytes.size());
    s.Take(bytes);
    if (last) {
        s.End(true);
        for (int shift = 24; shift >= 0; shift -= 8)
            s.pending.push_back(static_cast<std::uint8_t>(s.adler >> shift));
        s.Send(true);
    }
    return !s.failed;
}

std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
    return Adler32(adler, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> DeflatePiece(std::span<const std::uint8_t> before,
                                       std::span<const std::uint8_t> piece, bool last) {
    std::vector<std::uint8_t> out;
    Deflater::State s;
    s.out = [&out](std::span<const std::uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    };
    s.symbols.reserve(kBlockSymbols);
    // The bytes before are the window the piece's first repeats reach back into: they are put
    // into the hash chains as the first repeat is looked for, and are not deflated again.
    if (before.size() > static_cast<std::size_t>(kWindow)) before = before.last(kWindow);
    if (!before.empty()) std::memcpy(s.buffer.get(), before.data(), before.size());
    s.end = s.next = static_cast<std::int64_t>(before.size());
    s.Take(piece);
    s.End(last);
    s.Send(true);
    return out;
}

}  // namespace ripper::raster
