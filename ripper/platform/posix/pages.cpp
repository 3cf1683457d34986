#include "platform/pages.h"

#include <sys/mman.h>

namespace ripper::platform {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

PageBlock MapPages(std::size_t size) {
    // One huge page more than needed, so that the block can start on a huge-page boundary.
    const std::size_t mappingSize = size + kHugePage;
    void* mapping =
        ::mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return {};
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    auto* data = reinterpret_cast<std::uint8_t*>((start + kHugePage - 1) & ~(kHugePage - 1));
    // A hint only: where huge pages are not offered the block is made of ordinary pages.
    ::madvise(data, size, MADV_HUGEPAGE);
    return {mapping, mappingSize, data};
}

void UnmapPages(void* mapping, std::size_t mappingSize) { ::munmap(mapping, mappingSize); }

}  // namespace ripper::platform
