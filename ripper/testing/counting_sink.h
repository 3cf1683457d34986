// A sink that counts the bytes it is given and keeps none: for writers whose output is too large
// to keep, or not worth keeping, where only its length is checked.
#pragma once

#include <cstdint>
#include <span>

#include "core/byte_sink.h"

namespace ripper::testing {

class CountingSink : public ByteSink {
public:
    Result<void> Write(std::span<const std::uint8_t> bytes) override {
        count += bytes.size();
        return {};
    }
    std::uint64_t count = 0;
};

}  // namespace ripper::testing
