// The main window as a Win32 window: a view over the main form - the palette as 64 owner-drawn
// swatches, the three previews (picture boxes over target surfaces) with their scroll bars, the
// commands, and the form's context menus.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "forms/main_form.h"
#include "levelart/tables.h"
#include "platform/surface.h"
#include "ui/win32/form_window.h"

namespace ripper::ui::win32 {

class MainWindow : public FormWindow, public forms::MainView {
public:
    explicit MainWindow(levelart::ModVars& vars);
    ~MainWindow() override;

    // Makes the window, hidden, with its surfaces and the form.
    void Open();
    // The start-up before the window is first shown: the load dialog, modally, then the three
    // preview bitmaps.
    void Form_Load() { form_->Form_Load(); }
    void Show();
    forms::MainForm& form() { return *form_; }

    // The fill colour a swatch was last given (R + 256 G + 65536 B).
    std::uint32_t SwatchColor(int n) const { return swatches_.at(static_cast<std::size_t>(n)); }

    void SetSwatchColor(int n, std::uint32_t packed) override;
    platform::HDC PictureSurface(forms::Picture box) override;
    void RepaintPicture(forms::Picture box) override;
    void ShowLoadDialog(const std::string& dropped) override;
    void ShowAboutBox() override;
    void SetCaption(const std::string& caption) override;
    void ShowLevelWindow(forms::LevelSource source) override;
    void CopyToClipboard(const forms::ClipboardPicture& picture) override;

protected:
    void DrawControl(const forms::Control& control, const DRAWITEMSTRUCT& item) override;
    void ContextMenu(const forms::Control& control, POINT at) override;
    // The close box ends the program.
    void CloseRequested() override;
    // A save state dropped onto the window opens the load dialog with its path.
    void FileDropped(const std::string& path) override { form_->FileDropped(path); }

private:
    HWND Box(forms::Picture box) const;

    levelart::ModVars& vars_;
    std::array<std::uint32_t, 64> swatches_{};
    std::array<platform::HDC, 3> surfaces_{};  // by forms::Picture
    std::optional<forms::MainForm> form_;      // made once the controls are, since it paints them
};

// Shows a context menu of the forms at a point on the screen, over `owner`, and runs the item
// chosen once the menu has closed.
void PopUpMenu(HWND owner, POINT at, const forms::ContextMenu& items);

}  // namespace ripper::ui::win32
