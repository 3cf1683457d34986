// The load dialog as a Win32 window: a view over the load form, where the user names a save
// state, says which game it comes from, and loads it.
#pragma once

#include <string>
#include <vector>

#include "forms/load_form.h"
#include "levelart/tables.h"
#include "ui/win32/form_window.h"

namespace ripper::ui::win32 {

class LoadWindow : public FormWindow, public forms::LoadView {
public:
    // dropped: the path of a file dropped onto the main window, shown in place of the last one.
    explicit LoadWindow(levelart::ModVars& vars, const std::string& dropped = {});
    ~LoadWindow() override;
    LoadWindow(const LoadWindow&) = delete;
    LoadWindow& operator=(const LoadWindow&) = delete;

    // Makes the window over `owner`, hidden, and starts the form (the last path, the kinds).
    // RunModal shows it; loaded() then says whether a save state was loaded.
    void Open(HWND owner);
    bool loaded() const { return loaded_; }

    std::string FileText() const override;
    void SetFileText(const std::string& text) override;
    std::string KindText() const override;
    void SetKindList(const std::vector<std::string>& items, int shown) override;
    std::string FieldText(forms::LoadField field) const override;
    void SetFieldText(forms::LoadField field, const std::string& text) override;
    void ShowField(forms::LoadField field) override;
    void Close(bool loaded) override;
    platform::HDC ScreenSurface() override { return screen_; }
    void RepaintScreen() override;

protected:  // The close box and Escape end the showing as Close(false) does, without the form.
    void CloseRequested() override { Close(false); }
    // A file dropped onto the dialog is taken as if chosen with "...".
    void FileDropped(const std::string& path) override { form_.FileDropped(path); }
    // The file box's path is recognised when typing in it pauses or it loses the focus.
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FileTextSettled();
    HWND FieldBox(forms::LoadField field) const;

    forms::LoadForm form_;
    bool loaded_ = false;
    platform::HDC screen_ =
        0;  // the screen preview's surface, the box's size in the table's pixels
};

// A window's text, UTF-8.
std::string WindowText(HWND window);

}  // namespace ripper::ui::win32
