; Vexbit for 32-bit x86: the eleven routines and the library's entry point, for two outputs
; from this one source: a PE32 object for Vexbit.dll (nasm -f win32) and an ELF object for
; libVexbit32.so (nasm -f elf32). The calling convention and the register contract of every
; routine are set out in exports32.h.
;
; Every routine removes its own arguments. Apart from EAX, all but Fcall_eax and Fjmp_eax
; leave EBX, ECX, EDX, ESI, EDI and EBP as they found them, ECX and EDX included, also across
; the calls to the two platform routines, which may change EAX, ECX and EDX.

        bits    32

%ifidn __OUTPUT_FORMAT__, win32
        ; The linker gives C names a leading underscore on this target, and the platform
        ; routines are reached through the import address table.
  %macro EXPORT 1
        global  _%1
    _%1:
  %endmacro
  %macro PLATFORM_ROUTINE 2
        extern  __imp__%1@%2
    %define CALL_%1 call [__imp__%1@%2]
  %endmacro
        section .text code align=16
%elifidn __OUTPUT_FORMAT__, elf32
        ; Position-independent: the platform routines are reached through the global offset
        ; table, whose address comes from the program counter, so no register has to hold it
        ; for the whole routine.
  %macro EXPORT 1
        global  %1:function
    %1:
  %endmacro
        extern  _GLOBAL_OFFSET_TABLE_
  %macro PLATFORM_ROUTINE 2
        extern  %1
    %define CALL_%1 GOT_CALL %1
  %endmacro
  %macro GOT_CALL 1
        call    %%here
    %%here:
        pop     eax
        add     eax, _GLOBAL_OFFSET_TABLE_ + $$ - %%here wrt ..gotpc
        call    [eax + %1 wrt ..got]
  %endmacro
        section .note.GNU-stack noalloc noexec nowrite progbits
        section .text progbits alloc exec nowrite align=16
%else
  %error "Vexbit for 32-bit x86 is built as win32 or elf32 only"
%endif

        ; lstrlenA(string) -> length; SysAllocStringByteLen(source, length) -> automation
        ; string. Both remove their arguments (4 and 8 bytes).
        PLATFORM_ROUTINE lstrlenA, 4
        PLATFORM_ROUTINE SysAllocStringByteLen, 8

; The six registers the string routines keep, and where their first argument then lies.
%macro SAVE_REGISTERS 0
        push    ebx
        push    ecx
        push    edx
        push    esi
        push    edi
        push    ebp
%endmacro
%macro RESTORE_REGISTERS 0
        pop     ebp
        pop     edi
        pop     esi
        pop     edx
        pop     ecx
        pop     ebx
%endmacro
%define ARGUMENT(n) [esp + 24 + 4 * (n)]

; ---------------------------------------------------------------------------------------------
; The library's entry point: (module, reason, reserved). Nothing to set up or tear down, so
; every reason succeeds. In the ELF library it is the file's entry address, not an export.
%ifidn __OUTPUT_FORMAT__, win32
        global  _VexbitEntry@12
_VexbitEntry@12:
%else
        global  VexbitEntry:function hidden
VexbitEntry:
%endif
        mov     eax, 1
        ret     12

; ---------------------------------------------------------------------------------------------
; Shifts and rotations: (address of the value, address of the count). Only the count's first
; byte is read; the shift instructions themselves take the low five bits of CL, so a count
; of 32 acts as 0, 36 as 4 and -1 as 31.
%macro SHIFT_ROUTINE 2
        EXPORT  %1
        push    ecx
        mov     eax, [esp + 8]
        mov     eax, [eax]
        mov     ecx, [esp + 12]
        mov     cl, [ecx]
        %2      eax, cl
        pop     ecx
        ret     8
%endmacro

        SHIFT_ROUTINE Fshl, shl
        SHIFT_ROUTINE Fshr, shr
        SHIFT_ROUTINE Frol, rol
        SHIFT_ROUTINE Fror, ror

; ---------------------------------------------------------------------------------------------
; Feip: the word on top of the stack, the address that follows the caller's call.
        EXPORT  Feip
        mov     eax, [esp]
        ret

; Fcall_eax(target, unused): calls the target with this frame under it. The target must keep
; EBP and may pop what it likes; ESP comes back from EBP. EAX and EDX are the target's.
        EXPORT  Fcall_eax
        push    ebp
        mov     ebp, esp
        push    edx
        mov     eax, [ebp + 8]
        call    eax
        mov     esp, ebp
        pop     ebp
        ret     8

; Fjmp_eax(target, unused): the same frame, then a jump: the target, not this routine, returns
; to the caller (drop the saved EDX, ESP from EBP, pop EBP, return popping 8 bytes).
        EXPORT  Fjmp_eax
        push    ebp
        mov     ebp, esp
        push    edx
        mov     eax, [ebp + 8]
        jmp     eax

; ---------------------------------------------------------------------------------------------
; Length: ESI = string; EAX = the number of bytes before its terminator. Changes ECX and EDX.
;
; Four bytes a step: in f = (x - 0x01010101) & ~x & 0x80808080 the lowest flagged lane is the
; first zero byte (a lane above it may be flagged by the borrow and is ignored). The words are
; read at addresses that are multiples of four, so no read reaches into a page that holds no
; byte of the string; the lanes of the first word that lie before the string are set to 0xFF,
; which is neither flagged nor borrows.
Length:
        mov     ecx, esi
        and     ecx, 3
        shl     ecx, 3
        mov     eax, 1
        shl     eax, cl
        dec     eax
        mov     edx, esi
        and     edx, -4
        or      eax, [edx]
