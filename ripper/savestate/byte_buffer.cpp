#include "savestate/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ripper::savestate {

namespace {

// Whole huge pages: where only part of one is asked for, the system gives ordinary pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t WholeHugePages(std::size_t n) { return (n + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

ByteBuffer::ByteBuffer(std::vector<std::uint8_t> bytes)
    : vector_(std::move(bytes)), size_(vector_.size()) {}

ByteBuffer::~ByteBuffer() { Release(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : vector_(std::move(other.vector_)),
      block_(std::exchange(other.block_, {})),
      blockSize_(std::exchange(other.blockSize_, 0)),
      offset_(std::exchange(other.offset_, 0)),
      size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        vector_ = std::move(other.vector_);
        block_ = std::exchange(other.block_, {});
        blockSize_ = std::exchange(other.blockSize_, 0);
        offset_ = std::exchange(other.offset_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void ByteBuffer::Release() {
    if (block_.mapping != nullptr) platform::UnmapPages(block_.mapping, block_.mappingSize);
    block_ = {};
    blockSize_ = 0;
}

void ByteBuffer::Reserve(std::size_t n) {
    if (n <= capacity()) return;
    const std::size_t size = WholeHugePages(n);
    const platform::PageBlock block = platform::MapPages(size);
    if (block.mapping == nullptr) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(block.data, data(), size_);
    Release();
    vector_ = {};
    block_ = block;
    blockSize_ = size;
    offset_ = 0;
}

void ByteBuffer::Resize(std::size_t n) {
    if (n > capacity()) Reserve(std::max(n, 2 * capacity()));
    size_ = n;
}

void ByteBuffer::DropFront(std::size_t n) {
    n = std::min(n, size_);
    offset_ += n;
    size_ -= n;
}

std::vector<std::uint8_t> ByteBuffer::ToVector() && {
    if (block_.data == nullptr && offset_ == 0) {
        vector_.resize(size_);
        size_ = 0;
        return std::move(vector_);
    }
    return {data(), data() + size_};
}

}  // namespace ripper::savestate
