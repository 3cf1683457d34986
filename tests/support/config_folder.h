// The user's configuration folder as the program finds it ($XDG_CONFIG_HOME; %APPDATA% on
// Windows), pointed elsewhere for tests. Every test program starts with a folder of its own there,
// empty and removed at its end, so that no test reads or changes the user's settings or kind
// files; the programs the tests start inherit it.
#pragma once

#include <string>

#include "support/temp_folder.h"

namespace ripper::testing {

// From now on the program's (and the programs it starts) configuration folder is path.
void UseConfigFolder(const std::string& path);

// While one lives, the configuration folder is an empty one of its own; then the one before.
class ScopedConfigFolder {
public:
    ScopedConfigFolder();
    ~ScopedConfigFolder();
    ScopedConfigFolder(const ScopedConfigFolder&) = delete;
    ScopedConfigFolder& operator=(const ScopedConfigFolder&) = delete;

    const std::string& path() const { return folder_.path(); }

private:
    std::string before_;
    TempFolder folder_;
};

}  // namespace ripper::testing
