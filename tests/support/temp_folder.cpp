/*
 * Gives each test a folder of its own and small file helpers around it. MakeTempFolder creates a
 * folder with a unique name: mkdtemp on POSIX, and the process id with a counter on Windows.
 * TempFolder takes that folder's UTF-8 path when constructed and removes the whole tree when
 * destroyed. Paths travel as UTF-8 strings. Every helper but RemoveFile turns them into
 * std::filesystem paths through PathOf.
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/text.h"
#else
#include <unistd.h>
#endif

namespace ripper::testing {

namespace {

// Paths travel as UTF-8; the file system library takes them as such only when told.
std::filesystem::path PathOf(const std::string& utf8) {
    // Building from a u8string makes the library read the bytes as UTF-8 whatever the narrow
    // encoding of the system is.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#if defined(_WIN32)
// A new folder under the system's folder for temporary files.
std::string MakeTempFolder() {
    wchar_t base[MAX_PATH + 1];
    // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
    // is too small, so anything above MAX_PATH means the path did not fit.
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH) return {};
    // The static counter keeps names within one process apart; a name that exists already moves on
    // to the next number, up to 100 tries, and any other error gives an empty path.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = std::wstring(base, length) + L"ripper-test-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++counter);
        if (::CreateDirectoryW(name.c_str(), nullptr)) return platform::win32::Narrow(name);
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}
#else
std::string MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ripper-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place; an unset or empty TMPDIR falls back to /tmp.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}
#endif

}  // namespace

TempFolder::TempFolder() : path_(MakeTempFolder()) {
    // An empty path marks the failure; ADD_FAILURE does not stop the test, and the destructor then
    // removes nothing.
    if (path_.empty()) ADD_FAILURE() << "cannot make a temporary folder";
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(PathOf(path_), ignored);
}

std::string TempFolder::Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const std::string file = *this / name;
    std::ofstream out(PathOf(file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // An existing file is replaced; on failure the path is still returned after the test is marked
    // failed.
    if (!out) ADD_FAILURE() << "cannot write " << file;
    return file;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RemoveFile(const std::string& path) {
#if defined(_WIN32)
    std::wstring wide = platform::win32::Widen(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return ::DeleteFileW((LR"(\\?\)" + wide).c_str()) != 0;
#else
    return ::unlink(path.c_str()) == 0;
#endif
}

std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    // directory_iterator throws when the folder is missing; the names are sorted because the
    // iteration order is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(path)))
        names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ripper::testing
