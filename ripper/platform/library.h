// Loading a shared library by its plain name and looking up its routines by name.
#pragma once

#include <string>

#include "core/result.h"

// The calling convention of the routines a library exports by plain name: 32-bit Windows
// libraries such as Vexbit.dll use stdcall (Vexbit/i386/exports32.h); other platforms have one.
#if defined(_WIN32) && defined(__i386__)
#define RIPPER_LIBRARY_CALL __attribute__((stdcall))
#else
#define RIPPER_LIBRARY_CALL
#endif

namespace ripper::platform {

// "Vexbit" becomes "libVexbit.so" here ("Vexbit.dll" on Windows).
std::string SharedLibraryFileName(const std::string& name);

// A loaded library. It stays loaded for the rest of the run, so that routines looked up in it
// may be kept, and copies of it name the same library.
class SharedLibrary {
public:
    // Looks in the program's own folder first, as the Windows loader does, then through the
    // platform's ordinary search. An error naming the library's file, with the loader's own
    // words for why, when it cannot be loaded.
    static Result<SharedLibrary> Open(const std::string& name);

    // The routine's address, or nullptr.
    void* Lookup(const std::string& routine) const;

    // The file the library was loaded from, as the loader reports it.
    std::string Path() const;

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace ripper::platform
