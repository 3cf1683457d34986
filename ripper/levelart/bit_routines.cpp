/*
 * Binds the two shift routines lazily. The first call to ShiftLeft, ShiftRight or UsesLibrary runs
 * Bind, which opens the shared library by name and looks up both routines. Otherwise it falls back
 * to built-in shifts and stores a notice that TakeFallbackNotice hands out once. The free
 * functions all go through one static ShiftRoutines for the whole run, and ExpandNibble builds on
 * its ShiftLeft.
 */
#include "levelart/bit_routines.h"

#include <utility>

#include "platform/library.h"

namespace ripper::levelart {

namespace {

// Takes the same arguments as the library's routines, value and count by pointer. Only the count's
// first byte is read, reduced mod 32, so a count of 33 shifts by 1. Shifting as unsigned keeps the
// shift logical.
std::int32_t RIPPER_LIBRARY_CALL BuiltInShl(const std::int32_t* value, const void* count) {
    const unsigned n = *static_cast<const std::uint8_t*>(count) & 31u;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value) << n);
}

std::int32_t RIPPER_LIBRARY_CALL BuiltInShr(const std::int32_t* value, const void* count) {
    const unsigned n = *static_cast<const std::uint8_t*>(count) & 31u;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value) >> n);
}

}  // namespace

ShiftRoutines::ShiftRoutines(std::string libraryName) : libraryName_(std::move(libraryName)) {}

ShiftRoutines::~ShiftRoutines() = default;

void ShiftRoutines::Bind() {
    // Set first, so a failed bind is never tried again; later calls keep the fallback.
    bound_ = true;
    std::string reason;
    if (Result<platform::SharedLibrary> opened = platform::SharedLibrary::Open(libraryName_)) {
        shl_ = reinterpret_cast<Routine>(opened->Lookup("Fshl"));
        shr_ = reinterpret_cast<Routine>(opened->Lookup("Fshr"));
        // Both routines are needed. If either is missing, both are replaced by built-ins, so the
        // two shifts never come from different sources.
        if (shl_ && shr_) {
            // Library_ is set only on success, which is what UsesLibrary reports.
            library_ = *opened;
            return;
        }
        reason = platform::SharedLibraryFileName(libraryName_) + " has no routine named " +
                 (shl_ ? "Fshr" : "Fshl");
    } else {
        reason = opened.error().what;
    }
    shl_ = BuiltInShl;
    shr_ = BuiltInShr;
    notice_ = "The " + libraryName_ + " library could not be used (" + reason +
              "). The program makes its bit shifts by itself instead; the results are the same.";
}

std::optional<std::string> ShiftRoutines::TakeFallbackNotice() {
    return std::exchange(notice_, std::nullopt);
}

std::int32_t ShiftRoutines::ShiftLeft(std::int32_t Value, std::uint8_t Count) {
    if (!bound_) Bind();
    return shl_(&Value, &Count);
}

std::int32_t ShiftRoutines::ShiftRight(std::int32_t Value, std::uint8_t Count) {
    if (!bound_) Bind();
    return shr_(&Value, &Count);
}

bool ShiftRoutines::UsesLibrary() {
    if (!bound_) Bind();
    return library_.has_value();
}

std::string ShiftRoutines::LibraryPath() { return UsesLibrary() ? library_->Path() : ""; }

ShiftRoutines& RunShiftRoutines() {
    // A function-local static, made on first use, with the default library name.
    static ShiftRoutines routines;
    return routines;
}

std::int32_t ShiftLeft(std::int32_t Value, std::uint8_t Count) {
    return RunShiftRoutines().ShiftLeft(Value, Count);
}

std::int32_t ShiftRight(std::int32_t Value, std::uint8_t Count) {
    return RunShiftRoutines().ShiftRight(Value, Count);
}

std::int32_t ExpandNibble(std::int32_t Value) {
    // A 32-bit sum that wraps as the program's 32-bit arithmetic does.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ShiftLeft(Value, 4)) +
                                     static_cast<std::uint32_t>(Value));
}

}  // namespace ripper::levelart
