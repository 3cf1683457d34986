// Stand-ins for a window's views: they keep what the forms show in plain fields, and let a test
// act as the user of a modal dialog while the form waits for it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/about_form.h"
#include "forms/form_table.h"
#include "forms/level_form.h"
#include "forms/load_form.h"
#include "forms/main_form.h"
#include "platform/surface.h"

namespace ripper::testing {

class FakeLoadView : public forms::LoadView {
public:
    std::string FileText() const override { return file; }
    void SetFileText(const std::string& text) override { file = text; }
    std::string KindText() const override { return kind; }
    // As a combo box does, showing an item makes its text the list's text.
    void SetKindList(const std::vector<std::string>& list, int shown) override {
        items = list;
        kind = items.at(static_cast<std::size_t>(shown));
    }
    std::string FieldText(forms::LoadField field) const override {
        return field == forms::LoadField::DiscImage ? disc
               : field == forms::LoadField::Rom     ? rom
                                                    : std::string();
    }
    void SetFieldText(forms::LoadField field, const std::string& text) override {
        if (field == forms::LoadField::DiscImage) disc = text;
        if (field == forms::LoadField::Rom) rom = text;
    }
    void ShowField(forms::LoadField field) override { shownField = field; }
    void Close(bool loaded) override { closed = loaded; }
    platform::HDC ScreenSurface() override { return screen; }
    void RepaintScreen() override { ++screenRepaints; }

    platform::HDC screen = 0;  // none unless a test lends one
    int screenRepaints = 0;
    std::string file;
    std::string kind;
    std::vector<std::string> items;
    std::string disc, rom;  // the boxes of the field row
    forms::LoadField shownField = forms::LoadField::None;
    std::optional<bool> closed;  // set once the dialog is closed: whether it loaded
};

class FakeMainView : public forms::MainView {
public:
    // The surfaces are black and as large as the layout's picture boxes.
    FakeMainView() {
        for (forms::Picture box : kPictures) {
            const forms::Control& c = *forms::FindControl(forms::MainTable(), NameOf(box));
            surfaces[Slot(box)] =
                platform::CreateTargetSurface(forms::Px(c.place.width), forms::Px(c.place.height));
        }
    }
    ~FakeMainView() override {
        for (platform::HDC surface : surfaces) platform::ReleaseTargetSurface(surface);
    }
    FakeMainView(const FakeMainView&) = delete;
    FakeMainView& operator=(const FakeMainView&) = delete;

    void SetSwatchColor(int n, std::uint32_t packed) override {
        swatches.at(static_cast<std::size_t>(n)) = packed;
        ++swatchCalls;
    }
    platform::HDC PictureSurface(forms::Picture box) override { return surfaces[Slot(box)]; }
    void RepaintPicture(forms::Picture box) override { ++repaints[Slot(box)]; }
    // The user's part while the dialog is open; with none, the dialog is closed as it opens.
    void ShowLoadDialog(const std::string& path) override {
        ++loadDialogs;
        dropped = path;
        if (onLoadDialog) onLoadDialog();
    }
    void ShowAboutBox() override { ++aboutBoxes; }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowLevelWindow(forms::LevelSource source) override { levels.push_back(source); }
    void CopyToClipboard(const forms::ClipboardPicture& picture) override {
        clipboard = picture;
        ++copies;
    }

    static constexpr std::array<forms::Picture, 3> kPictures = {
        forms::Picture::Picture1, forms::Picture::Picture2, forms::Picture::Picture3};
    static std::size_t Slot(forms::Picture box) { return static_cast<std::size_t>(box); }
    static const char* NameOf(forms::Picture box) {
        static const char* const names[] = {"Picture1", "Picture2", "Picture3"};
        return names[Slot(box)];
    }

    std::array<std::uint32_t, 64> swatches{};
    int swatchCalls = 0;
    std::array<platform::HDC, 3> surfaces{};
    std::array<int, 3> repaints{};
    int loadDialogs = 0;
    std::string dropped;  // the path the last load dialog was shown with
    std::string caption;  // the title last set
    int aboutBoxes = 0;
    std::function<void()> onLoadDialog;
    std::vector<forms::LevelSource> levels;  // every level window shown
    forms::ClipboardPicture clipboard;
    int copies = 0;
};

class FakeLevelView : public forms::LevelView {
public:
    void PictureChanged() override { ++changes; }
    void Scrolled(int dx, int dy) override { scrolls.push_back({dx, dy}); }
    int changes = 0;
    std::vector<forms::ScreenPoint> scrolls;  // every move, by how much
};

class FakeAboutView : public forms::AboutView {
public:
    void Close() override { ++closes; }
    int closes = 0;
};

}  // namespace ripper::testing
