// The result of a core operation that can fail: a value, or an Error that names the file and
// says what is wrong with it. Nothing in the core decides how an error is shown: the window
// puts it in a message box, ripper-cli prints it as one line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ripper {

struct Error {
    std::string file;  // the file the error is about, as the user named it; empty for none
    std::string what;  // what is wrong: one or more sentences, each ending with a full stop

    bool operator==(const Error&) const = default;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const& { return std::get<1>(state_); }
    Error&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    const Error& error() const& { return *error_; }
    Error&& error() && { return std::move(*error_); }

private:
    std::optional<Error> error_;
};

// Evaluates a Result; on an error returns it from the enclosing function, otherwise yields the
// value (nothing for Result<void>). It is a statement expression, ({ ... }), which GCC and Clang
// (MinGW-w64's GCC included) offer as an extension and standard C++ does not have: no function
// and no standard macro can return from its caller and still be an expression with a value.
// A compiler without the extension needs each use written out as a test and a return.
#define RIPPER_TRY(expression)                                                      \
    ({                                                                              \
        auto ripper_try_result_ = (expression);                                     \
        if (!ripper_try_result_.ok()) return std::move(ripper_try_result_).error(); \
        ::ripper::detail::Unwrap(std::move(ripper_try_result_));                    \
    })

namespace detail {
template <typename T>
T Unwrap(Result<T>&& result) {
    return std::move(result).value();
}
inline void Unwrap(Result<void>&&) {}
}  // namespace detail

}  // namespace ripper
