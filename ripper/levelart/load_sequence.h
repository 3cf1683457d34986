// The load sequence run by the load dialog's "Load" button: check the path, remember it, work
// out the kind, show the kind's notice, run the decoders, ask for the MMD file when the kind
// needs one, and tell the main window that the palette changed.
#pragma once

#include <optional>
#include <string>

#include "levelart/tables.h"

namespace ripper::levelart {

// The kind whose item text equals text exactly (case-sensitive), if any.
std::optional<LoadAs> KindFromText(const std::string& text);

// The notice a kind shows before its load, or nullptr.
const char* NoticeOf(LoadAs kind);

// Runs a load into vars, talking to the user through the current dialogs backend. Returns
// false when nothing was loaded and the dialog should stay open: an empty path, or a save state
// that is missing, not a file, unreadable or too short for its kind (checked before any table
// changes). A cancelled or unusable MMD file skips only the 256x256 step.
bool LoadSaveState(ModVars& vars, const std::string& PathText, const std::string& KindText);

}  // namespace ripper::levelart
