/*
 * Makes, moves and frees a zero-filled byte store. Stores under 1 MB come from calloc; larger ones
 * come from platform::MapPages, and mapping_ records which, so that Release knows whether to unmap
 * or free. A move hands over all four fields and leaves the source empty.
 */
#include "raster/pixel_buffer.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "platform/pages.h"

namespace ripper::raster {

namespace {

// Below this a store comes from the ordinary heap.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

}  // namespace

PixelBuffer::PixelBuffer(std::size_t size) : size_(size) {
    // A zero size allocates nothing and leaves data_ null.
    if (size == 0) return;
    if (size < kMappedFrom) {
        data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (data_ == nullptr) throw std::bad_alloc();
        return;
    }
    const platform::PageBlock block = platform::MapPages(size);
    if (block.mapping == nullptr) throw std::bad_alloc();
    // data_ may lie at a different address from the mapping, so the mapping and its size are kept
    // for UnmapPages.
    mapping_ = block.mapping;
    mappingSize_ = block.mappingSize;
    data_ = block.data;
}

PixelBuffer::~PixelBuffer() { Release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        // The self-check keeps the store from being freed just before it would be taken over.
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingSize_ = std::exchange(other.mappingSize_, 0);
    }
    return *this;
}

void PixelBuffer::Release() {
    if (mapping_ != nullptr)
        platform::UnmapPages(mapping_, mappingSize_);
    else
        std::free(data_);
    // Resetting the fields leaves the object empty, so a later destructor frees nothing twice.
    data_ = nullptr;
    size_ = 0;
    mapping_ = nullptr;
    mappingSize_ = 0;
}

}  // namespace ripper::raster
