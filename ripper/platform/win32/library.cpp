/*
 * Loads a shared library on Windows by its base name and answers for routines in it and for the
 * path of the file that was loaded. The module handle it keeps is all that Lookup and Path use.
 */
#include "platform/library.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/win32/text.h"

namespace ripper::platform {

std::string SharedLibraryFileName(const std::string& name) { return name + ".dll"; }

Result<SharedLibrary> SharedLibrary::Open(const std::string& name) {
    const std::string file = SharedLibraryFileName(name);
    const std::string beside = ProgramFolder() + "\\" + file;
    HMODULE module = nullptr;
    // The copy in the program's folder is tried first. If it is absent or fails to load, the bare
    // name goes through the loader's own search, and only that second failure's error is reported.
    if (FileExists(beside)) module = ::LoadLibraryW(win32::Widen(beside).c_str());
    if (module == nullptr) module = ::LoadLibraryW(win32::Widen(file).c_str());
    if (module == nullptr) return Error{file, win32::Reason(::GetLastError())};
    return SharedLibrary(module);
}

void* SharedLibrary::Lookup(const std::string& routine) const {
    return reinterpret_cast<void*>(
        ::GetProcAddress(static_cast<HMODULE>(handle_), routine.c_str()));
}

std::string SharedLibrary::Path() const {
    std::wstring buffer(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the buffer size when it truncates, so that result doubles the
    // buffer (260, then 520) and retries. A result of 0 gives an empty path.
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(static_cast<HMODULE>(handle_), buffer.data(),
                                             static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return win32::Narrow(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace ripper::platform
