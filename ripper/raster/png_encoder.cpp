#include "raster/png_encoder.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "raster/deflater.h"

namespace ripper::raster {

namespace {

// The deflated bytes of one IDAT chunk.
constexpr std::size_t kIdatBytes = 64 * 1024;

// The rows' bytes deflated as one piece, and the most pieces an encoder has under way at once:
// the memory of the pieces stays within some 2 MB a piece whatever the picture's size.
constexpr std::size_t kPieceBytes = 512 * 1024;
constexpr std::size_t kMostPieces = 8;

// The threads deflating pieces of PNG files in the process, the encoders' own included: a piece is
// given a thread of its own only while they are fewer than the processors, so that files written
// side by side, a thread each, take none, and the last file left takes the processors freed.
std::atomic<unsigned> gBusy{0};

bool TakeSpareProcessor() {
    static const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    unsigned busy = gBusy.load();
    while (busy < processors)
        if (gBusy.compare_exchange_weak(busy, busy + 1)) return true;
    return false;
}

void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t Crc(const std::uint8_t* bytes, std::size_t length) {
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes, length));
}

const char kSignature[] = "\x89PNG\r\n\x1a\n";

// PNG's numbers of the filters a row is stored with.
constexpr std::uint8_t kNone = 0, kSub = 1, kUp = 2;

// out[x] = bytes[x] - from[x]: a row stored as differences (from the byte on its left or above).
void Difference(std::span<const std::uint8_t> bytes, const std::uint8_t* from, std::uint8_t* out) {
    std::size_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= bytes.size(); x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_sub_epi8(a, b));
    }
#endif
    for (; x < bytes.size(); ++x) out[x] = static_cast<std::uint8_t>(bytes[x] - from[x]);
}

// The filter for a row, given the row above (zeros for the first): of None, Sub and Up, the one
// whose stored bytes weigh least, each byte as much as its distance from 0 (a difference of -3 as
// much as 3); None and then Sub where they weigh the same. 16 bytes at a time where the processor
// has SSE2: one byte at a time, the choice cost more than deflating the rows.
std::uint8_t Choose(std::span<const std::uint8_t> row, std::span<const std::uint8_t> above) {
    const auto weight = [](std::uint8_t b) -> unsigned { return b < 128 ? b : 256u - b; };
    std::uint64_t none = 0, sub = 0, up = 0;
    std::size_t x = 0;
    std::uint8_t left = 0;
#if defined(__SSE2__)
    if (row.size() >= 17) {
        const __m128i zero = _mm_setzero_si128();
        // min(b, -b) is b's distance from 0 as a byte; the sums of 16 of them fit in 16 bits.
        const auto weights = [&](__m128i b) {
            return _mm_sad_epu8(_mm_min_epu8(b, _mm_sub_epi8(zero, b)), zero);
        };
        __m128i sumNone = zero, sumSub = zero, sumUp = zero;
        const std::uint8_t first = row[0];
        none += weight(first);
        sub += weight(first);
        up += weight(static_cast<std::uint8_t>(first - above[0]));
        for (x = 1; x + 16 <= row.size(); x += 16) {
            const auto load = [](const std::uint8_t* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            };
            const __m128i here = load(row.data() + x);
            sumNone = _mm_add_epi64(sumNone, weights(here));
            sumSub = _mm_add_epi64(sumSub, weights(_mm_sub_epi8(here, load(row.data() + x - 1))));
            sumUp = _mm_add_epi64(sumUp, weights(_mm_sub_epi8(here, load(above.data() + x))));
        }
        const auto total = [](__m128i v) {
            std::uint64_t halves[2];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), v);
            return halves[0] + halves[1];
        };
        none += total(sumNone);
        sub += total(sumSub);
        up += total(sumUp);
        left = row[x - 1];
    }
#endif
    for (; x < row.size(); ++x) {
        none += weight(row[x]);
        sub += weight(static_cast<std::uint8_t>(row[x] - left));
        up += weight(static_cast<std::uint8_t>(row[x] - above[x]));
        left = row[x];
    }
    if (none <= sub && none <= up) return kNone;
    return sub <= up ? kSub : kUp;
}

}  // namespace

struct PngEncoder::State {
    ByteSink* sink = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rows = 0;  // rows taken so far
    RowFilter filter = RowFilter::None;
    std::vector<std::uint8_t> row;    // the filter's byte, then the row as stored
    std::vector<std::uint8_t> above;  // with Adaptive, the row before as given (zeros at first)
    // One IDAT chunk: length and type, the deflated bytes, room for the check.
    std::vector<std::uint8_t> chunk = std::vector<std::uint8_t>(kIdatBytes + 12);
    std::size_t chunkUsed = 0;  // deflated bytes in it
    std::optional<Error> sinkError;

