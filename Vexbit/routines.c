/* The portable routines of Vexbit: shifts, rotations, case mapping, reversal and search. */
#include "exports.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <string.h>
#endif

/* A 32-bit word that may be read out of any byte storage. */
typedef uint32_t __attribute__((may_alias)) AliasedWord;

static unsigned CountOf(const void* count) { return *(const uint8_t*)count & 31u; }

int32_t Fshl(const int32_t* value, const void* count) {
    return (int32_t)((uint32_t)*value << CountOf(count));
}

int32_t Fshr(const int32_t* value, const void* count) {
    return (int32_t)((uint32_t)*value >> CountOf(count));
}

int32_t Frol(const int32_t* value, const void* count) {
    const uint32_t v = (uint32_t)*value;
    const unsigned n = CountOf(count);
    return (int32_t)(n == 0 ? v : (v << n) | (v >> (32 - n)));
}

int32_t Fror(const int32_t* value, const void* count) {
    const uint32_t v = (uint32_t)*value;
    const unsigned n = CountOf(count);
    return (int32_t)(n == 0 ? v : (v >> n) | (v << (32 - n)));
}

/* The number of bytes before the terminator, found four bytes a step. The words are read at
 * addresses that are multiples of four, so no read crosses into a page (or any allocation
 * granule of four bytes or more) that holds no byte of the string; the lanes of the first word
 * that lie before the string are set to 0xFF, which neither flags nor borrows. Such word reads
 * touch bytes beside the string on purpose, so the address sanitizer is kept out of them. */
__attribute__((no_sanitize("address")))
static uint32_t Length(const char* string) {
    const uintptr_t address = (uintptr_t)string;
    const AliasedWord* word = (const AliasedWord*)(address & ~(uintptr_t)3);
    const unsigned before = (unsigned)(address & 3);
    uint32_t x = *word | ((1u << (8 * before)) - 1u);
    for (;;) {
        const uint32_t f = (x - 0x01010101u) & ~x & 0x80808080u;
        if (f != 0) {
            unsigned lane;
            if (f & 0x8080u)
                lane = (f & 0x80u) ? 0 : 1;
            else
                lane = (f & 0x800000u) ? 2 : 3;
            return (uint32_t)((uintptr_t)word + lane - address);
        }
        x = *++word;
    }
}

/* The platform's own length count, which sizes every result. */
static uint32_t PlatformLength(const char* string) {
#if defined(_WIN32)
    return (uint32_t)lstrlenA(string);
#else
    return (uint32_t)strlen(string);
#endif
}

/* Compared here rather than by memcmp: the Windows library has no C runtime to call. */
static int SameBytes(const char* a, const char* b, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

static AutoString MapCase(const char* const* variable, int upper) {
    const char* source = *variable;
    if (source == NULL) return NULL;
    const uint32_t length = PlatformLength(source);
    AutoString result = AutoStringAllocByteLen(source, length);
    if (result == NULL) return NULL;
    for (uint32_t i = 0; source[i] != 0; ++i) {
        unsigned char c = (unsigned char)source[i];
        if (upper && c >= 0x61 && c <= 0x7A) c &= 0xDF;
        if (!upper && c >= 0x41 && c <= 0x5A) c |= 0x20;
        result[i] = (char)c;
    }
    result[length] = 0;
    return result;
}

AutoString FUCase(const char* const* string) { return MapCase(string, 1); }

AutoString FLCase(const char* const* string) { return MapCase(string, 0); }

AutoString FReverseStr(const char* const* string) {
    const char* source = *string;
    if (source == NULL) return NULL;
    AutoString result = AutoStringAllocByteLen(source, PlatformLength(source));
    if (result == NULL) return NULL;
    const uint32_t m = Length(source);
    for (uint32_t i = 0; i < m; ++i) result[i] = source[m - 1 - i];
    result[m] = 0;
    return result;
}

int32_t FInStr(const int32_t* start, const char* const* text, const char* const* search) {
    const int32_t p1 = *start;
    const char* t = *text;
    const char* s = *search;
    if (p1 == 0 || t == NULL || s == NULL) return -1;
    const int64_t tl = Length(t);
    const int64_t sl = Length(s);
    if (p1 < 1) return 0;
    if (sl == 0) return (tl > 0 && p1 <= tl) ? p1 : 0;
    if (sl >= tl) return 0;
    const int64_t k = tl - sl + 1;
    for (int64_t p = (int64_t)p1 - 1; p < k; ++p) {
        if (SameBytes(t + p, s, sl)) return (int32_t)(p + 1);
    }
    return 0;
}
