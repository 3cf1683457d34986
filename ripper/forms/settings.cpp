/*
 * Keeps named texts in a settings file of "Name=text" lines. ReadSettings parses the whole file
 * into a sorted map on every call, GetSetting looks one name up in it, and SaveSetting reads it
 * again, changes one entry and writes every entry back. Nothing is kept between calls, so each
 * call sees the file as it is on disk.
 */
#include "forms/settings.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "platform/files.h"

namespace ripper::forms {

namespace {

// A file this size holds far more settings than the window keeps.
constexpr std::size_t kMostBytes = 64 * 1024;

// Written at the top of every saved file; ReadSettings skips it because it starts with '#'.
constexpr std::string_view kHeading = "# Kept by the Kestova Ripping Tool between runs.\n";

using Settings = std::map<std::string, std::string, std::less<>>;

// Reads at most kMostBytes. A file that cannot be read gives an empty map, so GetSetting returns
// empty and SaveSetting starts afresh.
Settings ReadSettings(const std::string& file) {
    Settings settings;
    const Result<std::vector<std::uint8_t>> bytes = platform::ReadFileStart(file, kMostBytes);
    if (!bytes) return settings;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // When the last line has no '\n', end is the text's size and start passes it, which ends
        // the loop.
        start = end + 1;
        // Dropping a trailing '\r' makes files with Windows line ends read the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        // Comments, blank lines, lines without '=' and lines starting with '=' (an empty name) are
        // skipped. Only the first '=' splits, so "a=b=c" keeps "b=c" under "a".
        if (line.empty() || line.front() == '#' || equals == 0 ||
            equals == std::string_view::npos)
            continue;
        // A later line with the same name replaces an earlier one.
        settings.insert_or_assign(std::string(line.substr(0, equals)),
                                  std::string(line.substr(equals + 1)));
    }
    return settings;
}

// Only ASCII letters and digits pass, so a saved name can never hold '=', '#' or a line break that
// would make ReadSettings misread the line.
bool IsName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!(('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z') || ('0' <= c && c <= '9')))
            return false;
    return true;
}

}  // namespace

std::string SettingsFile() {
    const std::string config = platform::UserConfigFolder();
    if (config.empty()) return {};
#if defined(_WIN32)
    return config + "\\Kestova Ripper\\settings.ini";
#else
    return config + "/kestova-ripper/settings.ini";
#endif
}

std::string GetSetting(std::string_view name) {
    const std::string file = SettingsFile();
    if (file.empty()) return {};
    const Settings settings = ReadSettings(file);
    const auto found = settings.find(name);
    return found == settings.end() ? std::string() : found->second;
}

void SaveSetting(std::string_view name, std::string_view text) {
    const std::string file = SettingsFile();
    if (file.empty() || !IsName(name)) return;
    Settings settings = ReadSettings(file);
    // Cutting at the first '\r' or '\n' keeps the entry on one line: "a\nb" is saved as "a".
    text = text.substr(0, text.find_first_of("\r\n"));
    const auto found = settings.find(name);
    // An unchanged value skips the write entirely.
    if (found != settings.end() && found->second == text) return;
    settings.insert_or_assign(std::string(name), std::string(text));
    std::string content(kHeading);
    for (const auto& [key, value] : settings) content += key + "=" + value + "\n";
    // The path is built from the string's bytes as UTF-8, so a non-ASCII folder name keeps its
    // characters.
    const std::filesystem::path path(std::u8string(file.begin(), file.end()));
    std::error_code ignored;
    // The error is ignored. If the folder cannot be made, the write below fails and the setting is
    // lost without notice.
    std::filesystem::create_directories(path.parent_path(), ignored);
    (void)platform::WriteFileSafely(
        file, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
}

}  // namespace ripper::forms
