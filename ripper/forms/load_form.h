// The load dialog's behaviour, free of any toolkit: the user names a save state, says which game
// it comes from, and loads it. A window drives it from its controls and lends it a LoadView.
#pragma once

#include <string>
#include <vector>

#include "levelart/tables.h"

namespace ripper::forms {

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
    // Ends the modal showing; `loaded` tells the caller whether a save state was loaded. The
    // close box ends it as Close(false) does, without the form.
    virtual void Close(bool loaded) = 0;
};

class LoadForm {
public:
    // Calls nothing of the view until Form_Load.
    LoadForm(levelart::ModVars& vars, LoadView& view) : vars_(vars), view_(view) {}

    // Each showing starts with the last save state's path and the first kind.
    void Form_Load();
    // "...": a chosen file replaces the file box's text; a cancel leaves it.
    void cmdBrowse_Click();
    // "Load": loads the file box's path as the kind list's text, and closes the dialog unless
    // the load asks it to stay open (an empty path, a file that cannot be read).
    void cmdLoad_Click();
    void cmdCancel_Click();

private:
    levelart::ModVars& vars_;
    LoadView& view_;
};

}  // namespace ripper::forms
