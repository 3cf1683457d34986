#include "raster/pixel_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace ripper::raster {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a store comes from the ordinary heap.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

}  // namespace

PixelBuffer::PixelBuffer(std::size_t size) : size_(size) {
    if (size == 0) return;
    if (size < kMappedFrom) {
        data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (data_ == nullptr) throw std::bad_alloc();
        return;
    }
    // One huge page more than needed, so that the store can start on a huge-page boundary.
    mappingSize_ = size + kHugePage;
    mapping_ = ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
    data_ = reinterpret_cast<std::uint8_t*>((start + kHugePage - 1) & ~(kHugePage - 1));
    // A hint only: where huge pages are not offered the store is made of ordinary pages.
    ::madvise(data_, size, MADV_HUGEPAGE);
}

PixelBuffer::~PixelBuffer() { Release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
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
        ::munmap(mapping_, mappingSize_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapping_ = nullptr;
    mappingSize_ = 0;
}

}  // namespace ripper::raster
