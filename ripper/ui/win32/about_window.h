// The About box as a Win32 window: a view over the About form - who made the tool, whose
// documentation it stands on, who is thanked.
#pragma once

#include "forms/about_form.h"
#include "ui/win32/form_window.h"

namespace ripper::ui::win32 {

class AboutWindow : public FormWindow, public forms::AboutView {
public:
    AboutWindow() : FormWindow(forms::AboutTable()), form_(*this) { Bind(form_.Commands()); }

    // Makes the window over `owner`, hidden, where the table places it; RunModal shows it.
    void Open(HWND owner) { Create(owner); }

    void Close() override { EndModal(); }

private:
    forms::AboutForm form_;
};

}  // namespace ripper::ui::win32
