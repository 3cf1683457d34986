#include "platform_stand_ins.h"

#include <cstdlib>
#include <cstring>

namespace ripper::vexbit32 {

PlatformCounts& Platform() {
    static PlatformCounts counts;
    return counts;
}

std::uint32_t AutoStringLength(const char* string) {
    std::uint32_t length = 0;
    if (string != nullptr) std::memcpy(&length, string - 4, 4);
    return length;
}

std::string AutoStringBytes(const char* string) {
    return string == nullptr ? std::string() : std::string(string, AutoStringLength(string));
}

void FreeAutoString(char* string) {
    if (string != nullptr) std::free(string - 4);
}

}  // namespace ripper::vexbit32

using ripper::vexbit32::Platform;

// The routines are entered from assembly that keeps only 4-byte stack alignment.
#define PLATFORM_ENTRY __attribute__((force_align_arg_pointer, visibility("default")))

// ECX and EDX are the caller's to save; these routines spoil them on purpose.
#define SPOIL_ECX_EDX() \
    asm volatile("movl $0xDEAD0C0C, %%ecx\n\tmovl $0xDEAD0D0D, %%edx" ::: "ecx", "edx")

extern "C" {

PLATFORM_ENTRY VEXBIT32_CALL std::int32_t lstrlenA(const char* string) {
    ++Platform().lengthCalls;
    std::int32_t length = 0;
    if (string != nullptr)
        while (string[length] != 0) ++length;
    SPOIL_ECX_EDX();
    return length;
}

// Like the platform's: a 4-byte length, the bytes (copied when source is not null), and two
// zero bytes after them.
PLATFORM_ENTRY VEXBIT32_CALL char* SysAllocStringByteLen(const char* source, std::uint32_t length) {
    char* text = nullptr;
    if (!Platform().failAllocations) {
        auto* block = static_cast<char*>(std::malloc(std::size_t{length} + 6));
        if (block != nullptr) {
            ++Platform().allocations;
            std::memcpy(block, &length, 4);
            text = block + 4;
            if (source != nullptr)
                std::memcpy(text, source, length);
            else
                std::memset(text, 0, length);
            text[length] = 0;
            text[length + 1] = 0;
        }
    }
    SPOIL_ECX_EDX();
    return text;
}
}
