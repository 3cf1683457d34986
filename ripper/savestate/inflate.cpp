#include "savestate/inflate.h"

#include <algorithm>
#include <limits>
#include <new>

#include "savestate/decompressor.h"

namespace ripper::savestate {

namespace {

constexpr std::size_t kFirstBuffer = 256 * 1024;

// "8 MB" for whole megabytes, else the bytes.
std::string Amount(std::size_t bytes) {
    if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

InflateResult InflateOnto(std::span<const std::uint8_t> input, Wrapping wrapping, ByteBuffer& out,
                          std::size_t limit) {
    InflateResult result;
    const std::size_t start = out.size();
    const auto fail = [&](std::string failure) {
        result.failure = std::move(failure);
        out.Resize(start);
        return result;
    };
    Decompressor stream(wrapping);
    if (!stream.ready()) return fail("there is not enough memory to inflate the data");
    const std::uint8_t* in = input.data();
    std::size_t inLeft = input.size();

    // One byte more than the limit tells a stream that fits from one that does not.
    const std::size_t ceiling = limit + 1;
    try {
        std::size_t used = start;
        for (;;) {
            if (used == out.size()) {
                if (out.size() >= ceiling) {
                    result.tooLarge = true;
                    return fail("the data would inflate to more than " + Amount(limit - start));
                }
                // Into the room reserved, or a step past what there is.
                out.Resize(std::min(ceiling, std::max(out.capacity(), used + kFirstBuffer)));
            }
            std::uint8_t* next = out.data() + used;
            std::size_t room = out.size() - used;
            const std::size_t inBefore = inLeft, usedBefore = used;
            const Decompressor::Step step = stream.Run(in, inLeft, next, room);
            used = out.size() - room;
            if (step == Decompressor::Step::Ended) break;
            if (step == Decompressor::Step::Damaged)
                return fail("the compressed data is damaged (" + stream.damage() + ")");
            if (step == Decompressor::Step::NoMemory)
                return fail("there is not enough memory to inflate the data");
            // Without a step forward, it wants what there is not: more room (made above) or
            // more input, which has ended.
            if (inLeft != inBefore || used != usedBefore || room == 0) continue;
            return fail("the compressed data ends early");
        }
        // The room ends a byte past the limit, which a stream may fill to its end.
        if (used > limit) {
            result.tooLarge = true;
            return fail("the data would inflate to more than " + Amount(limit - start));
        }
        out.Resize(used);
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory to inflate the data");
    }
    result.consumed = input.size() - inLeft;
    return result;
}

Inflated Inflate(std::span<const std::uint8_t> input, Wrapping wrapping, std::size_t limit,
                 std::size_t expected) {
    Inflated inflated;
    try {
        inflated.bytes.Reserve(std::min(limit + 1, expected));
    } catch (const std::bad_alloc&) {
        inflated.failure = "there is not enough memory to inflate the data";
        return inflated;
    }
    static_cast<InflateResult&>(inflated) = InflateOnto(input, wrapping, inflated.bytes, limit);
    return inflated;
}

}  // namespace ripper::savestate
