/*
 * Loads a shared library by its bare name and wraps the handle, trying the file beside the program
 * first and then the loader's own search. Lookup resolves routines with dlsym, and Path reads the
 * loaded file's name from the loader's link map.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>

#include "platform/files.h"

namespace ripper::platform {

// Turns a bare name into the platform's file name, so outside Windows and macOS "z" gives
// "libz.so".
std::string SharedLibraryFileName(const std::string& name) {
#if defined(_WIN32)
    return name + ".dll";
#elif defined(__APPLE__)
    return "lib" + name + ".dylib";
#else
    return "lib" + name + ".so";
#endif
}

Result<SharedLibrary> SharedLibrary::Open(const std::string& name) {
    const std::string file = SharedLibraryFileName(name);
    const std::string beside = ProgramFolder() + "/" + file;
    void* handle = nullptr;
    if (FileExists(beside)) handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A name without a slash makes dlopen search the loader's usual paths; this also runs when a
    // copy beside the program exists but fails to load.
    if (handle == nullptr) handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror can give null, and then a fixed text explains the failure.
        const char* why = ::dlerror();
        return Error{file, why ? why : "the library cannot be loaded"};
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::Lookup(const std::string& routine) const {
    return ::dlsym(handle_, routine.c_str());
}

std::string SharedLibrary::Path() const {
    const link_map* map = nullptr;
    // A failing dlinfo or a missing map gives an empty path.
    if (::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
    return map->l_name ? map->l_name : "";
}

}  // namespace ripper::platform
