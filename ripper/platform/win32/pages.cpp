#include "platform/pages.h"

#include <windows.h>

namespace ripper::platform {

// Ordinary pages: large pages on Windows need the "lock pages in memory" right, which a
// desktop program does not have.
PageBlock MapPages(std::size_t size) {
    void* mapping = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (mapping == nullptr) return {};
    return {mapping, size, static_cast<std::uint8_t*>(mapping)};
}

void UnmapPages(void* mapping, std::size_t /*mappingSize*/) {
    ::VirtualFree(mapping, 0, MEM_RELEASE);
}

}  // namespace ripper::platform
