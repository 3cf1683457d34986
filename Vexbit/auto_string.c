#include "auto_string.h"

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
