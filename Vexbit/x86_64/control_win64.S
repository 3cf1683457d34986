# The machine-level routines of Vexbit for x86-64 Windows (the Windows x64 calling convention):
# Feip, Fcall_eax, Fjmp_eax. Their frames are described in exports.h.
        .intel_syntax noprefix
        .text

        .globl  Feip
        .def    Feip; .scl 2; .type 32; .endef
        .p2align 4
Feip:
        mov     rax, [rsp]
        ret

# Unwind data describes the frame through RBP, so an exception raised in the target, which
# may move RSP as it likes, unwinds through Fcall_eax to its caller.
        .globl  Fcall_eax
        .def    Fcall_eax; .scl 2; .type 32; .endef
        .p2align 4
        .seh_proc Fcall_eax
Fcall_eax:
        push    rbp
        .seh_pushreg rbp
        push    rdx
        .seh_stackalloc 8
        sub     rsp, 40
        .seh_stackalloc 40
        lea     rbp, [rsp + 48]
        .seh_setframe rbp, 48
        .seh_endprologue
        mov     rax, rcx
        call    rax
        lea     rsp, [rbp]
        pop     rbp
        ret
        .seh_endproc

        .globl  Fjmp_eax
        .def    Fjmp_eax; .scl 2; .type 32; .endef
        .p2align 4
Fjmp_eax:
        push    rbp
        mov     rbp, rsp
        push    rdx
        mov     rax, rcx
        jmp     rax
