// Inflating the compressed data of save states (Mednafen's gzip, RetroArch's zlib chunks) into
// memory whose size is bounded before anything is allocated, so that a small file that claims
// gigabytes costs no more than the bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "savestate/byte_buffer.h"

namespace ripper::savestate {

enum class Wrapping { Zlib, Gzip };

// What came of inflating a stream: how much of the input it took, or why it failed (a phrase
// that ends no sentence: "the compressed data ends early").
struct InflateResult {
    std::size_t consumed = 0;  // input bytes up to the end of the stream
    std::string failure;       // empty when the stream was inflated whole
    bool tooLarge = false;     // the failure is that the stream gives more than the limit
    bool ok() const { return failure.empty(); }
};

// Inflates one stream from the start of input onto the end of out, which grows as it needs to
// but is refused as soon as it would hold more than `limit` bytes in all; reserve it first when
// the size is known, and nothing is moved. On a failure out keeps what it held before.
InflateResult InflateOnto(std::span<const std::uint8_t> input, Wrapping wrapping, ByteBuffer& out,
                          std::size_t limit);

// The same into bytes of their own, with room for `expected` made at once.
struct Inflated : InflateResult {
    ByteBuffer bytes;
};
Inflated Inflate(std::span<const std::uint8_t> input, Wrapping wrapping, std::size_t limit,
                 std::size_t expected = 0);

}  // namespace ripper::savestate
