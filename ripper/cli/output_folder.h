// The folder ripper-cli writes into, made when it is missing, and the files written into it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/result.h"

namespace ripper::cli {

// Makes the folder (and the folders above it) when it is missing; an error when the name is
// taken by something that is not a folder or the folder cannot be made.
Result<void> MakeFolder(const std::string& folder);

// The name of a state's own folder in the output folder, made from its file's stem so that it
// stays inside: control characters, slashes, backslashes and colons become "_", bytes that are
// no UTF-8 U+FFFD, and a name that would be no folder of its own ("", ".", "..", or only dots and
// spaces, which Windows takes off the end) becomes "state".
std::string StateFolderName(const std::string& stem);

// One file to write: its name in the output folder and how it is made.
struct Output {
    std::string name;
    std::function<Result<void>(const std::string& path)> write;
};

// Writes every output into the folder, side by side on as many threads as there are processors
// (a PNG file's deflate is most of its time), and gives each one's result in the outputs' order:
// one that cannot be written keeps none of the others from being written. The outputs must only
// read what they share. The calling thread only waits, and takes the interrupts (see
// platform::WritingThreads); it writes itself only when no thread can be started.
std::vector<Result<void>> WriteAll(const std::vector<Output>& outputs, const std::string& folder);

}  // namespace ripper::cli
