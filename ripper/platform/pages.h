// Large zero-filled blocks of memory taken straight from the system, for the pixel stores of
// big pictures, on huge pages where the system offers them without special rights.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ripper::platform {

struct PageBlock {
    void* mapping = nullptr;  // what UnmapPages takes back; nullptr when nothing could be had
    std::size_t mappingSize = 0;
    std::uint8_t* data = nullptr;  // at least the size asked for, zero-filled, inside mapping
};

PageBlock MapPages(std::size_t size);
void UnmapPages(void* mapping, std::size_t mappingSize);

}  // namespace ripper::platform
