/*
 * Converts between the program's UTF-8 strings and the UTF-16 strings Windows takes, and turns a
 * system error code into words. Each conversion calls the system converter twice: first with no
 * buffer to learn the length, then into a string of exactly that length.
 */
#include "platform/win32/text.h"

#include <windows.h>

namespace ripper::platform::win32 {

std::wstring Widen(const std::string& utf8) {
    // An empty input returns at once, because a size of 0 makes the converter report failure
    // rather than an empty result.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // Passing the size explicitly means no terminator is counted or written, and embedded zero
    // bytes are converted like any other character.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string Reason(unsigned long error) {
    // Codes listed here take the C library's wording for the same condition, so several codes
    // share one text. Any other code falls through to the system's message.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_WRITE_PROTECT:
            return "Read-only file system";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_FILE_TOO_LARGE:
            return "File too large";
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "Cannot allocate memory";
        case ERROR_DIRECTORY:
            return "Not a directory";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "File exists";
        case ERROR_NOT_SAME_DEVICE:
            return "Invalid cross-device link";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return "Broken pipe";
        default:
            break;
    }
    wchar_t* text = nullptr;
    // The system allocates the buffer itself and stores its address in text, which LocalFree must
    // release. IGNORE_INSERTS leaves placeholders in the message unexpanded, since no arguments
    // are supplied.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length > 0 ? Narrow(std::wstring(text, length)) : std::string();
    if (text != nullptr) ::LocalFree(text);
    // System messages end in a full stop and a line break. A message ending in ".\r\n" loses all
    // three characters, so the words match the un-stopped C library texts.
    while (!words.empty() && (words.back() == '.' || words.back() == ' ' || words.back() == '\r' ||
                              words.back() == '\n'))
        words.pop_back();
    // With no usable message the number is reported instead; for example, code 1234 gives "system
    // error 1234".
    if (words.empty()) words = "system error " + std::to_string(error);
    return words;
}

}  // namespace ripper::platform::win32
