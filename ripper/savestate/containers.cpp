#include "savestate/containers.h"

#include <algorithm>
#include <new>

#include "savestate/byte_reader.h"
#include "savestate/inflate.h"

namespace ripper::savestate {

namespace {

constexpr std::string_view kGzipMagic = "\x1F\x8B";
constexpr std::string_view kRzipMagic = "#RZIPv\x01#";
constexpr std::string_view kBlocksMagic = "RASTATE\x01";

constexpr std::uint64_t kMostChunks = 65536;
// Enough of a core's state to tell which core wrote it.
constexpr std::size_t kCoreMagicBytes = 16;

Unwrapped Failed(std::string failure) { return {{}, std::move(failure), {}, false}; }

Unwrapped Gunzip(std::span<const std::uint8_t> bytes, std::size_t limit) {
    // The trailer's size (modulo 4 GiB) is where the room starts; the stream says the rest.
    std::size_t expected = 0;
    if (bytes.size() >= 4)
        for (int i = 0; i < 4; ++i) expected |= std::size_t{bytes[bytes.size() - 4 + i]} << 8 * i;
    Inflated inflated = Inflate(bytes, Wrapping::Gzip, limit, std::min(expected, limit));
    if (inflated.tooLarge) inflated.failure += ", more than any save state holds";
    if (inflated.ok() && inflated.bytes.size() == 0) inflated.failure = "it inflates to nothing";
    Unwrapped out{std::move(inflated.bytes), std::move(inflated.failure), {}, false};
    // Another gzip member or anything else after the stream is not part of the state: a file
    // that was joined to another, or damaged.
    if (out.ok() && inflated.consumed < bytes.size())
        out.notice = "This gzip file holds " + std::to_string(bytes.size() - inflated.consumed) +
                     " bytes after the end of its compressed data, which were not read.";
    return out;
}

// "#RZIPv\x01#", the size of a chunk once inflated (u32 LE), the size of the whole once inflated
// (u64 LE), then the chunks, each a u32 LE length and a zlib stream; every chunk but the last
// inflates to the chunk size. Each is inflated straight into its place in the whole.
Unwrapped Unrzip(std::span<const std::uint8_t> bytes, std::size_t limit) {
    ByteReader reader(bytes, kRzipMagic.size());
    const std::uint32_t chunkSize = reader.U32LE();
    const std::uint64_t total = reader.U64LE();
    if (!reader.ok()) return Failed("its header ends early");
    if (chunkSize == 0) return Failed("its header gives chunks of 0 bytes");
    if (total == 0) return Failed("its header says it inflates to nothing");
    // Each chunk is a stream of its own, with a cost of its own however small: RetroArch's are
    // 128 KB, and chunks of 128 bytes are allowed for (65536 in the largest state).
    if (total / chunkSize >= kMostChunks)
        return Failed("its header gives chunks of " + std::to_string(chunkSize) + " bytes, " +
                      std::to_string((total + chunkSize - 1) / chunkSize) +
                      " of them, more than any save state is cut into");
    if (total > limit)
        return Failed("its header says it inflates to " + std::to_string(total) +
                      " bytes, more than any save state holds");
    Unwrapped out;
    try {
        out.bytes.Reserve(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        return Failed("there is not enough memory to inflate the data");
    }
    for (int chunk = 1; out.bytes.size() < total; ++chunk) {
        const std::string which = "chunk " + std::to_string(chunk);
        const std::uint32_t length = reader.U32LE();
        const auto data = reader.Take(length);
        if (!reader.ok()) {
            // Cut short after a whole chunk or more: what the chunks before hold is read, and
            // the state inside is refused in its turn when what the tool reads is not there.
            if (out.bytes.size() < kCoreMagicBytes)
                return Failed(which + " runs past the end of the file, which ends " +
                              std::to_string(total - out.bytes.size()) + " bytes short");
            out.notice = "This RetroArch save state ends in its " + which + " of " +
                         std::to_string((total + chunkSize - 1) / chunkSize) +
                         ": it was cut short, but what the tool reads of it is whole.";
            out.cut = true;
            return out;
        }
        const std::size_t start = out.bytes.size();
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, total - start));
        const InflateResult inflated = InflateOnto(data, Wrapping::Zlib, out.bytes, start + wanted);
        if (!inflated.ok()) return Failed("in " + which + ", " + inflated.failure);
        if (out.bytes.size() != start + wanted)
            return Failed(which + " inflates to " + std::to_string(out.bytes.size() - start) +
                          " bytes where its header says " + std::to_string(wanted));
    }
    return out;
}

// "RASTATE\x01", then blocks until "END ": a 4-character id, a u32 LE size and the data, padded
// to a multiple of 8 bytes. The core's state is the MEM block, which is kept where it lies.
Unwrapped Unblock(ByteBuffer bytes) {
    ByteReader reader(bytes.bytes(), kBlocksMagic.size());
    while (reader.left() > 0) {
        const auto id = reader.Take(4);
        const std::uint32_t size = reader.U32LE();
        if (!reader.ok()) return Failed("a block header runs past the end of the file");
        std::string name(id.begin(), id.end());
        name.erase(name.find_last_not_of(' ') + 1);
        if (name == "END") break;
        const std::size_t at = reader.at();
        if (name == "MEM") {
            if (size == 0) return Failed("its MEM block is empty");
            // A file cut short in its MEM block is read as far as it goes: the core's state is
            // refused in its turn when what the tool reads of it is not there.
            const std::size_t there = std::min<std::size_t>(size, reader.left());
            // Too little to tell which core's state it is.
            if (there < size && there < kCoreMagicBytes)
                return Failed("its MEM block runs past the end of the file");
            std::string notice;
            if (there < size)
                notice = "This RetroArch save state ends " + std::to_string(size - there) +
                         " bytes before the end of its MEM block: it was cut short, but what the "
                         "tool reads of it is whole.";
            bytes.DropFront(at);
            bytes.Resize(there);
            return {std::move(bytes), {}, std::move(notice), there < size};
        }
        reader.Take(size);
        if (!reader.ok()) return Failed("its " + name + " block runs past the end of the file");
        reader.Skip(std::min<std::size_t>((8 - size % 8) % 8, reader.left()));
    }
    return Failed("it holds no MEM block (the core's state)");
}

}  // namespace

std::optional<Container> ContainerOf(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, kGzipMagic)) return Container::Gzip;
    if (StartsWith(bytes, kRzipMagic)) return Container::Rzip;
    if (StartsWith(bytes, kBlocksMagic)) return Container::RetroArchBlocks;
    return std::nullopt;
}

Unwrapped Unwrap(Container container, ByteBuffer bytes, std::size_t limit) {
    switch (container) {
        case Container::Gzip:
            return Gunzip(bytes.bytes(), limit);
        case Container::Rzip:
            return Unrzip(bytes.bytes(), limit);
        case Container::RetroArchBlocks:
            return Unblock(std::move(bytes));
    }
    return Failed("it is in no known container");
}

}  // namespace ripper::savestate
