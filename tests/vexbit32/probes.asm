; The assembly probes of the 32-bit test program; the layouts are declared in probes.h. The
; program is not position-independent, so the records are reached at their absolute addresses.
        bits    32

        extern  probe_call
        extern  target_entry
        extern  target_leaves

%define ROUTINE         probe_call + 0
%define ARGUMENT_COUNT  probe_call + 4
%define ARGUMENTS       probe_call + 8
%define IN(r)           probe_call + 24 + 4 * (r)
%define OUT(r)          probe_call + 52 + 4 * (r)
%define ESP_BEFORE      probe_call + 80
%define ESP_AFTER       probe_call + 84
%define LEAVES(r)       target_leaves + 4 * (r)
%define ENTRY(r)        target_entry + 4 * (r)
%define ENTRY_ESP       target_entry + 28
%define ENTRY_STACK     target_entry + 32

; Register numbers as in probes.h.
%define EBX_ 0
%define ECX_ 1
%define EDX_ 2
%define ESI_ 3
%define EDI_ 4
%define EBP_ 5
%define EAX_ 6

        section .note.GNU-stack noalloc noexec nowrite progbits
        section .text

        global  ProbeRun:function
        global  ProbeReturn
ProbeRun:
        push    ebx
        push    esi
        push    edi
        push    ebp
        mov     [ESP_BEFORE], esp
        mov     ecx, [ARGUMENT_COUNT]
.push:
        jecxz   .pushed
        push    dword [ARGUMENTS + 4 * ecx - 4]
        dec     ecx
        jmp     .push
.pushed:
        mov     ebx, [IN(EBX_)]
        mov     ecx, [IN(ECX_)]
        mov     edx, [IN(EDX_)]
        mov     esi, [IN(ESI_)]
        mov     edi, [IN(EDI_)]
        mov     ebp, [IN(EBP_)]
        mov     eax, [IN(EAX_)]
        call    [ROUTINE]
ProbeReturn:
        mov     [OUT(EBX_)], ebx
        mov     [OUT(ECX_)], ecx
        mov     [OUT(EDX_)], edx
        mov     [OUT(ESI_)], esi
        mov     [OUT(EDI_)], edi
        mov     [OUT(EBP_)], ebp
        mov     [OUT(EAX_)], eax
        mov     [ESP_AFTER], esp
        mov     esp, [ESP_BEFORE]
        pop     ebp
        pop     edi
        pop     esi
        pop     ebx
        ret

%macro RECORD_ENTRY 0
        mov     [ENTRY(EBX_)], ebx
        mov     [ENTRY(ECX_)], ecx
        mov     [ENTRY(EDX_)], edx
        mov     [ENTRY(ESI_)], esi
        mov     [ENTRY(EDI_)], edi
        mov     [ENTRY(EBP_)], ebp
        mov     [ENTRY(EAX_)], eax
        mov     [ENTRY_ESP], esp
  %assign i 0
  %rep 6
        mov     eax, [esp + 4 * i]
        mov     [ENTRY_STACK + 4 * i], eax
    %assign i i + 1
  %endrep
%endmacro

%macro LEAVE_REGISTERS 0
        mov     ebx, [LEAVES(EBX_)]
        mov     ecx, [LEAVES(ECX_)]
        mov     edx, [LEAVES(EDX_)]
        mov     esi, [LEAVES(ESI_)]
        mov     edi, [LEAVES(EDI_)]
        mov     eax, [LEAVES(EAX_)]
%endmacro

        global  CallTarget:function
CallTarget:
        RECORD_ENTRY
        LEAVE_REGISTERS
        ret     12

        global  JumpTarget:function
JumpTarget:
        RECORD_ENTRY
        LEAVE_REGISTERS
        add     esp, 4                  ; drop the saved EDX
        mov     esp, ebp
        pop     ebp
        ret     8
