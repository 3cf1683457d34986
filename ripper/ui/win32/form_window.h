// A form of the control tables as a Win32 window: the window and its standard controls made from
// the table (classes, places in twips scaled to the screen's DPI, captions, the form font, the
// tab order), and the controls' notifications dispatched to the form's commands and to the view
// that derives from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/commands.h"
#include "forms/form_table.h"
#include "ui/win32/window.h"

namespace ripper::ui::win32 {

// The window class of the forms and of the picture boxes.
inline constexpr wchar_t kFormClass[] = L"KestovaForm";
inline constexpr wchar_t kPictureBoxClass[] = L"KestovaPictureBox";

// The system window class each kind of control is made of ("Button" for frames, buttons and
// options, "Static" for labels and the owner-drawn swatch shapes), its styles, and the height of
// its window for a control of that height (a drop-down list's holds the list too).
const wchar_t* ControlClass(forms::ControlKind kind);
DWORD ControlStyle(const forms::Control& control);
DWORD ControlExStyle(const forms::Control& control);
int WindowHeight(const forms::Control& control, int height);

// Runs a form's command for a notification (WM_COMMAND) from the control of that name: a
// button's or an option's click, the item chosen in a list.
void RunCommand(const std::vector<forms::Command>& commands, std::string_view control, HWND from,
                WORD code);

// A control's rectangle in the form's client area at 96 DPI: its place in pixels, offset by the
// frame that holds it. Every control is a child of the form itself, so that its notifications
// reach the form and the Tab key walks them all.
RECT ControlRect(const forms::FormTable& table, const forms::Control& control);

class FormWindow : public Window {
public:
    explicit FormWindow(const forms::FormTable& table);

    // Makes the window, hidden, with every control of the table; `owner` is the window it
    // belongs to, if any (a dialog is kept in front of it and disables it while modal).
    void Create(HWND owner);

    const forms::FormTable& table() const { return table_; }

    // The control of that name (and index, in an array); nullptr when there is none.
    HWND Control(std::string_view name, int index = -1) const;
    // Makes the inside of the window that size, in twips (the table's at first): around the same
    // middle while the window is hidden, from the same top once it is shown.
    void SetClientSize(int width, int height);
    // The table's entry of a control of this form; nullptr for any other window.
    const forms::Control* ControlOf(HWND control) const;

    // The form a window of the form class belongs to; nullptr for any other window.
    static FormWindow* FromHandle(HWND hwnd) { return dynamic_cast<FormWindow*>(Of(hwnd)); }

protected:
    // What the controls do: a button's click, a scroll bar's new value (by an arrow, a page
    // click, the keyboard or a thumb let go), by the controls' names.
    void Bind(std::vector<forms::Command> commands) { commands_ = std::move(commands); }
    // An owner-drawn control wants painting.
    virtual void DrawControl(const forms::Control&, const DRAWITEMSTRUCT&) {}
    // The user asked for a control's context menu, at a point on the screen.
    virtual void ContextMenu(const forms::Control&, POINT) {}
    // The close box, or Escape in a dialog: the form's cancel. By default it ends the showing.
    virtual void CloseRequested() { EndModal(); }
    // One file dropped onto the window (see AcceptDroppedFiles), its path in UTF-8.
    virtual void FileDropped(const std::string&) {}
    // From now on a file dropped from the shell reaches FileDropped; a drop of several is left.
    void AcceptDroppedFiles();

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND FirstFocus() const override { return FirstTabStop(); }
    void Destroyed() override { controls_.clear(); }

private:
    void MakeControls();
    void VerticalScroll(HWND bar, int request, int position);
    HWND FirstTabStop() const;

    struct Made {
        const forms::Control* control;
        HWND hwnd;
    };

    const forms::FormTable& table_;
    std::vector<Made> controls_;
    std::vector<forms::Command> commands_;
    HWND lastFocus_ = nullptr;
};

}  // namespace ripper::ui::win32
