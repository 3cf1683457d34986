#include "raster/png_encoder.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>

namespace ripper::raster {

namespace {

// Rows are handed to the deflater this many bytes at a time (or one row, when a row is longer):
// igzip is fastest on inputs of tens of kilobytes.
constexpr std::size_t kInputBytes = 64 * 1024;
// The deflated bytes of one IDAT chunk.
constexpr std::size_t kIdatBytes = 64 * 1024;

void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// The memory igzip's levels work in, as it recommends for inputs of this size.
std::size_t LevelBufferBytes(int level) {
    switch (level) {
        case 0:
            return ISAL_DEF_LVL0_DEFAULT;
        case 1:
            return ISAL_DEF_LVL1_SMALL;
        case 2:
            return ISAL_DEF_LVL2_SMALL;
        default:
            return ISAL_DEF_LVL3_SMALL;
    }
}

const char kSignature[] = "\x89PNG\r\n\x1a\n";

}  // namespace

struct PngEncoder::State {
    ByteSink* sink = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rows = 0;  // rows taken so far
    // Every buffer below is written before it is read: none is cleared when made.
    std::unique_ptr<isal_zstream> stream;
    std::unique_ptr<std::uint8_t[]> level;
    std::unique_ptr<std::uint8_t[]> input;  // rows, each after its filter byte (0: none)
    std::size_t inputBytes = 0;
    std::size_t inputUsed = 0;
    // One IDAT chunk: length and type, the deflated bytes, room for the check.
    std::unique_ptr<std::uint8_t[]> chunk;
    std::size_t chunkUsed = 0;  // deflated bytes in it

    // A chunk whose data lies at data + 8 with room for 4 bytes after it.
    Result<void> Emit(const char* type, std::uint8_t* data, std::size_t length) {
        PutBigEndian(data, static_cast<std::uint32_t>(length));
        std::memcpy(data + 4, type, 4);
        PutBigEndian(data + 8 + length, crc32_gzip_refl(0, data + 4, length + 4));
        return sink->Write({data, length + 12});
    }
};

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height, const PngPalette& palette,
                       int level, ByteSink& sink)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.sink = &sink;
    s.width = width;
    s.height = height;
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu ||
        palette.count < 1 || palette.count > 256 || palette.alphaCount > palette.count) {
        failed_ = Error{{},
                        "The PNG encoder failed (a picture of this size or palette cannot be "
                        "written)."};
        return;
    }
    level = std::clamp(level, 0, 3);
    s.stream = std::make_unique_for_overwrite<isal_zstream>();
    isal_deflate_init(s.stream.get());
    s.stream->level = static_cast<std::uint32_t>(level);
    s.stream->level_buf_size = static_cast<std::uint32_t>(LevelBufferBytes(level));
    if (s.stream->level_buf_size > 0) {
        s.level = std::make_unique_for_overwrite<std::uint8_t[]>(s.stream->level_buf_size);
        s.stream->level_buf = s.level.get();
    }
    s.stream->gzip_flag = IGZIP_ZLIB;
    s.stream->flush = NO_FLUSH;
    s.inputBytes = std::max<std::size_t>(kInputBytes, std::size_t{width} + 1);
    s.input = std::make_unique_for_overwrite<std::uint8_t[]>(s.inputBytes);
    s.chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kIdatBytes + 12);

    // Signature, IHDR, PLTE and tRNS in one go: the same chunks in the same order as before.
    std::uint8_t head[8 + 25 + 12 + 3 * 256 + 12 + 256];
    std::memcpy(head, kSignature, 8);
    std::uint8_t* at = head + 8;
    PutBigEndian(at + 8, width);
    PutBigEndian(at + 12, height);
    const std::uint8_t ihdr[] = {8, 3, 0, 0,
                                 0};  // 8 bits, indexed, deflate, no filter, no interlace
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
        PutBigEndian(chunk + 8 + length, crc32_gzip_refl(0, chunk + 4, length + 4));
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
    s.input[s.inputUsed] = 0;
    std::memcpy(s.input.get() + s.inputUsed + 1, indices.data(), indices.size());
    s.inputUsed += indices.size() + 1;
    const bool last = ++s.rows == s.height;
    if (!last && s.inputBytes - s.inputUsed >= indices.size() + 1) return {};

    isal_zstream& stream = *s.stream;
    stream.next_in = s.input.get();
    stream.avail_in = static_cast<std::uint32_t>(s.inputUsed);
    stream.end_of_stream = last ? 1 : 0;
    do {
        stream.next_out = s.chunk.get() + 8 + s.chunkUsed;
        stream.avail_out = static_cast<std::uint32_t>(kIdatBytes - s.chunkUsed);
        if (const int result = isal_deflate(&stream); result != COMP_OK)
            return Fail(
                {{}, "The PNG encoder failed (igzip error " + std::to_string(result) + ")."});
        s.chunkUsed = kIdatBytes - stream.avail_out;
        const bool done = last && stream.avail_in == 0 && stream.internal_state.state == ZSTATE_END;
        if (s.chunkUsed == kIdatBytes || (done && s.chunkUsed > 0)) {
            if (Result<void> emitted = s.Emit("IDAT", s.chunk.get(), s.chunkUsed); !emitted)
                return Fail(std::move(emitted).error());
            s.chunkUsed = 0;
        }
        if (done) break;
    } while (stream.avail_in > 0 || last);
    s.inputUsed = 0;
    if (last) {
        std::uint8_t end[12];
        if (Result<void> emitted = s.Emit("IEND", end, 0); !emitted)
            return Fail(std::move(emitted).error());
    }
    return {};
}

}  // namespace ripper::raster
