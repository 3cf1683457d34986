// Where the bytes of a file go as they are made: a file being saved, or nowhere at all.
#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"

namespace ripper {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // An error, saying why, when the bytes could not be taken; a sink that has refused bytes
    // may refuse all that follow.
    virtual Result<void> Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace ripper
