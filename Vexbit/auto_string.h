/* Automation strings, as Vexbit hands them out: a byte length, the bytes, and a zero after
 * them, in one allocation. An AutoString points at the first byte; the 32-bit length lies in
 * the four bytes before it, and two zero bytes follow the last byte.
 *
 * On Windows they are the system's own (OLEAUT32): AutoStringAllocByteLen is
 * SysAllocStringByteLen, AutoStringFree is SysFreeString and AutoStringByteLen is
 * SysStringByteLen. Vexbit.dll exports none of the three there; a program that takes its
 * strings links auto_string.c itself. Elsewhere libVexbit exports them. */
#ifndef VEXBIT_AUTO_STRING_H
#define VEXBIT_AUTO_STRING_H

#include <stdint.h>

/* VEXBIT_API marks the library's exports. Vexbit.dll's are listed in its .def file, which
 * gives them their ordinals; its callers import them. */
#if defined(_WIN32)
#if defined(VEXBIT_BUILDING_LIBRARY)
#define VEXBIT_API
#else
#define VEXBIT_API __declspec(dllimport)
#endif
#define VEXBIT_STRING_API
#else
#define VEXBIT_API __attribute__((visibility("default")))
#define VEXBIT_STRING_API VEXBIT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef char* AutoString;

/* A new string of length bytes, copied from source when it is not null (else zero bytes).
 * Null when the memory cannot be had. */
VEXBIT_STRING_API AutoString AutoStringAllocByteLen(const char* source, uint32_t length);

/* Releases a string made by AutoStringAllocByteLen or returned by a Vexbit routine. Null is
 * allowed and does nothing. */
VEXBIT_STRING_API void AutoStringFree(AutoString string);

/* The byte length kept in front of the string; 0 for null. */
VEXBIT_STRING_API uint32_t AutoStringByteLen(AutoString string);

#ifdef __cplusplus
}
#endif

#endif /* VEXBIT_AUTO_STRING_H */
