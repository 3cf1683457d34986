/*
 * Fills in a missing extension from the filter chosen in a save dialog. Because the dialog was
 * never given the extended name, it then asks before replacing a file that the new name matches.
 */
#include "forms/save_names.h"

#include <string_view>

#include "platform/files.h"

namespace ripper::forms {

// Appends the first pattern of the chosen filter (index 0 when out of range) to a leaf without a
// dot, so notes with *.png;*.bmp becomes notes.png. Dots in folder names don't count, and patterns
// like *.* or * add nothing.
std::string NameOfChosenType(const std::string& path,
                             const std::vector<platform::FileFilter>& filters, std::size_t chosen) {
    if (path.empty() || filters.empty()) return path;
    // Either separator: Windows' dialogs give backslashes, and a name holds neither there.
    const std::size_t folder = path.find_last_of("/\\");
    const std::size_t leaf = folder == std::string::npos ? 0 : folder + 1;
    if (leaf == path.size() || path.find('.', leaf) != std::string::npos) return path;
    std::string_view pattern = filters[chosen < filters.size() ? chosen : 0].pattern;
    pattern = pattern.substr(0, pattern.find(';'));
    if (pattern.size() < 3 || !pattern.starts_with("*.") ||
        pattern.find_first_of("*?.", 2) != std::string_view::npos)
        return path;
    return path + std::string(pattern.substr(1));
}

platform::SaveChoice AskSaveName(const platform::FileDialogSetup& setup) {
    platform::SaveChoice choice = platform::CurrentDialogs().SaveFileAs(setup);
    const std::string named = NameOfChosenType(choice.path, setup.filters, choice.filter);
    if (named == choice.path) return choice;
    choice.path = named;
    // A missing file needs no question. Answering No returns an empty choice, as a cancel does.
    if (platform::PathMissing(named)) return choice;
    const std::size_t folder = named.find_last_of("/\\");
    const std::string leaf = folder == std::string::npos ? named : named.substr(folder + 1);
    if (platform::CurrentDialogs().MessageBox(
            leaf + " already exists.\r\nDo you want to replace it?", setup.title,
            platform::Icon::Question, platform::Buttons::YesNo) == platform::Answer::Yes)
        return choice;
    return {};
}

}  // namespace ripper::forms
