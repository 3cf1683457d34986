// The checks of the 32-bit test program, which cannot use the 64-bit GoogleTest: each failed
// check prints where it failed and what it saw, and the program exits non-zero if any failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

namespace ripper::vexbit32 {

struct CheckCounts {
    int checks = 0;
    int failures = 0;
    std::string context;  // the module and the case under test, printed with a failure
};

inline CheckCounts& Counts() {
    static CheckCounts counts;
    return counts;
}

inline std::string Shown(const std::string& bytes) {
    std::string text = "'";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text + "' (" + std::to_string(bytes.size()) + " bytes)";
}

inline std::string Shown(const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

inline std::string Shown(std::nullptr_t) { return "null"; }

template <typename T>
requires std::is_integral_v<T> || std::is_enum_v<T> std::string Shown(T value) {
    char text[64];
    const auto bits = static_cast<std::uint64_t>(value);
    std::snprintf(text, sizeof text, "%lld (0x%llX)", static_cast<long long>(value),
                  static_cast<unsigned long long>(bits));
    return text;
}

template <typename A, typename E>
bool CheckEqual(const A& actual, const E& expected, const char* what, const char* file, int line) {
    ++Counts().checks;
    bool same;
    if constexpr (std::is_integral_v<A> && std::is_integral_v<E>)
        same = std::cmp_equal(+actual, +expected);  // + lifts char to int
    else
        same = actual == expected;
    if (same) return true;
    ++Counts().failures;
    std::printf("FAIL %s:%d [%s] %s\n    actual:   %s\n    expected: %s\n", file, line,
                Counts().context.c_str(), what, Shown(actual).c_str(), Shown(expected).c_str());
    return false;
}

inline bool CheckTrue(bool condition, const char* what, const char* file, int line) {
    ++Counts().checks;
    if (condition) return true;
    ++Counts().failures;
    std::printf("FAIL %s:%d [%s] %s\n", file, line, Counts().context.c_str(), what);
    return false;
}

// Names the case under test for the failures reported while it lives.
class Context {
public:
    explicit Context(std::string text) : saved_(Counts().context) {
        Counts().context = saved_.empty() ? text : saved_ + ": " + text;
    }
    ~Context() { Counts().context = saved_; }

private:
    std::string saved_;
};

}  // namespace ripper::vexbit32

#define CHECK(condition) ::ripper::vexbit32::CheckTrue((condition), #condition, __FILE__, __LINE__)
#define CHECK_EQ(actual, expected)                                                           \
    ::ripper::vexbit32::CheckEqual((actual), (expected), #actual " == " #expected, __FILE__, \
                                   __LINE__)
