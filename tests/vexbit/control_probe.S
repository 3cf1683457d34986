# Drivers and targets that watch Vexbit's machine-level routines from outside: the drivers
# call Feip, Fcall_eax and Fjmp_eax with known RDX and RBP, the targets record what they find
# on entry. Everything lands in probe_state (8-byte slots, see the test).
        .intel_syntax noprefix

        .data
        .balign 16
        .globl  probe_state
probe_state:
        .zero   128

        .text

# Slots 3 to 10: RAX, RBP, RSP and the five stack words on entry to a target.
.macro RECORD_ENTRY
        lea     rcx, [rip + probe_state]
        mov     [rcx + 24], rax
        mov     [rcx + 32], rbp
        mov     [rcx + 40], rsp
        mov     r8, [rsp]
        mov     [rcx + 48], r8
        mov     r8, [rsp + 8]
        mov     [rcx + 56], r8
        mov     r8, [rsp + 16]
        mov     [rcx + 64], r8
        mov     r8, [rsp + 24]
        mov     [rcx + 72], r8
        mov     r8, [rsp + 32]
        mov     [rcx + 80], r8
        movabs  rax, 0x1122334455667788
        movabs  rdx, 0x0123456789ABCDEF
.endm

# Slots 0 to 2 and 11 to 13 around the call of routine, with RDX = rsi and RBP = rdx.
.macro DRIVE routine
        push    rbp
        push    rbx
        sub     rsp, 8
        mov     rbx, rdx
        mov     rdx, rsi
        mov     rbp, rbx
        lea     rcx, [rip + probe_state]
        mov     [rcx], rsp
        lea     r8, [rip + 1f]
        mov     [rcx + 8], r8
        xor     esi, esi
        call    \routine@PLT
1:
        lea     rcx, [rip + probe_state]
        mov     [rcx + 16], rsp
        mov     [rcx + 88], rax
        mov     [rcx + 96], rdx
        mov     [rcx + 104], rbp
        add     rsp, 8
        pop     rbx
        pop     rbp
        ret
.endm

        .globl  CallThroughFcall
        .type   CallThroughFcall, @function
CallThroughFcall:
        DRIVE   Fcall_eax
        .size   CallThroughFcall, .-CallThroughFcall

        .globl  JumpThroughFjmp
        .type   JumpThroughFjmp, @function
JumpThroughFjmp:
        DRIVE   Fjmp_eax
        .size   JumpThroughFjmp, .-JumpThroughFjmp

# Called by Fcall_eax; pops one word more than its return address, which Fcall_eax allows.
        .globl  CallTarget
        .type   CallTarget, @function
CallTarget:
        RECORD_ENTRY
        ret     8
        .size   CallTarget, .-CallTarget

# Jumped to by Fjmp_eax; returns to the caller of Fjmp_eax as its frame asks.
        .globl  JumpTarget
        .type   JumpTarget, @function
JumpTarget:
        RECORD_ENTRY
        add     rsp, 8
        mov     rsp, rbp
        pop     rbp
        ret
        .size   JumpTarget, .-JumpTarget

# Returns Feip's result in RAX and the address that follows the call in RDX.
        .globl  FeipProbe
        .type   FeipProbe, @function
FeipProbe:
        sub     rsp, 8
        call    Feip@PLT
2:
        lea     rdx, [rip + 2b]
        add     rsp, 8
        ret
        .size   FeipProbe, .-FeipProbe

        .section .note.GNU-stack,"",@progbits
