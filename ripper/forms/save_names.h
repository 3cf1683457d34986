// The names of the files the windows save in one of several types: a name typed without an
// extension gets the one of the type chosen in the save dialog, as Windows' own dialogs give it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace ripper::forms {

// The path with the extension of the chosen filter's first pattern ("*.tmx" gives ".tmx") added
// when the file's name has no dot; a name with one, or a pattern that names no single extension
// ("*.*", "*.gs?"), leaves the path as it is.
std::string NameOfChosenType(const std::string& path,
                             const std::vector<platform::FileFilter>& filters, std::size_t chosen);

// Shows the save dialog and gives its choice with the name completed by NameOfChosenType. The
// dialog asked about replacing the name as typed only, so a file that is already there under the
// completed name is asked about here (Yes/No); No is a cancel (an empty path).
platform::SaveChoice AskSaveName(const platform::FileDialogSetup& setup);

}  // namespace ripper::forms
