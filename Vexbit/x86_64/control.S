# The machine-level routines of Vexbit for x86-64 (System V): Feip, Fcall_eax, Fjmp_eax.
# Their frames are described in exports.h.
        .intel_syntax noprefix
        .text

        .globl  Feip
        .type   Feip, @function
Feip:
        mov     rax, [rsp]
        ret
        .size   Feip, .-Feip

        .globl  Fcall_eax
        .type   Fcall_eax, @function
Fcall_eax:
        push    rbp
        mov     rbp, rsp
        push    rdx
        sub     rsp, 8
        mov     rax, rdi
        call    rax
        mov     rsp, rbp
        pop     rbp
        ret
        .size   Fcall_eax, .-Fcall_eax

        .globl  Fjmp_eax
        .type   Fjmp_eax, @function
Fjmp_eax:
        push    rbp
        mov     rbp, rsp
        push    rdx
        mov     rax, rdi
        jmp     rax
        .size   Fjmp_eax, .-Fjmp_eax

        .section .note.GNU-stack,"",@progbits
