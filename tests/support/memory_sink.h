// A sink that keeps the bytes of a file in memory, for tests of what the writers make.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/byte_sink.h"

namespace ripper::testing {

class MemorySink : public ByteSink {
public:
    Result<void> Write(std::span<const std::uint8_t> part) override {
        bytes.insert(bytes.end(), part.begin(), part.end());
        return {};
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace ripper::testing
