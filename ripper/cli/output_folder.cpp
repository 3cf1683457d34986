#include "cli/output_folder.h"

#include <filesystem>

#include "platform/files.h"

namespace ripper::cli {

Result<void> MakeFolder(const std::string& folder) {
    if (platform::IsFolder(folder)) return {};
    if (!platform::PathMissing(folder)) return Error{folder, "This is not a folder."};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Error{folder, "The folder cannot be made (" + error.message() + ")."};
    return {};
}

}  // namespace ripper::cli
