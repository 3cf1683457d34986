# Drivers and targets that watch Vexbit's machine-level routines from outside, for the Windows
# x64 calling convention: the drivers call Feip, Fcall_eax and Fjmp_eax in the DLL with known
# RDX and RBP, the targets record what they find on entry. Everything lands in probe_state
# (8-byte slots, see the test).
        .intel_syntax noprefix

        .data
        .balign 16
        .globl  probe_state
probe_state:
        .zero   160

        .text

# Slots 3 to 14: RAX, RBP, RSP and the nine stack words on entry to a target.
.macro RECORD_ENTRY
        lea     rcx, [rip + probe_state]
        mov     [rcx + 24], rax
        mov     [rcx + 32], rbp
        mov     [rcx + 40], rsp
        .irp    k, 0, 1, 2, 3, 4, 5, 6, 7, 8
        mov     r8, [rsp + 8 * \k]
        mov     [rcx + 48 + 8 * \k], r8
        .endr
        movabs  rax, 0x1122334455667788
        movabs  rdx, 0x0123456789ABCDEF
.endm

# Slots 0 to 2 and 15 to 17 around the call of routine(target in RCX, RDX as given), with
# RBP = r8; 32 bytes of shadow space and a 16-byte aligned RSP at the call.
.macro DRIVE routine
        push    rbp
        sub     rsp, 32
        mov     rbp, r8
        lea     r10, [rip + probe_state]
        mov     [r10], rsp
        lea     r11, [rip + 1f]
        mov     [r10 + 8], r11
        call    [rip + __imp_\routine]
1:
        lea     r10, [rip + probe_state]
        mov     [r10 + 16], rsp
        mov     [r10 + 120], rax
        mov     [r10 + 128], rdx
        mov     [r10 + 136], rbp
        add     rsp, 32
        pop     rbp
        ret
.endm

        .globl  CallThroughFcall
CallThroughFcall:
        DRIVE   Fcall_eax

        .globl  JumpThroughFjmp
JumpThroughFjmp:
        DRIVE   Fjmp_eax

# Called by Fcall_eax; pops one word more than its return address, which Fcall_eax allows.
        .globl  CallTarget
CallTarget:
        RECORD_ENTRY
        ret     8

# Jumped to by Fjmp_eax; returns to the caller of Fjmp_eax as its frame asks.
        .globl  JumpTarget
JumpTarget:
        RECORD_ENTRY
        add     rsp, 8
        mov     rsp, rbp
        pop     rbp
        ret

# Stores Feip's result and the address that follows the call in *out (RCX).
        .globl  FeipProbe
FeipProbe:
        push    rcx
        sub     rsp, 32
        call    [rip + __imp_Feip]
2:
        lea     rdx, [rip + 2b]
        add     rsp, 32
        pop     rcx
        mov     [rcx], rax
        mov     [rcx + 8], rdx
        ret
