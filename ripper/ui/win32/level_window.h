// The level window as a Win32 window: a view over the level form - the whole level of the save
// state last loaded, one plane at a time, scrolled (scroll bars, keys, the wheel, dragging) and
// zoomed (the zoom list, Ctrl and the wheel), and saved as a PNG file or a Tiled map.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "forms/level_form.h"
#include "levelart/tables.h"
#include "ui/win32/window.h"

namespace ripper::ui::win32 {

inline constexpr wchar_t kLevelClass[] = L"KestovaLevel";
inline constexpr wchar_t kLevelCanvasClass[] = L"KestovaLevelCanvas";

class LevelWindow : public Window, public forms::LevelView {
public:
    // Modal over the main window: the tables and the layout it draws cannot change under it.
    LevelWindow(const levelart::LevelArt& art, forms::LevelSource source);
    ~LevelWindow() override { Destroy(); }

    // Makes the window over `owner`, hidden; RunModal shows it until it is closed.
    void Open(HWND owner);

    // The level window a window of the level class belongs to; nullptr for any other window.
    static LevelWindow* FromHandle(HWND hwnd) { return dynamic_cast<LevelWindow*>(Of(hwnd)); }
    forms::LevelForm& form() { return form_; }
    // A control by its name in forms::kLevelControls; nullptr for any other name.
    HWND Control(std::string_view name) const;

    void PictureChanged() override;
    void Scrolled(int dx, int dy) override;

protected:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND FirstFocus() const override { return canvas_.hwnd(); }
    // The wheel scrolls the picture whenever the pointer is over it, whichever control has the
    // focus (the zoom list would otherwise take it for a new zoom).
    HWND WheelTarget(POINT at) const override {
        return ::WindowFromPoint(at) == canvas_.hwnd() ? canvas_.hwnd() : nullptr;
    }
    void Destroyed() override { controls_ = {}; }

private:
    // The picture: a window of its own class that paints the form's pixels and scrolls them.
    class Canvas : public Window {
    public:
        explicit Canvas(LevelWindow& level) : level_(level) {}
        using Window::Create;

    protected:
        LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        void Paint(HDC dc, const RECT& area);

        LevelWindow& level_;
        bool dragging_ = false;
    };

    void FollowScrollBars();

    forms::LevelForm form_;
    std::vector<forms::Command> commands_;
    Canvas canvas_{*this};
    std::array<HWND, forms::kLevelControlCount> controls_{};  // in kLevelControls' order
    POINT smallest_{0, 0};  // the smallest the window can be made, at most its opening size
};

}  // namespace ripper::ui::win32
