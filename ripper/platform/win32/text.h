// Texts at the Windows boundary: the program keeps UTF-8, Windows takes UTF-16, and an error
// code becomes words.
#pragma once

#include <string>

namespace ripper::platform::win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// The words for a system error code, without a final full stop: the C library's words for the
// errors that also happen on POSIX systems (so that the messages read the same there), the
// system's own message for the others.
std::string Reason(unsigned long error);

}  // namespace ripper::platform::win32
