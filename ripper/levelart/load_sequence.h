// The load sequence run by the load dialog's "Load" button: check the path, remember it, work
// out the kind, show the kind's notice, run the decoders, ask for the MMD file when the kind
// needs one, and tell the main window that the palette changed. And the same load without a
// window, for the command line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "levelart/tables.h"

namespace ripper::levelart {

// The kind whose item text equals text exactly (case-sensitive), if any.
std::optional<LoadAs> KindFromText(const std::string& text);

// The notice a kind shows before its load, or nullptr.
const char* NoticeOf(LoadAs kind);

// Reads the save state (and, for SonicCD, the MMD file) once each, decodes them into a copy of
// the tables and puts that in place only when everything was read: a failure changes nothing.
// A table the kind does not fill keeps what it held. Shows nothing and raises nothing. Gives the
// save state as it was read (its format, its bytes in the Gens layout).
Result<savestate::StateImage> RipSaveState(LevelArt& art, const std::string& statePath, LoadAs kind,
                                           const std::string& mmdPath = {},
                                           PalleteSource source = PalleteSource::GameCopy);

// The same for a save state already read (state), named statePath in errors.
Result<void> RipStateImage(LevelArt& art, const savestate::StateImage& state,
                           const std::string& statePath, LoadAs kind,
                           const std::string& mmdPath = {},
                           PalleteSource source = PalleteSource::GameCopy);
// The same into tables that nothing else reads and that a failure throws away (ripper-cli's):
// they are filled where they are, without a copy to change at the end, and a failure may leave
// them part filled.
Result<void> RipStateImageInPlace(LevelArt& fresh, const savestate::StateImage& state,
                                  const std::string& statePath, LoadAs kind,
                                  const std::string& mmdPath = {},
                                  PalleteSource source = PalleteSource::GameCopy);

// The window's load, talking to the user through the current dialogs backend. Returns false
// when nothing was loaded and the dialog should stay open: an empty path, or a save state that
// is missing, not a regular file, unreadable or too short for its kind (reported in an error
// box; nothing changes). The save state is read once; the tables change together at the end.
// A cancelled MMD dialog skips only the 256x256 step (keeping MmdPath); an unusable MMD file is
// reported and skips it too. A load keeps the bytes it read in the context (SaveState) with their
// format, takes the palette from the context's Source, and says in an information box when the
// file was of no known format (it is then read as a Gens state).
bool LoadSaveState(ModVars& vars, const std::string& PathText, const std::string& KindText);

// When a state loaded as the kind the user gave scores under a tenth for that kind: a notice
// that it does not look like one (the load goes on: the user asked for it).
std::optional<std::string> UnlikeKindNotice(std::span<const std::uint8_t> state, LoadAs kind);

// Shows, in an information box, that the Vexbit library could not be used and the program makes
// its shifts by itself; once, after the first shift that found it so. The window's commands
// that shift call it when they end.
void ReportShiftFallback();

}  // namespace ripper::levelart
