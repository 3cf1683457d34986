/* The entry point of the 64-bit Vexbit.dll, which is linked without a C runtime: the library
 * holds no state, so there is nothing to set up or tear down and every reason succeeds. */
#include <windows.h>

BOOL WINAPI VexbitEntry(HINSTANCE module, DWORD reason, LPVOID reserved) {
    (void)module;
    (void)reason;
    (void)reserved;
    return TRUE;
}
