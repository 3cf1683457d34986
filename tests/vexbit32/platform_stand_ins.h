// The two platform routines Vexbit calls, supplied by the 32-bit test program: lstrlenA and
// SysAllocStringByteLen, with the Windows convention (the routine pops its arguments). They
// count their calls and change ECX and EDX before returning, as the platform's may, so that a
// routine relying on those registers across the calls fails its tests.
#pragma once

#include <cstdint>
#include <string>

#include "exports32.h"

extern "C" {
VEXBIT32_CALL std::int32_t lstrlenA(const char* string);
VEXBIT32_CALL char* SysAllocStringByteLen(const char* source, std::uint32_t length);
}

namespace ripper::vexbit32 {

struct PlatformCounts {
    int lengthCalls = 0;
    int allocations = 0;
    bool failAllocations = false;  // SysAllocStringByteLen then returns 0
};

PlatformCounts& Platform();

// The byte length kept in front of an automation string, and its bytes.
std::uint32_t AutoStringLength(const char* string);
std::string AutoStringBytes(const char* string);

// Releases an automation string made by SysAllocStringByteLen; null does nothing.
void FreeAutoString(char* string);

}  // namespace ripper::vexbit32
