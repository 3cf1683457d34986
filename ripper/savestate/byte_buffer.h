// Bytes that may be many: what a compressed save state inflates to. Past a vector's worth they
// live in pages of their own, on huge pages where the system offers them, so that a megabyte
// costs the system one or two page faults rather than hundreds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pages.h"

namespace ripper::savestate {

class ByteBuffer {
public:
    ByteBuffer() = default;
    // Holds the bytes as they are, without a copy.
    explicit ByteBuffer(std::vector<std::uint8_t> bytes);
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::uint8_t* data() { return start() + offset_; }
    const std::uint8_t* data() const { return const_cast<ByteBuffer*>(this)->data(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return room() - offset_; }
    std::span<const std::uint8_t> bytes() const { return {data(), size_}; }

    // Room for n bytes in all, what is held kept; std::bad_alloc when it cannot be had.
    void Reserve(std::size_t n);
    // Holds n bytes; those past the old size are whatever the memory held (they are written
    // next), and room is made as Reserve makes it.
    void Resize(std::size_t n);
    // The first n bytes (no more than there are) are no longer held; nothing moves.
    void DropFront(std::size_t n);
    // The bytes as a vector: the one they came in, or a copy.
    std::vector<std::uint8_t> ToVector() &&;

private:
    std::uint8_t* start() { return block_.data ? block_.data : vector_.data(); }
    std::size_t room() const { return block_.data ? blockSize_ : vector_.size(); }
    void Release();

    std::vector<std::uint8_t> vector_;  // the bytes given, until more room is needed
    platform::PageBlock block_;
    std::size_t blockSize_ = 0;
    std::size_t offset_ = 0;  // bytes dropped from the front
    std::size_t size_ = 0;
};

}  // namespace ripper::savestate