    // The stored rows are deflated a piece at a time, each piece on a thread of its own while
    // processors are spare, and their bytes joined in order.
    std::uint32_t adler = 1;
    std::vector<std::uint8_t> gathered;  // the piece being gathered
    std::uint64_t left = 0;              // the rows' bytes not yet gathered
    std::vector<std::uint8_t> before;    // the window's bytes before it
    std::deque<std::future<std::vector<std::uint8_t>>> deflating;  // pieces in order
    bool headerSent = false;

    State() { ++gBusy; }  // the encoder's own thread
    ~State() {
        deflating.clear();  // waits for the helpers
        --gBusy;
    }

    // The next stored bytes of the rows; with last, the stream is complete after them.
    bool Deflate(std::span<const std::uint8_t> bytes, bool last) {
        adler = Adler32(adler, bytes);
        while (!bytes.empty()) {
            if (gathered.empty())
                gathered.reserve(
                    static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, left)));
            const std::size_t n = std::min(bytes.size(), kPieceBytes - gathered.size());
            left -= n;
            gathered.insert(gathered.end(), bytes.begin(), bytes.begin() + n);
            bytes = bytes.subspan(n);
            if (gathered.size() == kPieceBytes && !(bytes.empty() && last) && !Piece(false))
                return false;
        }
        if (!last) return true;
        if (!Piece(true)) return false;
        std::uint8_t check[4];
        PutBigEndian(check, adler);
        return Take(check) && Flush();
    }

    // Deflates the gathered piece, on a helper thread while a processor is spare and the piece is
    // not the last, and hands on the bytes of the pieces done, in order.
    bool Piece(bool last) {
        std::vector<std::uint8_t> piece;
        piece.swap(gathered);
        std::vector<std::uint8_t> window = before;
        // The next piece's window: the last 32 KB of this one's window and bytes.
        const std::size_t fromPiece = std::min(piece.size(), kDeflateWindow);
        const std::size_t fromBefore = std::min(before.size(), kDeflateWindow - fromPiece);
        std::vector<std::uint8_t> next(before.end() - fromBefore, before.end());
        next.insert(next.end(), piece.end() - fromPiece, piece.end());
        before.swap(next);

        std::future<std::vector<std::uint8_t>> done;
        if (!last && deflating.size() < kMostPieces && TakeSpareProcessor()) {
            const auto job = std::make_shared<
                const std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>>(
                std::move(window), std::move(piece));
            try {
                // The signals that end the program are held back on the helper, which only
                // deflates: they reach the threads that write files and those that wait.
                const platform::WritingThreads held;
                done = std::async(std::launch::async, [job] {
                    const struct Release {
                        ~Release() { --gBusy; }
                    } release;
                    return DeflatePiece(job->first, job->second, false);
                });
            } catch (const std::system_error&) {  // no thread: this one deflates the piece
                --gBusy;
                window = job->first;
                piece = job->second;
            } catch (...) {
                --gBusy;
                throw;
            }
        }
        if (!done.valid()) {
            std::promise<std::vector<std::uint8_t>> here;
            here.set_value(DeflatePiece(window, piece, last));
            done = here.get_future();
        }
        deflating.push_back(std::move(done));
        // The pieces done are handed on; with the last, all of them; with too many under way, the
        // first is waited for.
        while (!deflating.empty() &&
               (last || deflating.size() > kMostPieces ||
                deflating.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
            const std::vector<std::uint8_t> bytes = deflating.front().get();
            deflating.pop_front();
            if (!headerSent) {
                const std::uint8_t header[2] = {0x78, 0xDA};  // a 32 KB window, the most compressed
                headerSent = true;
                if (!Take(header)) return false;
            }
            if (!Take(bytes)) return false;
        }
        return true;
    }

    // A chunk whose data lies at data + 8 with room for 4 bytes after it.
    Result<void> Emit(const char* type, std::uint8_t* data, std::size_t length) {
        PutBigEndian(data, static_cast<std::uint32_t>(length));
        std::memcpy(data + 4, type, 4);
        PutBigEndian(data + 8 + length, Crc(data + 4, length + 4));
        return sink->Write({data, length + 12});
    }

    // Deflated bytes into IDAT chunks, each sent when full.
    bool Take(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), kIdatBytes - chunkUsed);
            std::memcpy(chunk.data() + 8 + chunkUsed, bytes.data(), n);
            chunkUsed += n;
            bytes = bytes.subspan(n);
            if (chunkUsed == kIdatBytes && !Flush()) return false;
        }
        return true;
    }

    bool Flush() {
        if (chunkUsed == 0) return true;
        if (Result<void> emitted = Emit("IDAT", chunk.data(), chunkUsed); !emitted) {
            sinkError = std::move(emitted).error();
            return false;
        }
        chunkUsed = 0;
        return true;
    }
};

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height, const PngPalette& palette,
                       RowFilter filter, ByteSink& sink)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.sink = &sink;
    s.width = width;
    s.height = height;
    s.filter = filter;
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu ||
        palette.count < 1 || palette.count > 256 || palette.alphaCount > palette.count) {
        failed_ = Error{{},
                        "The PNG encoder failed (a picture of this size or palette cannot be "
                        "written)."};
        return;
    }
    s.row.resize(std::size_t{width} + 1);
    s.left = (std::uint64_t{width} + 1) * height;
    if (filter == RowFilter::Adaptive) s.above.assign(width, 0);

    // Signature, IHDR, PLTE and tRNS in one go.
    std::uint8_t head[8 + 25 + 12 + 3 * 256 + 12 + 256];
    std::memcpy(head, kSignature, 8);
    std::uint8_t* at = head + 8;
    PutBigEndian(at + 8, width);
    PutBigEndian(at + 12, height);
    const std::uint8_t ihdr[] = {8, 3, 0, 0,
                                 0};  // 8 bits, indexed, deflate, adaptive filters, no interlace
    std::memcpy(at + 16, ihdr, sizeof ihdr);
    at += 12 + 13;
    for (int i = 0; i < palette.count; ++i) std::memcpy(at + 8 + 3 * i, palette.rgb[i].data(), 3);
    at += 12 + 3 * palette.count;
    if (palette.alphaCount > 0) {
        std::memcpy(at + 8, palette.alpha.data(), static_cast<std::size_t>(palette.alphaCount));
        at += 12 + palette.alphaCount;
    }
    // The chunks' lengths, types and checks, now that their data is in place.
    std::uint8_t* chunk = head + 8;
    const auto close = [&](const char* type, std::size_t length) {
        PutBigEndian(chunk, static_cast<std::uint32_t>(length));
        std::memcpy(chunk + 4, type, 4);
        PutBigEndian(chunk + 8 + length, Crc(chunk + 4, length + 4));
        chunk += 12 + length;
    };
    close("IHDR", 13);
    close("PLTE", static_cast<std::size_t>(3 * palette.count));
    if (palette.alphaCount > 0) close("tRNS", static_cast<std::size_t>(palette.alphaCount));
    if (Result<void> written = sink.Write({head, static_cast<std::size_t>(at - head)}); !written)
        failed_ = std::move(written).error();
}

