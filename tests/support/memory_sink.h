// Sinks for tests of what the writers make: one that keeps the bytes of a file in memory, and one
// that refuses them from some point on, as a full disk does.
#pragma once

#include <cstddef>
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

// Takes the first `limit` bytes, then refuses every write: the one that would pass the limit and
// all after it, which it counts (a writer should stop at the first refusal).
class RefusingSink : public ByteSink {
public:
    explicit RefusingSink(std::size_t limit) : limit_(limit) {}
    Result<void> Write(std::span<const std::uint8_t> part) override {
        if (refused || taken + part.size() > limit_) {
            callsAfterRefusal += refused;
            refused = true;
            return Error{{}, "The file could not be written."};
        }
        taken += part.size();
        return {};
    }
    std::size_t taken = 0;
    bool refused = false;
    int callsAfterRefusal = 0;

private:
    std::size_t limit_;
};

}  // namespace ripper::testing
