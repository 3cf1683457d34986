// The 32-bit test program: runs the code of libVexbit32.so (loaded by the system's loader) and
// of Vexbit.dll (mapped by our own loader) and checks both against the same cases. Every call
// goes through an assembly probe, so each case also checks the bytes the routine popped and
// the registers it had to keep.
//
//     vexbit32_test libVexbit32.so [Vexbit.dll]
#include <dlfcn.h>
#include <elf.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "check.h"
#include "mapped_dll.h"
#include "platform_stand_ins.h"
#include "probes.h"

extern "C" {
ProbeCall probe_call;
TargetEntry target_entry;
std::uint32_t target_leaves[kRegisterCount];
}

namespace ripper::vexbit32 {
namespace {

struct Module {
    std::string name;
    std::function<void*(const char*)> routine;  // the export of that name, or nullptr
    void* entry;
};

std::uint32_t Word(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

const char* const kRegisterNames[kRegisterCount] = {"EBX", "ECX", "EDX", "ESI",
                                                    "EDI", "EBP", "EAX"};
// What the probe puts in the registers before every call.
constexpr std::uint32_t kRegistersIn[kRegisterCount] = {
    0xB1B2B3B4u, 0xC1C2C3C4u, 0xD1D2D3D4u, 0x51525354u, 0xD5D6D7D8u, 0xE1E2E3E4u, 0xA1A2A3A4u};

// Bytes each export removes from the stack; Fjmp_eax's target removes 8 for it.
std::uint32_t BytesPopped(const std::string& name) {
    if (name == "FInStr") return 12;
    if (name == "FLCase" || name == "FReverseStr" || name == "FUCase") return 4;
    if (name == "Feip") return 0;
    return 8;
}

const ProbeCall& Probe(void* routine, std::initializer_list<std::uint32_t> arguments) {
    probe_call = ProbeCall{};
    probe_call.routine = Word(routine);
    probe_call.argumentCount = static_cast<std::uint32_t>(arguments.size());
    std::copy(arguments.begin(), arguments.end(), probe_call.arguments);
    std::copy(std::begin(kRegistersIn), std::end(kRegistersIn), probe_call.in);
    ProbeRun();
    return probe_call;
}

std::uint32_t Popped(const ProbeCall& call) {
    return call.espAfter - (call.espBefore - 4 * call.argumentCount);
}

void CheckKept(const ProbeCall& call, std::initializer_list<ProbeRegister> registers) {
    for (ProbeRegister r : registers) {
        const Context context(kRegisterNames[r]);
        CHECK_EQ(call.out[r], call.in[r]);
    }
}

// Calls an export that keeps EBX, ECX, EDX, ESI, EDI and EBP, checks that it did and that it
// popped its arguments, and gives EAX.
std::uint32_t Call(const Module& module, const char* name,
                   std::initializer_list<std::uint32_t> arguments) {
    void* routine = module.routine(name);
    const Context context(name);
    if (!CHECK(routine != nullptr)) return 0;
    const ProbeCall& call = Probe(routine, arguments);
    CHECK_EQ(Popped(call), BytesPopped(name));
    CheckKept(call, {kEbx, kEcx, kEdx, kEsi, kEdi, kEbp});
    return call.out[kEax];
}

std::int32_t Shift(const Module& module, const char* name, std::int32_t value, const void* count) {
    const std::int32_t variable = value;
    return static_cast<std::int32_t>(Call(module, name, {Word(&variable), Word(count)}));
}

char* StringRoutine(const Module& module, const char* name, const char* string) {
    const char* variable = string;
    return reinterpret_cast<char*>(Call(module, name, {Word(&variable)}));
}

std::int32_t InStr(const Module& module, std::int32_t start, const char* text, const char* search) {
    const char* textVariable = text;
    const char* searchVariable = search;
    return static_cast<std::int32_t>(
        Call(module, "FInStr", {Word(&start), Word(&textVariable), Word(&searchVariable)}));
}

// Two pages, the second unreadable: bytes placed to end at End() are the last readable ones.
class GuardedPage {
public:
    GuardedPage() {
        page_ = ::sysconf(_SC_PAGESIZE);
        base_ = static_cast<char*>(
            ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (base_ == MAP_FAILED || ::mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            std::perror("guarded page");
            std::exit(2);
        }
    }
    ~GuardedPage() { ::munmap(base_, 2 * page_); }
    char* Begin() const { return base_; }
    char* End() const { return base_ + page_; }
    void Fill(char byte) const { std::memset(base_, byte, page_); }
    // text and its terminator as the last readable bytes.
    const char* PlaceAtEnd(const std::string& text) const {
        char* at = End() - text.size() - 1;
        std::memcpy(at, text.c_str(), text.size() + 1);
        return at;
    }

private:
    long page_;
    char* base_;
};

std::string Reversed(std::string text) {
    std::reverse(text.begin(), text.end());
    return text;
}

// A string routine's result: the bytes, the length kept in front, the terminator; one
// allocation, sized by one call of lstrlenA.
void CheckStringResult(const Module& module, const char* name, const char* source,
                       const std::string& expected) {
    const Context context(std::string(name) + " of " + Shown(std::string(source)));
    const PlatformCounts before = Platform();
    char* result = StringRoutine(module, name, source);
    if (!CHECK(result != nullptr)) return;
    CHECK_EQ(AutoStringBytes(result), expected);
    CHECK_EQ(AutoStringLength(result), expected.size());
    CHECK_EQ(result[expected.size()], 0);
    CHECK_EQ(Platform().allocations - before.allocations, 1);
    CHECK_EQ(Platform().lengthCalls - before.lengthCalls, 1);
    FreeAutoString(result);
}

void TestShiftsAndRotations(const Module& module) {
    const Context context("shifts");
    struct Case {
        const char* name;
        std::uint32_t value;
        std::int32_t count;
        std::uint32_t expected;
    } const cases[] = {
        {"Fshl", 1, 31, 0x80000000u},
        {"Fshl", 1, 32, 1},
        {"Fshl", 1, -1, 0x80000000u},
        {"Fshl", 3, 36, 48},
        {"Fshl", 0xFFFFFFFFu, 4, 0xFFFFFFF0u},
        {"Fshl", 0x12345678u, 0, 0x12345678u},
        {"Fshr", 0xFFFFFFFFu, 28, 15},
        {"Fshr", 0x80000000u, 31, 1},
        {"Fshr", 0x100, 40, 1},
        {"Fshr", 0x12345678u, 0, 0x12345678u},
        {"Frol", 0x80000001u, 1, 3},
        {"Frol", 0x12345678u, 8, 0x34567812u},
        {"Frol", 0x12345678u, 32, 0x12345678u},
        {"Fror", 1, 1, 0x80000000u},
        {"Fror", 0x12345678u, 36, 0x81234567u},
        {"Fror", 0x12345678u, -1, 0x2468ACF0u},
    };
    for (const Case& c : cases) {
        const Context inner(std::string(c.name) + " " + Shown(c.value) + " by " +
                            std::to_string(c.count));
        const std::int32_t count = c.count;
        CHECK_EQ(static_cast<std::uint32_t>(
                     Shift(module, c.name, static_cast<std::int32_t>(c.value), &count)),
                 c.expected);
        CHECK_EQ(count, c.count);
    }

    // An 8-bit count as the last readable byte: only that byte may be read.
    GuardedPage page;
    page.Fill(0x55);
    char* narrow = page.End() - 1;
    *narrow = 40;  // 40 mod 32 = 8
    const struct {
        const char* name;
        std::uint32_t expected;
    } narrowCases[] = {
        {"Fshl", 0x01000000u}, {"Fshr", 0x00000100u}, {"Frol", 0x01000000u}, {"Fror", 0x00000100u}};
    for (const auto& c : narrowCases) {
        const Context inner(std::string(c.name) + " with an 8-bit count");
        CHECK_EQ(static_cast<std::uint32_t>(Shift(module, c.name, 0x00010000, narrow)), c.expected);
    }
    CHECK_EQ(*narrow, 40);
}

void TestCaseMapping(const Module& module) {
    const Context context("case mapping");
    CheckStringResult(module, "FUCase", "abc{z", "ABC{Z");
    CheckStringResult(module, "FLCase", "ABC[Z", "abc[z");
    // The bytes next to the letter ranges and everything from 0x80 up pass unchanged.
    std::string all, raised, lowered;
    for (int c = 1; c < 256; ++c) {
        all += static_cast<char>(c);
        raised += static_cast<char>(c >= 'a' && c <= 'z' ? c & 0xDF : c);
        lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    }
    CheckStringResult(module, "FUCase", all.c_str(), raised);
    CheckStringResult(module, "FLCase", all.c_str(), lowered);
    CheckStringResult(module, "FUCase", "@[`{", "@[`{");
    CheckStringResult(module, "FLCase", "@[`{", "@[`{");
}

void TestReversal(const Module& module) {
    const Context context("reversal");
    for (const char* text : {"abc", "x", "hello, world", "\x80\x81z", "0123456789abcdefg"})
        CheckStringResult(module, "FReverseStr", text, Reversed(text));
}

void TestZeroAndEmptyStrings(const Module& module) {
    const Context context("zero and empty strings");
    for (const char* name : {"FUCase", "FLCase", "FReverseStr"}) {
        const Context inner(name);
        const PlatformCounts before = Platform();
        CHECK_EQ(StringRoutine(module, name, nullptr), nullptr);
        CHECK_EQ(Platform().allocations, before.allocations);
        CHECK_EQ(Platform().lengthCalls, before.lengthCalls);
        CheckStringResult(module, name, "", "");
    }
    CHECK_EQ(InStr(module, 1, nullptr, "a"), -1);
    CHECK_EQ(InStr(module, 1, "abc", nullptr), -1);
    CHECK_EQ(InStr(module, -3, nullptr, "a"), -1);  // the zero address is tested first
    CHECK_EQ(InStr(module, 0, "hello", "l"), -1);
}

// When SysAllocStringByteLen has no memory the string routines give 0 and write nothing.
void TestAllocationFailure(const Module& module) {
    const Context context("allocation failure");
    Platform().failAllocations = true;
    for (const char* name : {"FUCase", "FLCase", "FReverseStr"}) {
        const Context inner(name);
        CHECK_EQ(StringRoutine(module, name, "abc"), nullptr);
    }
    Platform().failAllocations = false;
}

void TestSearch(const Module& module) {
    const Context context("search");
    struct Case {
        std::int32_t start;
        const char* text;
        const char* search;
        std::int32_t expected;
    } const cases[] = {
        {1, "hello", "l", 3},
        {4, "hello", "l", 4},
        {5, "hello", "l", 0},
        {6, "hello", "l", 0},
        {1, "abcbd", "bd", 4},
        {1, "abc", "bd", 0},
        {1, "abc", "abc", 0},
        {1, "ab", "abc", 0},
        {0, "hello", "l", -1},
        {-3, "hello", "l", 0},
        {1, "aXbXc", "X", 2},
        {3, "aXbXc", "X", 4},
        {1, "Hello", "h", 0},
        {2, "aaaa", "aa", 2},
        {4, "aaaa", "aa", 0},
        {3, "aaaa", "aa", 3},
        {1, "xxabxab", "ab", 3},
        {5, "xxabxab", "ab", 6},
        {0x7FFFFFFF, "hello", "l", 0},
        {1, "\x80\xFF\x81", "\xFF\x81", 2},
        // An empty search string is found at the start, while the start lies in the text.
        {1, "hello", "", 1},
        {5, "hello", "", 5},
        {6, "hello", "", 0},
        {1, "", "", 0},
        {0, "hello", "", -1},
        {-1, "hello", "", 0},
    };
    const int allocationsBefore = Platform().allocations;
    for (const Case& c : cases) {
        const Context inner("start " + std::to_string(c.start) + " in " +
                            Shown(std::string(c.text)) + " for " + Shown(std::string(c.search)));
        CHECK_EQ(InStr(module, c.start, c.text, c.search), c.expected);
    }
    CHECK_EQ(Platform().allocations, allocationsBefore);  // the search allocates nothing
}

// The length routine counts what lstrlenA counts, also for strings whose terminator is the last
// readable byte, at every alignment, and with its zero in each lane of a word. Its count shows
// in the reversal and in where the search finds an empty or a trailing search string.
void CheckMeasured(const Module& module, const char* string) {
    const std::int32_t n = lstrlenA(string);
    const std::string text(string, n);
    CheckStringResult(module, "FReverseStr", string, Reversed(text));
    if (n > 0) {
        CHECK_EQ(InStr(module, n, string, ""), n);
        CHECK_EQ(InStr(module, n + 1, string, ""), 0);
        const std::string longer = "zz" + text;  // a text in which the string ends
        CHECK_EQ(InStr(module, 1, longer.c_str(), string), 3);
    }
    CHECK_EQ(InStr(module, 1, string, string), 0);
}

void TestLengthRoutine(const Module& module) {
    const Context context("length");
    GuardedPage page;
    std::vector<std::string> texts;
    for (int n = 0; n <= 8; ++n) texts.push_back(std::string(n, 'a' + n));
    texts.push_back("\x80\x81\x80");
    texts.push_back("\x81\x80");
    texts.push_back("\x01\x01\x01\x01\x01");
    for (const std::string& text : texts) {
        const Context inner("ending at a page boundary: " + Shown(text));
        page.Fill(0x01);
        CheckMeasured(module, page.PlaceAtEnd(text));
    }
    // The terminator in each lane of a word, from each start alignment, with bytes 0x80 and
    // 0x81 before it and 0x01 after it.
    for (int shift = 0; shift < 4; ++shift) {
        for (int n = 0; n < 8; ++n) {
            const Context inner(std::to_string(n) + " bytes from offset " + std::to_string(shift));
            page.Fill(0x01);
            char* s = page.Begin() + 64 + shift;
            for (int i = 0; i < n; ++i) s[i] = static_cast<char>(0x80 + (i & 1));
            s[n] = 0;
            CheckMeasured(module, s);
        }
    }
}

void TestFeip(const Module& module) {
    const Context context("Feip");
    CHECK_EQ(Call(module, "Feip", {}), Word(ProbeReturn));
}

constexpr std::uint32_t kSecondWord = 0x5EC0DD00u;

void SetTargetLeaves() {
    const std::uint32_t leaves[kRegisterCount] = {
        0x7B000001u, 0x7C000002u, 0x7D000003u, 0x75000004u, 0x7E000005u, 0, 0x7A000006u};
    std::copy(std::begin(leaves), std::end(leaves), target_leaves);
    target_entry = TargetEntry{};
}

// What comes back from Fcall_eax and from Fjmp_eax's target: EAX, EDX and the other registers
// as the target left them, the caller's EBP, and the stack as a two-argument call leaves it.
void CheckTargetResults(const ProbeCall& call) {
    CHECK_EQ(Popped(call), 8u);
    for (ProbeRegister r : {kEax, kEdx, kEbx, kEcx, kEsi, kEdi}) {
        const Context context(std::string("after the call, ") + kRegisterNames[r]);
        CHECK_EQ(call.out[r], target_leaves[r]);
    }
    CHECK_EQ(call.out[kEbp], kRegistersIn[kEbp]);
}

// The target sees the caller's registers but for EAX (the target) and EBP (the frame).
void CheckTargetRegisters(void* target) {
    for (ProbeRegister r : {kEbx, kEcx, kEdx, kEsi, kEdi}) {
        const Context context(std::string("on entry, ") + kRegisterNames[r]);
        CHECK_EQ(target_entry.registers[r], kRegistersIn[r]);
    }
    CHECK_EQ(target_entry.registers[kEax], Word(target));
}

void TestFcallEax(const Module& module) {
    const Context context("Fcall_eax");
    void* routine = module.routine("Fcall_eax");
    if (!CHECK(routine != nullptr)) return;
    SetTargetLeaves();
    const ProbeCall& call =
        Probe(routine, {Word(reinterpret_cast<void*>(&CallTarget)), kSecondWord});
    const std::uint32_t* stack = target_entry.stack;
    CheckTargetRegisters(reinterpret_cast<void*>(&CallTarget));
    // The return address into Fcall_eax follows its call of EAX (FF D0).
    CHECK(stack[0] > Word(routine) && stack[0] < Word(routine) + 32);
    CHECK_EQ(reinterpret_cast<const std::uint8_t*>(stack[0])[-2], 0xFF);
    CHECK_EQ(reinterpret_cast<const std::uint8_t*>(stack[0])[-1], 0xD0);
    CHECK_EQ(stack[1], kRegistersIn[kEdx]);
    CHECK_EQ(stack[2], kRegistersIn[kEbp]);
    CHECK_EQ(stack[3], Word(ProbeReturn));
    CHECK_EQ(stack[4], Word(reinterpret_cast<void*>(&CallTarget)));
    CHECK_EQ(stack[5], kSecondWord);
    CHECK_EQ(target_entry.registers[kEbp], target_entry.esp + 8);  // EBP addresses the saved EBP
    CheckTargetResults(call);
}

void TestFjmpEax(const Module& module) {
    const Context context("Fjmp_eax");
    void* routine = module.routine("Fjmp_eax");
    if (!CHECK(routine != nullptr)) return;
    SetTargetLeaves();
    const ProbeCall& call =
        Probe(routine, {Word(reinterpret_cast<void*>(&JumpTarget)), kSecondWord});
    const std::uint32_t* stack = target_entry.stack;
    CheckTargetRegisters(reinterpret_cast<void*>(&JumpTarget));
    CHECK_EQ(stack[0], kRegistersIn[kEdx]);  // no return address of its own
    CHECK_EQ(stack[1], kRegistersIn[kEbp]);
    CHECK_EQ(stack[2], Word(ProbeReturn));
    CHECK_EQ(stack[3], Word(reinterpret_cast<void*>(&JumpTarget)));
    CHECK_EQ(stack[4], kSecondWord);
    CHECK_EQ(target_entry.registers[kEbp], target_entry.esp + 4);
    CheckTargetResults(call);
}

void TestEntryPoint(const Module& module) {
    const Context context("entry point");
    if (!CHECK(module.entry != nullptr)) return;
    // Process detach, attach, thread attach, detach.
    for (std::uint32_t reason : {0u, 1u, 2u, 3u}) {
        const Context inner("reason " + std::to_string(reason));
        const ProbeCall& call = Probe(module.entry, {0x10000000u, reason, 0u});
        CHECK_EQ(call.out[kEax], 1u);
        CHECK_EQ(Popped(call), 12u);
        CheckKept(call, {kEbx, kEcx, kEdx, kEsi, kEdi, kEbp});
    }
}

void RunAll(const Module& module) {
    const Context context(module.name);
    const int failuresBefore = Counts().failures, checksBefore = Counts().checks;
    for (const char* name : {"FInStr", "FLCase", "FReverseStr", "FUCase", "Fcall_eax", "Feip",
                             "Fjmp_eax", "Frol", "Fror", "Fshl", "Fshr"}) {
        const Context inner(std::string("export ") + name);
        CHECK(module.routine(name) != nullptr);
    }
    TestShiftsAndRotations(module);
    TestSearch(module);
    TestCaseMapping(module);
    TestReversal(module);
    TestZeroAndEmptyStrings(module);
    TestAllocationFailure(module);
    TestLengthRoutine(module);
    TestFeip(module);
    TestFcallEax(module);
    TestFjmpEax(module);
    TestEntryPoint(module);
    std::printf("%s: %d checks, %d failed\n", module.name.c_str(), Counts().checks - checksBefore,
                Counts().failures - failuresBefore);
}

// A routine that breaks its contract may well crash the program: say in which case it did.
void ReportCrash(int) {
    // No allocation here: the heap may be what broke.
    const char* context = Counts().context.c_str();
    (void)!::write(STDOUT_FILENO, "CRASH [", 7);
    (void)!::write(STDOUT_FILENO, context, std::strlen(context));
    (void)!::write(STDOUT_FILENO, "]\n", 2);
    ::_exit(1);
}

void ReportCrashes() {
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = ReportCrash;
    action.sa_flags = SA_ONSTACK;
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

void* BindPlatformRoutine(const std::string& module, const PeImport& routine) {
    if (module == "KERNEL32.dll" && !routine.byOrdinal && routine.name == "lstrlenA")
        return reinterpret_cast<void*>(&lstrlenA);
    if (module == "OLEAUT32.dll" && routine.byOrdinal && routine.ordinal == 150)
        return reinterpret_cast<void*>(&SysAllocStringByteLen);
    return nullptr;
}

}  // namespace
}  // namespace ripper::vexbit32

int main(int argc, char** argv) {
    using namespace ripper::vexbit32;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s libVexbit32.so [Vexbit.dll]\n", argv[0]);
        return 2;
    }
    ReportCrashes();

    void* handle = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 2;
    }
    // The ELF library's entry point is its file's entry address, not an export.
    Dl_info info{};
    void* entry = nullptr;
    if (::dladdr(::dlsym(handle, "Feip"), &info) != 0 && info.dli_fbase != nullptr) {
        const auto* header = static_cast<const Elf32_Ehdr*>(info.dli_fbase);
        entry = static_cast<char*>(info.dli_fbase) + header->e_entry;
    }
    {
        const Context context("libVexbit32.so");
        CHECK_EQ(::dlsym(handle, "VexbitEntry"), nullptr);
    }
    RunAll({"libVexbit32.so", [handle](const char* name) { return ::dlsym(handle, name); }, entry});

    if (argc >= 3) {
        std::string error;
        std::unique_ptr<MappedDll> dll = MappedDll::Map(argv[2], BindPlatformRoutine, error);
        if (!dll) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 2;
        }
        MappedDll* mapped = dll.get();
        RunAll({"Vexbit.dll", [mapped](const char* name) { return mapped->Export(name); },
                mapped->Entry()});
    }

    std::printf("%d checks, %d failed\n", Counts().checks, Counts().failures);
    return Counts().failures == 0 ? 0 : 1;
}
