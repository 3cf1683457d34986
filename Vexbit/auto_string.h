/* Automation strings, as Vexbit hands them out: a byte length, the bytes, and a zero after
 * them, in one allocation. An AutoString points at the first byte; the 32-bit length lies in
 * the four bytes before it, and two zero bytes follow the last byte. */
#ifndef VEXBIT_AUTO_STRING_H
#define VEXBIT_AUTO_STRING_H

#include <stdint.h>

#if defined(_WIN32)
#define VEXBIT_API __declspec(dllexport)
#else
#define VEXBIT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef char* AutoString;

/* A new string of length bytes, copied from source when it is not null (else zero bytes).
 * Null when the memory cannot be had. */
VEXBIT_API AutoString AutoStringAllocByteLen(const char* source, uint32_t length);

/* Releases a string made by AutoStringAllocByteLen or returned by a Vexbit routine. Null is
 * allowed and does nothing. */
VEXBIT_API void AutoStringFree(AutoString string);

/* The byte length kept in front of the string; 0 for null. */
VEXBIT_API uint32_t AutoStringByteLen(AutoString string);

#ifdef __cplusplus
}
#endif

#endif /* VEXBIT_AUTO_STRING_H */
