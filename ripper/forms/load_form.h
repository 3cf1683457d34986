// The load dialog's behaviour, free of any toolkit: the user names a save state, says which game
// it comes from, and loads it. A window drives it from its controls and lends it a LoadView.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/commands.h"
#include "levelart/load_sequence.h"
#include "levelart/tables.h"
#include "platform/dialogs.h"
#include "platform/surface.h"
#include "savestate/state_file.h"

namespace ripper::forms {

// Adds the kinds of the kind files in the kinds folders to the run's, once, before the window
// first shows the kind list; each file refused is said in an error box and the others are added.
void AddFolderKinds();

// The field under the kind list that some kinds need, shown only for them: the disc image the CD
// kind's large tiles are found on ("Disc image..."), the ROM a kind keeps its level layout in
// ("ROM..."). What each last held is kept between runs.
enum class LoadField { None, DiscImage, Rom };

// The field the kind needs.
LoadField FieldOf(levelart::LoadAs kind);

// What the load form needs of its dialog.
class LoadView {
public:
    virtual ~LoadView() = default;
    // The file box (txtFile).
    virtual std::string FileText() const = 0;
    virtual void SetFileText(const std::string& text) = 0;
    // The kind list (cmbLoadAs): its text as it stands, chosen or typed.
    virtual std::string KindText() const = 0;
    // Replaces the list's items and shows item `shown`.
    virtual void SetKindList(const std::vector<std::string>& items, int shown) = 0;
    // The text of a field's box (txtDisc, txtRom), shown or not.
    virtual std::string FieldText(LoadField field) const = 0;
    virtual void SetFieldText(LoadField field, const std::string& text) = 0;
    // Shows that field's row (its button and box) at the dialog's foot, and hides the other;
    // None hides both, and the dialog is then shorter by the row (kLoadFieldRow).
    virtual void ShowField(LoadField field) = 0;
    // Ends the modal showing; `loaded` tells the caller whether a save state was loaded. The
    // close box ends it as Close(false) does, without the form.
    virtual void Close(bool loaded) = 0;
    // The screen preview (picScreen): its drawing surface, as large as the box, lent and not to
    // be released (none for a view without it); and the call that shows what was drawn on it.
    virtual platform::HDC ScreenSurface() { return 0; }
    virtual void RepaintScreen() {}
};

class LoadForm {
public:
    // Calls nothing of the view until Form_Load. A dropped path (a file dropped onto the main
    // window) is shown in place of the last save state's.
    LoadForm(levelart::ModVars& vars, LoadView& view, std::string dropped = {})
        : vars_(vars), view_(view), dropped_(std::move(dropped)) {}

    // What the buttons do, by their names in LoadTable().
    std::vector<Command> Commands() {
        return {{"cmdBrowse", [this] { cmdBrowse_Click(); }, {}},
                {"cmdDisc", [this] { cmdDisc_Click(); }, {}},
                {"cmdRom", [this] { cmdRom_Click(); }, {}},
                {"cmdLoad", [this] { cmdLoad_Click(); }, {}},
                {"cmdCancel", [this] { cmdCancel_Click(); }, {}}};
    }