PngEncoder::~PngEncoder() = default;

Result<void> PngEncoder::Fail(Error error) {
    failed_ = std::move(error);
    return *failed_;
}

Result<void> PngEncoder::Row(std::span<const std::uint8_t> indices) {
    if (failed_) return *failed_;
    State& s = *state_;
    if (indices.size() != s.width || s.rows == s.height)
        return Fail({{}, "The PNG encoder failed (a row that does not belong to the picture)."});
    std::uint8_t* stored = s.row.data() + 1;
    const std::uint8_t filter = s.filter == RowFilter::Adaptive ? Choose(indices, s.above)
                                : s.filter == RowFilter::Sub    ? kSub
                                                                : kNone;
    s.row[0] = filter;
    if (filter == kSub) {
        stored[0] = indices[0];
        Difference(indices.subspan(1), indices.data(), stored + 1);
    } else if (filter == kUp) {
        Difference(indices, s.above.data(), stored);
    } else {
        std::memcpy(stored, indices.data(), indices.size());
    }
    if (s.filter == RowFilter::Adaptive)
        std::memcpy(s.above.data(), indices.data(), indices.size());
    const bool last = ++s.rows == s.height;
    if (!s.Deflate(s.row, last)) return Fail(*s.sinkError);
    if (last) {
        std::uint8_t end[12];
        if (Result<void> emitted = s.Emit("IEND", end, 0); !emitted)
            return Fail(std::move(emitted).error());
    }
    return {};
}

}  // namespace ripper::raster