.step:
        lea     ecx, [eax - 0x01010101]
        not     eax
        and     ecx, eax
        and     ecx, 0x80808080
        jnz     .found
        add     edx, 4
        mov     eax, [edx]
        jmp     .step
.found:
        test    ecx, 0x8080
        jz      .upper_half
        test    ecx, 0x80
        jnz     .lane_found
        inc     edx
        jmp     .lane_found
.upper_half:
        add     edx, 2
        test    ecx, 0x800000
        jnz     .lane_found
        inc     edx
.lane_found:
        mov     eax, edx
        sub     eax, esi
        ret

; ---------------------------------------------------------------------------------------------
; FUCase and FLCase (address of a string variable): a new automation string holding the copy
; with the letters of one case turned to the other. EBX carries the case's figures through
; the platform calls: BL the first letter of the range, BH the mask ANDed in, and bits 16 to
; 23 the mask ORed in.
        EXPORT  FUCase
        SAVE_REGISTERS
        mov     ebx, 0x0000DF61         ; a..z: AND 0xDF
        jmp     MapCase

        EXPORT  FLCase
        SAVE_REGISTERS
        mov     ebx, 0x0020FF41         ; A..Z: OR 0x20

MapCase:
        mov     esi, ARGUMENT(1)
        mov     esi, [esi]
        xor     eax, eax
        test    esi, esi
        jz      .done
        push    esi
        CALL_lstrlenA
        mov     ebp, eax
        push    eax
        push    esi
        CALL_SysAllocStringByteLen
        test    eax, eax                ; no memory: no string, nothing written
        jz      .done
        mov     edi, eax
        mov     eax, ebx
        shr     eax, 16
        xor     ecx, ecx
.walk:
        mov     dl, [esi + ecx]
        test    dl, dl
        jz      .walked
        mov     dh, dl
        sub     dh, bl
        cmp     dh, 25
        ja      .store
        and     dl, bh
        or      dl, al
.store:
        mov     [edi + ecx], dl
        inc     ecx
        jmp     .walk
.walked:
        mov     byte [edi + ebp], 0
        mov     eax, edi
.done:
        RESTORE_REGISTERS
        ret     4

; ---------------------------------------------------------------------------------------------
; FReverseStr (address of a string variable): a new automation string holding the bytes in
; reverse order. The result is sized by lstrlenA and filled over the count of Length.
        EXPORT  FReverseStr
        SAVE_REGISTERS
        mov     esi, ARGUMENT(1)
        mov     esi, [esi]
        xor     eax, eax
        test    esi, esi
        jz      .done
        push    esi
        CALL_lstrlenA
        push    eax
        push    esi
        CALL_SysAllocStringByteLen
        test    eax, eax
        jz      .done
        mov     edi, eax
        call    Length
        mov     byte [edi + eax], 0
        mov     ecx, eax
        mov     edx, edi
.copy:
        test    ecx, ecx
        jz      .copied
        dec     ecx
        mov     bl, [esi + ecx]
        mov     [edx], bl
        inc     edx
        jmp     .copy
.copied:
        mov     eax, edi
.done:
        RESTORE_REGISTERS
        ret     4

; ---------------------------------------------------------------------------------------------
; FInStr (address of the 1-based start, address of the text variable, address of the search
; variable): the 1-based position of the first match at or after the start.
;   -1 for a start of 0 or a zero string address;
;    0 for a start below 1, a search string not shorter than the text, a start past the last
;      place the search string fits, or no match.
; An empty search string within a non-empty text is found at the start itself while the
; start lies within the text.
        EXPORT  FInStr
        SAVE_REGISTERS
        mov     eax, ARGUMENT(1)
        mov     ebp, [eax]              ; P
        mov     eax, ARGUMENT(2)
        mov     edi, [eax]              ; T
        mov     eax, ARGUMENT(3)
        mov     ebx, [eax]              ; S
        or      eax, -1
        test    ebp, ebp
        jz      .done
        test    edi, edi
        jz      .done
        test    ebx, ebx
        jz      .done
        mov     esi, edi
        call    Length
        push    eax
        mov     esi, ebx
        call    Length
        mov     esi, eax                ; s
        pop     ecx                     ; t
        xor     eax, eax
        cmp     ebp, 1
        jl      .done
        test    esi, esi
        jnz     .sized
        cmp     ebp, ecx
        ja      .done
        mov     eax, ebp
        jmp     .done
.sized:
        cmp     esi, ecx
        jae     .done
        sub     ecx, esi
        inc     ecx                     ; k = t - s + 1 places where S fits
        lea     edx, [ebp - 1]          ; p, 0-based
        cmp     edx, ecx
        jae     .done
.try:
        mov     al, [edi + edx]
        cmp     al, [ebx]
        jne     .next
        mov     ebp, 1
.compare:
        cmp     ebp, esi
        jae     .match
        lea     eax, [edi + edx]
        mov     al, [eax + ebp]
        cmp     al, [ebx + ebp]
        jne     .next
        inc     ebp
        jmp     .compare
.match:
        lea     eax, [edx + 1]
        jmp     .done
.next:
        inc     edx
        cmp     edx, ecx
        jb      .try
        xor     eax, eax
.done:
        RESTORE_REGISTERS
        ret     12
