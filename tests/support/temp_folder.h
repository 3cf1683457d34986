// A folder of its own for one test, removed with everything in it at the end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ripper::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file in the folder and returns its path.
    std::string Write(const std::string& name, std::span<const std::uint8_t> bytes) const;

private:
    std::string path_;
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Removes a file; true when it is gone. Takes names longer than MAX_PATH on Windows too.
bool RemoveFile(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& path);

}  // namespace ripper::testing
