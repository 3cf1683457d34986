#include "support/config_folder.h"

#include <cstdlib>

#include "platform/files.h"

#if defined(_WIN32)
#include "platform/win32/text.h"
#endif

namespace ripper::testing {

void UseConfigFolder(const std::string& path) {
#if defined(_WIN32)
    _wputenv_s(L"APPDATA", platform::win32::Widen(path).c_str());
#else
    setenv("XDG_CONFIG_HOME", path.c_str(), 1);
#endif
}

ScopedConfigFolder::ScopedConfigFolder() : before_(platform::UserConfigFolder()) {
    UseConfigFolder(folder_.path());
}

ScopedConfigFolder::~ScopedConfigFolder() { UseConfigFolder(before_); }

}  // namespace ripper::testing
