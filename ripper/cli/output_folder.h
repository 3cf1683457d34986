// The folder ripper-cli writes into, made when it is missing.
#pragma once

#include <string>

#include "core/result.h"

namespace ripper::cli {

// Makes the folder (and the folders above it) when it is missing; an error when the name is
// taken by something that is not a folder or the folder cannot be made.
Result<void> MakeFolder(const std::string& folder);

}  // namespace ripper::cli
