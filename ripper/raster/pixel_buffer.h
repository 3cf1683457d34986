// The byte store of a picture, zero-filled when made. Large stores are mapped straight from the
// system and asked for huge pages where it offers them: a 12 MB tile sheet on 4 KB pages costs
// some three thousand page faults, which took longer than drawing and writing the sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ripper::raster {

class PixelBuffer {
public:
    PixelBuffer() = default;
    // size zero bytes; throws std::bad_alloc when the memory cannot be had.
    explicit PixelBuffer(std::size_t size);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    operator std::span<std::uint8_t>() { return {data_, size_}; }
    operator std::span<const std::uint8_t>() const { return {data_, size_}; }

private:
    void Release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;  // the whole mapping of a large store, nullptr for a small one
    std::size_t mappingSize_ = 0;
};

}  // namespace ripper::raster
