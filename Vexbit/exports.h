/* Vexbit: eleven stateless routines for 32-bit values and zero-terminated byte strings.
 *
 * Every argument but the target of Fcall_eax and Fjmp_eax is the address of the caller's
 * variable: for a value or a count the variable holds it, for a string the variable holds the
 * address of the string's first byte, or zero when there is no string. No routine writes to
 * the caller's variables.
 *
 * String results are automation strings (see auto_string.h): a new allocation that becomes the
 * caller's, released with AutoStringFree. */
#ifndef VEXBIT_EXPORTS_H
#define VEXBIT_EXPORTS_H

#include <stdint.h>

#include "auto_string.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Shifts and rotations of the 32 raw bits of *value. Only the first byte at count takes part,
 * and only its low five bits: a count of 32 acts as 0, 36 as 4, -1 (0xFF) as 31. So count may
 * be the address of an 8-bit or of a 32-bit variable. */
VEXBIT_API int32_t Fshl(const int32_t* value, const void* count);
VEXBIT_API int32_t Fshr(const int32_t* value, const void* count); /* logical: zeros enter */
VEXBIT_API int32_t Frol(const int32_t* value, const void* count);
VEXBIT_API int32_t Fror(const int32_t* value, const void* count);

/* Copies of the string with the ASCII letters a-z raised (FUCase) or A-Z lowered (FLCase);
 * every other byte, 0x80-0xFF included, is copied as it is. Zero for a zero string address,
 * and then nothing is allocated. */
VEXBIT_API AutoString FUCase(const char* const* string);
VEXBIT_API AutoString FLCase(const char* const* string);

/* A copy of the string with its bytes in reverse order; zero for a zero string address. */
VEXBIT_API AutoString FReverseStr(const char* const* string);

/* The 1-based position of the first occurrence of *search in *text at or after the 1-based
 * position *start, compared byte for byte.
 *   -1  when *start is 0 or either string address is zero;
 *    0  when *start is below 1, when the search string is not shorter than the text (equal
 *       strings are not found), when the start lies past the last place the search string
 *       fits, or when there is no match.
 * An empty search string within a non-empty text is found at the start position itself:
 * the result is *start when *start is at most the text's length, else 0. */
VEXBIT_API int32_t FInStr(const int32_t* start, const char* const* text,
                          const char* const* search);

/* The machine-level routines, here in their x86-64 forms: the 64-bit registers stand where the
 * 32-bit library has EAX, EDX and EBP.
 *
 * Feip returns the word on top of the stack on entry: the address of the caller's instruction
 * that follows the call. */
VEXBIT_API void* Feip(void);

/* RAX and RDX as the target of Fcall_eax left them. */
typedef struct VexRegisterPair {
    intptr_t rax;
    intptr_t rdx;
} VexRegisterPair;

#if !defined(_WIN32)

/* The System V forms: the arguments arrive in RDI and RSI, RDX is the caller's.
 *
 * Fcall_eax: push RBP; RBP = RSP; push RDX; subtract 8 from RSP (keeps the 16-byte stack
 * alignment the calling convention asks of a call); RAX = target; call RAX.
 * On entry to the target: RAX = target, RBP = this frame, and the stack holds from the top the
 * return address into Fcall_eax, 8 bytes of alignment padding, the caller's RDX, the caller's
 * RBP and the return address into the caller; unused is not read. The target gets no arguments,
 * must keep RBP, and may leave RSP where it likes: Fcall_eax then restores RSP from RBP, pops
 * RBP and returns. RAX and RDX come back as the target left them (the pushed RDX is dropped);
 * every other register is as the target left it. */
VEXBIT_API VexRegisterPair Fcall_eax(const void* target, intptr_t unused);

/* Fjmp_eax: push RBP; RBP = RSP; push RDX; RAX = target; jump to RAX (no return address is
 * pushed, and Fjmp_eax never regains control). On arrival: RAX = target, RBP = the frame, and
 * the stack holds from the top the caller's RDX, the caller's RBP and the return address into
 * the caller, so RSP has the alignment of a function entry. Code at the target returns to the
 * caller of Fjmp_eax by dropping the saved RDX, restoring RSP from RBP, popping RBP and
 * returning. */
VEXBIT_API void Fjmp_eax(const void* target, intptr_t unused);

#else

/* The Windows x64 forms: target arrives in RCX and unused in RDX, so the RDX that is pushed is
 * the unused argument. A call there gives the routine it calls 32 bytes of shadow space above
 * the return address and RSP a multiple of 16 at the call.
 *
 * Fcall_eax: push RBP; push RDX; subtract 40 from RSP (8 bytes of padding for the alignment
 * and the 32 bytes of shadow space); RBP = RSP + 48, the address of the saved RBP; RAX = target;
 * call RAX. On entry to the target: RAX = target, RBP = this frame, and the stack holds from
 * the top the return address into Fcall_eax, the 32 bytes of shadow space, 8 bytes of padding,
 * unused (RDX), the caller's RBP and the return address into the caller. The target gets no
 * arguments, must keep RBP, and may leave RSP where it likes: Fcall_eax then restores RSP from
 * RBP, pops RBP and returns. RAX and RDX come back as the target left them (the pushed RDX is
 * dropped), though a C caller sees RAX only: the convention returns nothing in RDX. Every
 * other register is as the target left it, so a target called from C keeps the registers the
 * convention has a callee keep (RBX, RSI, RDI, R12 to R15, XMM6 to XMM15). Fcall_eax carries
 * unwind data for its frame, so exceptions pass through it. */
VEXBIT_API intptr_t Fcall_eax(const void* target, intptr_t unused);

/* Fjmp_eax: push RBP; RBP = RSP; push RDX; RAX = target; jump to RAX (no return address is
 * pushed, and Fjmp_eax never regains control). On arrival: RAX = target, RBP = the frame, and
 * the stack holds from the top unused (RDX), the caller's RBP, the return address into the
 * caller and the caller's 32 bytes of shadow space, so RSP has the alignment of a function
 * entry. Code at the target returns to the caller of Fjmp_eax by dropping the saved RDX,
 * restoring RSP from RBP, popping RBP and returning. */
VEXBIT_API void Fjmp_eax(const void* target, intptr_t unused);

#endif

#ifdef __cplusplus
}
#endif

#endif /* VEXBIT_EXPORTS_H */
