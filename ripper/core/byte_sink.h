// Where the bytes of a file go as they are made: a file being saved, or nowhere at all.
#pragma once

#include <cstdint>
#include <span>

namespace ripper {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be taken; the sink says why in its own way.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace ripper
