#include "auto_string.h"

#if defined(_WIN32)

#include <windows.h>
/* oleauto.h builds on the types of windows.h. */
#include <oleauto.h>

/* OLEAUT32 leaves the bytes of a string made without a source as they happen to be. */
AutoString AutoStringAllocByteLen(const char* source, uint32_t length) {
    AutoString text = (AutoString)SysAllocStringByteLen(source, length);
    if (text != NULL && source == NULL) {
        for (uint32_t i = 0; i < length; ++i) text[i] = 0;
    }
    return text;
}

/* The library makes strings and hands them over; only the programs that take them release and
 * measure them, so the library itself imports nothing more from OLEAUT32. */
#if !defined(VEXBIT_BUILDING_LIBRARY)
void AutoStringFree(AutoString string) { SysFreeString((BSTR)string); }

uint32_t AutoStringByteLen(AutoString string) { return SysStringByteLen((BSTR)string); }
#endif

#else

#include <stdlib.h>
#include <string.h>

/* The length prefix sits at the start of the allocation, which keeps the text 4-byte aligned
 * like the platform's strings. */
enum { kPrefix = 4, kTerminator = 2 };

AutoString AutoStringAllocByteLen(const char* source, uint32_t length) {
    if ((uint64_t)length + kPrefix + kTerminator > SIZE_MAX) return NULL;
    char* block = malloc((size_t)length + kPrefix + kTerminator);
    if (block == NULL) return NULL;
    memcpy(block, &length, kPrefix);
    char* text = block + kPrefix;
    if (source != NULL)
        memcpy(text, source, length);
    else
        memset(text, 0, length);
    text[length] = 0;
    text[length + 1] = 0;
    return text;
}

void AutoStringFree(AutoString string) {
    if (string != NULL) free(string - kPrefix);
}

uint32_t AutoStringByteLen(AutoString string) {
    uint32_t length = 0;
    if (string != NULL) memcpy(&length, string - kPrefix, kPrefix);
    return length;
}

#endif
