// What the window keeps between runs: a few texts by name (the disc image and the ROM last given
// in the load dialog), in a small text file in the user's configuration folder:
// ~/.config/kestova-ripper/settings.ini ($XDG_CONFIG_HOME first), %APPDATA%\Kestova
// Ripper\settings.ini on Windows. One "Name=text" a line, UTF-8; lines of any other shape are
// left out. A file that cannot be read is as good as empty, and one that cannot be written loses
// the setting without a word: nothing the user does waits on it.
#pragma once

#include <string>
#include <string_view>

namespace ripper::forms {

// The settings file's path; empty when the system names no configuration folder.
std::string SettingsFile();

// The text kept under name, empty when there is none.
std::string GetSetting(std::string_view name);

// Keeps text under name (a name is letters and digits; a line break in the text ends it),
// rewriting the file whole and safely: the other settings stay as they were.
void SaveSetting(std::string_view name, std::string_view text);

}  // namespace ripper::forms