    // Each showing starts with the last save state's path (or the dropped file's) and the kind
    // that file is recognised as, or the first kind; the disc image and the ROM boxes with what
    // they held at the last load that used them, in this run or an earlier one.
    void Form_Load();
    // The kind list's text has changed (picked, typed, or moved by the form): the field that kind
    // needs is shown (for a text that names no kind, the field of the kind last loaded, as which
    // "Load" would load).
    void KindTextChanged();
    // "Disc image..." and "ROM...": a chosen file replaces the box's text; a cancel leaves it.
    void cmdDisc_Click();
    void cmdRom_Click();
    // "...": a chosen file replaces the file box's text, and the kind list shows the kind the
    // file is recognised as, if one is clearly; a cancel leaves both. Whenever the path changes
    // the preview beside it shows the screen its state was saved on, or nothing (a file that
    // cannot be read, or keeps no VDP registers).
    void cmdBrowse_Click();
    // A file dropped onto the dialog: as if chosen with "...".
    void FileDropped(const std::string& path);
    // The file box's text has settled (typing paused, the box lost the focus, a paste): a path
    // other than the one last recognised moves the kind list to the kind its file is recognised
    // as. The same path again changes nothing, so what the user picked since is kept.
    void FileTextSettled();
    // "Load": loads the file box's path as the kind list's text, and closes the dialog unless
    // the load asks it to stay open (an empty path, a file that cannot be read). When the file
    // is clearly of another kind than the list names, it first asks which to load it as.
    void cmdLoad_Click();
    void cmdCancel_Click();

private:
    void SetKindList(int shown);
    void Chosen(const std::string& path);
    // Draws the screen the state was saved on into the preview, or clears it for none.
    void ShowScreen(const savestate::StateImage* state);
    // Recognises the file at path and, when show, puts its kind in the list; shows its screen.
    void Recognise(const std::string& path, bool show = true);

    levelart::ModVars& vars_;
    LoadView& view_;
    std::string dropped_;
    std::optional<std::string> recognisedPath_;   // the path last recognised
    std::optional<levelart::LoadAs> recognised_;  // what it was recognised as, if clearly
};

// What the load dialog's fields add to a load: the CD kind's disc image (empty: the state's Word
// RAM, or the MMD file asked for), the ROM of a kind that keeps its layout there (empty: the
// level of such a state cannot be shown). Each is used only by the kinds that need it.
struct LoadExtras {
    std::string disc;
    std::string rom;
};

// The window's load, run by "Load": the load of levelart::Load, with the MMD file of the CD kind
// asked for in an open dialog and every notice and error shown in a box. The ROM, for a kind that
// keeps its layout in it, must be a Mega Drive ROM holding the layout where the state's RAM says,
// or nothing is loaded; it is kept in the context with its path. A load that used a field keeps
// its text for the next showing (the settings "DiscImage" and "Rom"). Returns false when
// nothing was loaded and the dialog should stay open: an empty path, or a save state that is
// missing, not a regular file, unreadable or too short for its kind (reported in an error box;
// nothing changes). The tables change together at the end. A cancelled MMD dialog skips only the
// 256x256 step (keeping MmdPath); an unusable MMD file is reported and skips it too. A load
// keeps the bytes it read in the context (SaveState) with their format and takes the palette
// from the context's Source.
bool LoadSaveState(levelart::ModVars& vars, const std::string& PathText,
                   const std::string& KindText, const LoadExtras& extras = {});

// Shows the load's notices, each in its box: the kind's with the title "Hold up!", the others
// "Information", an MMD file that could not be read as an error naming it.
void ShowNotices(const std::vector<levelart::Notice>& notices);

// Shows, in an information box, that the Vexbit library could not be used and the program makes
// its shifts by itself; once, after the first shift that found it so. The window's commands
// that shift call it when they end.
void ReportShiftFallback();

// How long typing in the file box pauses before its path is recognised, in milliseconds: long
// enough not to read files between keys, short enough to feel immediate.
inline constexpr int kRecogniseAfterPause = 400;

// The question asked at "Load" when the kind list names another kind than the file is clearly
// of; Yes loads it as the recognised kind.
std::string KindQuestion(levelart::LoadAs recognised, levelart::LoadAs picked);

// The screen preview's picture of a state: the frame scaled to fit the box of width x height
// pixels, its sides kept in proportion, centred on black; all black for a state without a screen.
// 0x00RRGGBB pixels, top row first.
std::vector<std::uint32_t> ScreenPreview(const savestate::StateImage* state, int width, int height);

// The open dialog's filters for save states: every format the tool reads first, then Gens
// states, then every file.
std::vector<platform::FileFilter> SaveStateFilters();

}  // namespace ripper::forms
