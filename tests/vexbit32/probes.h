// Assembly probes of the 32-bit test program (probes.asm): a driver that calls a routine with
// chosen arguments and registers and records the registers and the stack pointer after it, and
// targets for Fcall_eax and Fjmp_eax that record what they find on entry.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The registers a probe loads and records, in this order.
enum ProbeRegister { kEbx, kEcx, kEdx, kEsi, kEdi, kEbp, kEax, kRegisterCount };

struct ProbeCall {
    std::uint32_t routine;
    std::uint32_t argumentCount;  // words pushed, right to left, from arguments
    std::uint32_t arguments[4];
    std::uint32_t in[kRegisterCount];   // loaded just before the call
    std::uint32_t out[kRegisterCount];  // found just after it
    std::uint32_t espBefore;            // ESP before the arguments were pushed
    std::uint32_t espAfter;             // ESP after the call
};
static_assert(offsetof(ProbeCall, in) == 24 && offsetof(ProbeCall, out) == 52 &&
              offsetof(ProbeCall, espBefore) == 80 && sizeof(ProbeCall) == 88);

// What a target finds on entry: the registers in ProbeRegister order, ESP, and the six words
// from the top of the stack.
struct TargetEntry {
    std::uint32_t registers[kRegisterCount];
    std::uint32_t esp;
    std::uint32_t stack[6];
};
static_assert(offsetof(TargetEntry, esp) == 28 && sizeof(TargetEntry) == 56);

extern ProbeCall probe_call;
extern TargetEntry target_entry;
// EBX, ECX, EDX, ESI, EDI and EAX as the targets leave them (their EBP entry is not used).
extern std::uint32_t target_leaves[kRegisterCount];

// Runs probe_call.
void ProbeRun();
// The address that follows ProbeRun's call of the routine.
extern const char ProbeReturn[];

// Called by Fcall_eax: records, leaves target_leaves, returns popping 12 bytes, which Fcall_eax
// allows.
void CallTarget();
// Jumped to by Fjmp_eax: records, leaves target_leaves, returns to the caller of Fjmp_eax.
void JumpTarget();
}
