// The program's bit routines. The two shifts are made by the Vexbit library, bound by name at
// the first call; without it the program shifts by itself, with the same results.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/library.h"

namespace ripper::levelart {

class ShiftRoutines {
public:
    explicit ShiftRoutines(std::string libraryName = "Vexbit");
    ~ShiftRoutines();

    // Logical 32-bit shifts by Count mod 32.
    std::int32_t ShiftLeft(std::int32_t Value, std::uint8_t Count);
    std::int32_t ShiftRight(std::int32_t Value, std::uint8_t Count);

    // Binds if that has not happened yet; true when the library's routines are in use.
    bool UsesLibrary();

    // The file the library was loaded from, empty when it is not in use.
    std::string LibraryPath();

    // Once the binding has fallen back to the built-in shifts: the words that say so and why,
    // handed out once, for the caller to show; nothing otherwise.
    std::optional<std::string> TakeFallbackNotice();

private:
    using Routine = std::int32_t(RIPPER_LIBRARY_CALL*)(const std::int32_t*, const void*);
    void Bind();

    std::string libraryName_;
    std::optional<std::string> notice_;
    bool bound_ = false;
    std::optional<platform::SharedLibrary> library_;
    Routine shl_ = nullptr;
    Routine shr_ = nullptr;
};

// The run's binding, used by the functions below.
ShiftRoutines& RunShiftRoutines();

std::int32_t ShiftLeft(std::int32_t Value, std::uint8_t Count);
std::int32_t ShiftRight(std::int32_t Value, std::uint8_t Count);

// ShiftLeft(Value, 4) + Value: 17 x Value, so a 4-bit value 0..15 becomes 0..255.
std::int32_t ExpandNibble(std::int32_t Value);

// The run's shifts in the form the colour conversions take them (see core/color.h), so that a
// colour decoded by the load or set by the colour command is shifted by the library too.
struct LibraryShifts {
    std::int32_t ShiftRight(std::int32_t Value, std::uint8_t Count) const {
        return levelart::ShiftRight(Value, Count);
    }
    std::int32_t ExpandNibble(std::int32_t Value) const { return levelart::ExpandNibble(Value); }
};

}  // namespace ripper::levelart
