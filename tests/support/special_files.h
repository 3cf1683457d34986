// Files that are not regular files, for the tests that show they are refused or written in
// place: a pipe that nothing writes into and a device that takes any write.
#pragma once

#include <string>

#include "support/temp_folder.h"

namespace ripper::testing {

// A FIFO in the folder, or a named pipe on Windows, gone with the object.
class Pipe {
public:
    explicit Pipe(const TempFolder& folder);
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* server_ = nullptr;  // Windows: the pipe's server end
};

// /dev/null, or NUL on Windows.
const char* NullDevice();

}  // namespace ripper::testing
