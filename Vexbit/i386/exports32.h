/* Vexbit for 32-bit x86 (Vexbit.dll, libVexbit32.so): the eleven exports and their register
 * contract, for callers that bind them by name.
 *
 * Convention: arguments are 32-bit words pushed right to left, the routine removes them on
 * return (the stdcall convention, with undecorated names), the result is in EAX. Apart from
 * EAX, every export but Fcall_eax and Fjmp_eax returns with EBX, ECX, EDX, ESI, EDI and EBP as
 * it found them, ECX and EDX included. No export needs more than 4-byte stack alignment.
 *
 *   ordinal  export       arguments (first pushed last)            bytes popped  result
 *    1       FInStr       &start, &text, &search                   12            position
 *    2       FLCase       &string                                  4             new string
 *    3       FReverseStr  &string                                  4             new string
 *    4       FUCase       &string                                  4             new string
 *    5       Fcall_eax    target, unused word                      8             EAX, EDX
 *    6       Feip         none                                     0             return address
 *    7       Fjmp_eax     target, unused word                      (the target returns)
 *    8       Frol         &value, &count                           8             value
 *    9       Fror         &value, &count                           8             value
 *   10       Fshl         &value, &count                           8             value
 *   11       Fshr         &value, &count                           8             value
 *
 * Each &x is the address of the caller's variable: a value or a count holds the 32-bit number,
 * a string variable holds the address of a zero-terminated byte string, or zero. No export
 * writes to the caller's variables. The shifts, rotations and FInStr behave as exports.h tells
 * for the x86-64 library.
 *
 * The string results are automation strings made by OLEAUT32 SysAllocStringByteLen (ordinal
 * 150): the pointer addresses the first byte, the byte length is the string's lstrlenA count,
 * a zero byte follows. They become the caller's, who releases them with SysFreeString. For a
 * zero string address the routines return 0 and allocate nothing; when the allocation fails
 * they return 0 too.
 *
 * Fcall_eax: push EBP; EBP = ESP; push EDX; EAX = target; call EAX. On entry to the target:
 * EAX = the target, EBP = the frame, and the stack holds from the top the return address into
 * Fcall_eax, the caller's EDX, the caller's EBP, the return address into the caller, the target
 * and the unused word. The target gets no arguments, must keep EBP and may pop any number of
 * bytes: Fcall_eax restores ESP from EBP, pops EBP and returns popping 8 bytes. EAX and EDX come
 * back as the target left them (the pushed EDX is dropped), and so do ECX, EBX, ESI and EDI.
 *
 * Fjmp_eax: push EBP; EBP = ESP; push EDX; EAX = target; jump to EAX, pushing no return
 * address, and never regains control. On arrival: EAX = the target, EBP = the frame, and the
 * stack holds from the top the caller's EDX, the caller's EBP, the return address into the
 * caller, the target and the unused word. Code at the target returns to the caller of
 * Fjmp_eax by dropping the saved EDX, restoring ESP from EBP, popping EBP and returning popping
 * 8 bytes, which leaves the caller's stack as a two-argument export would.
 *
 * The entry point takes (module, reason, reserved), pops 12 bytes and returns 1 for every
 * reason. The library holds no state: every export may be called from any thread at once. */
#ifndef VEXBIT_EXPORTS32_H
#define VEXBIT_EXPORTS32_H

#include <stdint.h>

#if defined(_MSC_VER) || defined(_WIN32)
#define VEXBIT32_CALL __stdcall
#else
#define VEXBIT32_CALL __attribute__((stdcall))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t(VEXBIT32_CALL* VexbitShiftProc)(const int32_t* value, const void* count);
typedef char*(VEXBIT32_CALL* VexbitStringProc)(const char* const* string);
typedef int32_t(VEXBIT32_CALL* VexbitInStrProc)(const int32_t* start, const char* const* text,
                                                const char* const* search);
typedef void*(VEXBIT32_CALL* VexbitEipProc)(void);
/* EAX in the low half of the result, EDX in the high half. */
typedef uint64_t(VEXBIT32_CALL* VexbitCallProc)(const void* target, uint32_t unused);
typedef int32_t(VEXBIT32_CALL* VexbitEntryProc)(void* module, uint32_t reason, void* reserved);

#ifdef __cplusplus
}
#endif

#endif /* VEXBIT_EXPORTS32_H */
