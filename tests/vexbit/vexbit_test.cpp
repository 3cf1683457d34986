#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exports.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Two pages, the second of which cannot be read.
class GuardedPage {
public:
    GuardedPage() {
#if defined(_WIN32)
        SYSTEM_INFO system;
        ::GetSystemInfo(&system);
        size_ = system.dwPageSize;
        base_ = static_cast<char*>(
            ::VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        ok_ = base_ != nullptr && ::VirtualProtect(base_ + size_, size_, PAGE_NOACCESS, &old);
#else
        size_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        void* mapped =
            ::mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
        ok_ = base_ != nullptr && ::mprotect(base_ + size_, size_, PROT_NONE) == 0;
#endif
    }
    ~GuardedPage() {
#if defined(_WIN32)
        if (base_ != nullptr) ::VirtualFree(base_, 0, MEM_RELEASE);
#else
        if (base_ != nullptr) ::munmap(base_, 2 * size_);
#endif
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    bool ok() const { return ok_; }
    char* base() const { return base_; }  // the readable page
    std::size_t size() const { return size_; }

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

// Owns an automation string handed out by Vexbit.
struct Owned {
    AutoString s;
    explicit Owned(AutoString str) : s(str) {}
    ~Owned() { AutoStringFree(s); }
    std::string bytes() const { return std::string(s, AutoStringByteLen(s)); }
};

std::int32_t Shl(std::int32_t v, std::int32_t count) { return Fshl(&v, &count); }
std::int32_t Shr(std::int32_t v, std::int32_t count) { return Fshr(&v, &count); }
std::int32_t Rol(std::int32_t v, std::int32_t count) { return Frol(&v, &count); }
std::int32_t Ror(std::int32_t v, std::int32_t count) { return Fror(&v, &count); }

TEST(VexbitShifts, KnownValues) {
    struct Case {
        std::int32_t (*op)(std::int32_t, std::int32_t);
        std::uint32_t value;
        std::int32_t count;
        std::uint32_t expected;
    } const cases[] = {
        {Shl, 1, 31, 0x80000000u},      {Shl, 1, 32, 1},          {Shl, 1, -1, 0x80000000u},
        {Shl, 3, 36, 48},               {Shl, 0xFFFFFFFFu, 4, 0xFFFFFFF0u},
        {Shr, 0xFFFFFFFFu, 28, 15},     {Shr, 0x80000000u, 31, 1}, {Shr, 0x12345678u, 0, 0x12345678u},
        {Shr, 0xB4, 7, 1},              {Shr, 0x100, 40, 1},
        {Rol, 0x80000001u, 1, 3},       {Rol, 0x12345678u, 32, 0x12345678u},
        {Rol, 0x12345678u, 8, 0x34567812u},
        {Ror, 1, 1, 0x80000000u},       {Ror, 0x12345678u, 36, 0x81234567u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(c.op(static_cast<std::int32_t>(c.value), c.count)),
                  c.expected)
            << std::hex << c.value << " by " << std::dec << c.count;
}

TEST(VexbitShifts, OnlyTheCountsFirstByteCountsAndNothingIsWritten) {
    std::int32_t value = 1;
    std::uint8_t narrow = 40;                 // an 8-bit count: 40 mod 32 = 8
    std::int32_t wide = 0x7F000000 | 3;       // upper bytes take no part
    EXPECT_EQ(Fshl(&value, &narrow), 256);
    EXPECT_EQ(Fshl(&value, &wide), 8);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(narrow, 40);
}

TEST(VexbitCase, MapsTheAsciiLettersOnly) {
    const char* text = "abc{z";
    EXPECT_EQ(Owned(FUCase(&text)).bytes(), "ABC{Z");
    const char* upper = "ABC[Z";
    EXPECT_EQ(Owned(FLCase(&upper)).bytes(), "abc[z");

    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const char* p = all.c_str();
    const std::string raised = Owned(FUCase(&p)).bytes();
    const std::string lowered = Owned(FLCase(&p)).bytes();
    ASSERT_EQ(raised.size(), 255u);
    ASSERT_EQ(lowered.size(), 255u);
    for (int c = 1; c < 256; ++c) {
        const bool small = c >= 'a' && c <= 'z', big = c >= 'A' && c <= 'Z';
        EXPECT_EQ(static_cast<unsigned char>(raised[c - 1]), small ? c - 32 : c) << c;
        EXPECT_EQ(static_cast<unsigned char>(lowered[c - 1]), big ? c + 32 : c) << c;
    }
}

TEST(VexbitStrings, ZeroAddressAndEmptyString) {
    const char* none = nullptr;
    EXPECT_EQ(FUCase(&none), nullptr);
    EXPECT_EQ(FLCase(&none), nullptr);
    EXPECT_EQ(FReverseStr(&none), nullptr);
    const char* empty = "";
    for (AutoString (*routine)(const char* const*) : {FUCase, FLCase, FReverseStr}) {
        Owned result(routine(&empty));
        ASSERT_NE(result.s, nullptr);
        EXPECT_EQ(AutoStringByteLen(result.s), 0u);
        EXPECT_EQ(result.s[0], 0);
    }
}

TEST(VexbitStrings, Reverse) {
    for (const char* text : {"abc", "x", "hello, world", "\x80\x81z"}) {
        std::string expected(text);
        std::reverse(expected.begin(), expected.end());
        Owned result(FReverseStr(&text));
        EXPECT_EQ(result.bytes(), expected);
        EXPECT_EQ(result.s[expected.size()], 0);
    }
}

TEST(VexbitSearch, Cases) {
    struct Case {
        std::int32_t start;
        const char* text;
        const char* search;
        std::int32_t expected;
    } const cases[] = {
        {1, "hello", "l", 3},   {4, "hello", "l", 4},   {5, "hello", "l", 0},
        {6, "hello", "l", 0},   {1, "abcbd", "bd", 4},  {1, "abc", "bd", 0},
        {1, "abc", "abc", 0},   {1, "ab", "abc", 0},    {0, "hello", "l", -1},
        {-3, "hello", "l", 0},  {1, "aXbXc", "X", 2},   {3, "aXbXc", "X", 4},
        {1, "Hello", "h", 0},   {2, "aaaa", "aa", 2},   {4, "aaaa", "aa", 0},
        // An empty search string is found at the start, while the start lies in the text.
        {1, "hello", "", 1},    {5, "hello", "", 5},    {6, "hello", "", 0},
        {1, "", "", 0},         {0, "hello", "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FInStr(&c.start, &c.text, &c.search), c.expected)
            << c.start << " '" << c.text << "' '" << c.search << "'";
    }
    const char* none = nullptr;
    const char* text = "abc";
    const std::int32_t one = 1;
    EXPECT_EQ(FInStr(&one, &none, &text), -1);
    EXPECT_EQ(FInStr(&one, &text, &none), -1);
}

// The length routine reads whole words. Strings placed so that their terminator is the last
// byte before an inaccessible page, at every alignment, must still be measured exactly.
TEST(VexbitLength, AtEveryAlignmentUpToAnUnreadablePage) {
    const GuardedPage guarded;
    ASSERT_TRUE(guarded.ok());
    char* const base = guarded.base();
    const std::size_t page = guarded.size();
    char* const end = base + page;  // first unreadable byte

    std::vector<std::string> texts;
    for (int n = 0; n <= 8; ++n) texts.push_back(std::string(n, 'a'));
    texts.push_back("\x80\x81\x80");  // bytes with bit 7 set before the terminator
    texts.push_back("\x01\x01\x01");
    for (const std::string& text : texts) {
        char* s = end - 1 - text.size();
        std::memset(base, 0x01, page);
        std::memcpy(s, text.c_str(), text.size() + 1);
        const char* p = s;
        std::string reversed(text.rbegin(), text.rend());
        EXPECT_EQ(Owned(FReverseStr(&p)).bytes(), reversed) << text.size();
        // A search string as long as the text is never found, whatever its length.
        const std::int32_t one = 1;
        EXPECT_EQ(FInStr(&one, &p, &p), 0);
    }
    // The zero in each lane of a word, with 0x01 bytes after it and 0x80/0x81 before it.
    for (int lane = 0; lane < 4; ++lane) {
        for (int shift = 0; shift < 4; ++shift) {
            std::memset(base, 0x01, page);
            char* s = base + 64 + shift;
            for (int i = 0; i < lane; ++i) s[i] = static_cast<char>(0x80 + (i & 1));
            s[lane] = 0;
            const char* p = s;
            EXPECT_EQ(AutoStringByteLen(Owned(FReverseStr(&p)).s), static_cast<unsigned>(lane));
            const std::string text(s, lane);
            EXPECT_EQ(Owned(FReverseStr(&p)).bytes(), std::string(text.rbegin(), text.rend()))
                << "lane " << lane << " shift " << shift;
        }
    }
}

}  // namespace

// The stack words a target records on entry: the Windows frame of Fcall_eax holds the 32 bytes
// of shadow space and its padding besides.
#if defined(_WIN32)
constexpr int kStackWords = 9;
#else
constexpr int kStackWords = 5;
#endif

extern "C" {
// Filled by control_probe.S (control_probe_win64.S on Windows).
struct ProbeState {
    std::uint64_t driverRspBefore;  // the driver's RSP just before its call
    std::uint64_t driverReturn;     // the address after the driver's call
    std::uint64_t driverRspAfter;
    std::uint64_t targetRax;
    std::uint64_t targetRbp;
    std::uint64_t targetRsp;
    std::uint64_t stack[kStackWords];  // the words from the top of the stack on entry
    std::uint64_t resultRax;
    std::uint64_t resultRdx;
    std::uint64_t rbpAfter;
    std::uint64_t unused[2];
};
extern ProbeState probe_state;
void CallThroughFcall(const void* target, std::uint64_t rdx, std::uint64_t rbp);
void JumpThroughFjmp(const void* target, std::uint64_t rdx, std::uint64_t rbp);
void CallTarget();
void JumpTarget();
#if defined(_WIN32)
void FeipProbe(VexRegisterPair* out);  // a 16-byte result goes through memory there
#else
VexRegisterPair FeipProbe();
#endif
}

namespace {

constexpr std::uint64_t kRdx = 0xD0D0D0D0D0D0D0D0ull;
constexpr std::uint64_t kRbp = 0xB0B0B0B0B0B0B0B0ull;

TEST(VexbitControl, FeipReturnsTheAddressAfterTheCall) {
#if defined(_WIN32)
    VexRegisterPair probe{};
    FeipProbe(&probe);
#else
    const VexRegisterPair probe = FeipProbe();
#endif
    EXPECT_NE(probe.rax, 0);
    EXPECT_EQ(probe.rax, probe.rdx);
}

TEST(VexbitControl, FcallEaxFrameAndResults) {
    std::memset(&probe_state, 0, sizeof probe_state);
    CallThroughFcall(reinterpret_cast<const void*>(&CallTarget), kRdx, kRbp);
    const ProbeState& s = probe_state;
    EXPECT_EQ(s.targetRax, reinterpret_cast<std::uint64_t>(&CallTarget));
    const auto routine = reinterpret_cast<std::uint64_t>(&Fcall_eax);
    EXPECT_GT(s.stack[0], routine);  // the return address into Fcall_eax
    EXPECT_LT(s.stack[0], routine + 64);
    // Then 8 bytes of padding, after the 32 bytes of shadow space on Windows.
    constexpr int saved = kStackWords - 3;
    EXPECT_EQ(s.stack[saved], kRdx);                        // the caller's RDX (on Windows: unused)
    EXPECT_EQ(s.stack[saved + 1], kRbp);                    // the caller's RBP
    EXPECT_EQ(s.stack[saved + 2], s.driverReturn);          // the return address into the caller
    EXPECT_EQ(s.targetRbp, s.targetRsp + 8 * (saved + 1));  // RBP points at the saved RBP
    EXPECT_EQ((s.targetRsp + 8) % 16, 0u);    // entered with a call's alignment
    EXPECT_EQ(s.resultRax, 0x1122334455667788ull);
    EXPECT_EQ(s.resultRdx, 0x0123456789ABCDEFull);
    EXPECT_EQ(s.rbpAfter, kRbp);
    EXPECT_EQ(s.driverRspAfter, s.driverRspBefore);
}

TEST(VexbitControl, FjmpEaxFrameAndReturnToTheCaller) {
    std::memset(&probe_state, 0, sizeof probe_state);
    JumpThroughFjmp(reinterpret_cast<const void*>(&JumpTarget), kRdx, kRbp);
    const ProbeState& s = probe_state;
    EXPECT_EQ(s.targetRax, reinterpret_cast<std::uint64_t>(&JumpTarget));
    EXPECT_EQ(s.stack[0], kRdx);
    EXPECT_EQ(s.stack[1], kRbp);
    EXPECT_EQ(s.stack[2], s.driverReturn);  // no return address of its own was pushed
    EXPECT_EQ(s.targetRbp, s.targetRsp + 8);
    EXPECT_EQ((s.targetRsp + 8) % 16, 0u);
    EXPECT_EQ(s.resultRax, 0x1122334455667788ull);
    EXPECT_EQ(s.resultRdx, 0x0123456789ABCDEFull);
    EXPECT_EQ(s.rbpAfter, kRbp);
    EXPECT_EQ(s.driverRspAfter, s.driverRspBefore);
}

#if defined(_WIN32)
// Where the unwinder, started in a target of Fcall_eax, finds the frame beyond Fcall_eax.
struct Unwound {
    bool found = false;
    DWORD64 rip = 0;
    DWORD64 rsp = 0;
    DWORD64 rbp = 0;
};
Unwound unwound;

// A target that unwinds from itself through its own frame and then the frame of Fcall_eax.
__attribute__((noinline)) void UnwindingTarget() {
    CONTEXT context;
    ::RtlCaptureContext(&context);
    unwound = {};
    for (int frame = 0; frame < 2; ++frame) {
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = ::RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (function == nullptr) return;
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context,
                           &handlerData, &establisher, nullptr);
    }
    unwound = {true, context.Rip, context.Rsp, context.Rbp};
}

// The unwind data of Fcall_eax leads from the call in it back to its caller: the return
// address, RSP before the call and the caller's RBP. That is what lets an exception in the
// target reach a handler in the caller.
TEST(VexbitControl, FcallEaxUnwindsToItsCaller) {
    std::memset(&probe_state, 0, sizeof probe_state);
    CallThroughFcall(reinterpret_cast<const void*>(&UnwindingTarget), kRdx, kRbp);
    const ProbeState& s = probe_state;
    ASSERT_TRUE(unwound.found) << "a frame without unwind data";
    EXPECT_EQ(unwound.rip, s.driverReturn);
    EXPECT_EQ(unwound.rsp, s.driverRspBefore);
    EXPECT_EQ(unwound.rbp, kRbp);
}
#endif

}  // namespace
