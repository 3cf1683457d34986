/*
 * Runs the main window in Win32. Open makes the window and one target surface per preview box,
 * sized from the table. It builds the MainForm only after those exist, then binds the form's
 * commands. The form calls back through MainView: swatch colours are cached here and painted as
 * owner-drawn shapes, previews are invalidated, and dialogs are stack objects shown modally.
 * Pictures are put on the clipboard as CF_DIB. PopUpMenu builds the form's context menus and runs
 * the chosen item.
 */
#include "ui/win32/main_window.h"

#include <cstring>

#include "core/color.h"
#include "platform/win32/text.h"
#include "ui/win32/about_window.h"
#include "ui/win32/level_window.h"
#include "ui/win32/load_window.h"
#include "ui/win32/picture_box.h"

namespace ripper::ui::win32 {

namespace {

// Ordered by forms::Picture, whose values Slot turns into indexes.
constexpr const char* kPictureNames[] = {"Picture1", "Picture2", "Picture3"};

std::size_t Slot(forms::Picture box) { return static_cast<std::size_t>(box); }

}  // namespace

void PopUpMenu(HWND owner, POINT at, const forms::ContextMenu& items) {
    if (items.empty()) return;
    const HMENU menu = ::CreatePopupMenu();
    // Item ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is
    // chosen; the third item has id 3 and runs items[2].
    for (std::size_t n = 0; n < items.size(); ++n)
        ::AppendMenuW(
            menu,
            MF_STRING | (items[n].checked ? MF_CHECKED : 0) | (items[n].enabled ? 0 : MF_GRAYED),
            n + 1, platform::win32::Widen(items[n].caption).c_str());
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                        at.y, 0, owner, nullptr);
    ::DestroyMenu(menu);
    // Run after the menu is gone, so that a dialog the item opens is not under it.
    if (chosen > 0 && static_cast<std::size_t>(chosen) <= items.size())
        items[static_cast<std::size_t>(chosen) - 1].run();
}

MainWindow::MainWindow(levelart::ModVars& vars) : FormWindow(forms::MainTable()), vars_(vars) {}

MainWindow::~MainWindow() {
    // The form goes first, while the surfaces it draws in still exist.
    form_.reset();
    for (platform::HDC surface : surfaces_) platform::ReleaseTargetSurface(surface);
}

void MainWindow::Open() {
    Create(nullptr);
    // The surfaces are the boxes' size in the table's pixels, which the form draws in.
    for (std::size_t n = 0; n < surfaces_.size(); ++n) {
        const forms::Control& box = *forms::FindControl(table(), kPictureNames[n]);
        surfaces_[n] =
            platform::CreateTargetSurface(forms::Px(box.place.width), forms::Px(box.place.height));
        SetPictureSurface(Control(kPictureNames[n]), surfaces_[n]);
    }
    // The form is made only now, once the controls and surfaces it paints are there.
    form_.emplace(vars_, *this);
    Bind(form_->Commands());
    AcceptDroppedFiles();
}

void MainWindow::Show() {
    ::ShowWindow(hwnd(), SW_SHOW);
    ::SetForegroundWindow(hwnd());
    ::UpdateWindow(hwnd());
}

HWND MainWindow::Box(forms::Picture box) const { return Control(kPictureNames[Slot(box)]); }

void MainWindow::SetSwatchColor(int n, std::uint32_t packed) {
    std::uint32_t& swatch = swatches_.at(static_cast<std::size_t>(n));
    // A swatch given its current colour is not repainted.
    if (swatch == packed) return;
    swatch = packed;
    if (const HWND shape = Control("shpPallete", n)) ::InvalidateRect(shape, nullptr, FALSE);
}

platform::HDC MainWindow::PictureSurface(forms::Picture box) { return surfaces_[Slot(box)]; }

void MainWindow::RepaintPicture(forms::Picture box) {
    if (const HWND control = Box(box)) ::InvalidateRect(control, nullptr, FALSE);
}

void MainWindow::SetCaption(const std::string& caption) {
    ::SetWindowTextW(hwnd(), platform::win32::Widen(caption).c_str());
}

// Each dialog lives only for this call: RunModal returns when it closes, and its destructor then
// tears it down.
void MainWindow::ShowLoadDialog(const std::string& dropped) {
    LoadWindow dialog(vars_, dropped);
    dialog.Open(hwnd());
    dialog.RunModal();
}

void MainWindow::ShowAboutBox() {
    AboutWindow about;
    about.Open(hwnd());
    about.RunModal();
}

void MainWindow::ShowLevelWindow(forms::LevelSource source) {
    LevelWindow level(vars_.art, std::move(source));
    level.Open(hwnd());
    level.RunModal();
}

void MainWindow::CopyToClipboard(const forms::ClipboardPicture& picture) {
    // A 24-bit bottom-up device-independent bitmap, the clipboard's common picture format.
    const auto stride = static_cast<std::size_t>((picture.width * 3 + 3) / 4 * 4);
    const std::size_t size = sizeof(BITMAPINFOHEADER) + stride * picture.height;
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) return;
    auto* bytes = static_cast<std::uint8_t*>(::GlobalLock(memory));
    if (bytes == nullptr) {
        ::GlobalFree(memory);
        return;
    }
    std::memset(bytes, 0, size);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = picture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * picture.height);
    std::memcpy(bytes, &header, sizeof header);
    for (int y = 0; y < picture.height; ++y) {
        // The bitmap is bottom-up, so the picture's top row (y = 0) goes into the last row in
        // memory.
        std::uint8_t* row = bytes + sizeof header + stride * (picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            color::StoreBgr(
                row + 3 * x,
                color::FromRgb32(picture.pixels[static_cast<std::size_t>(y) * picture.width + x]));
        }
    }
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(hwnd())) {
        ::GlobalFree(memory);
        return;
    }
    ::EmptyClipboard();
    // On success the clipboard owns the memory; it is freed here only if SetClipboardData fails.
    if (::SetClipboardData(CF_DIB, memory) == nullptr) ::GlobalFree(memory);
    ::CloseClipboard();
}

void MainWindow::DrawControl(const forms::Control& control, const DRAWITEMSTRUCT& item) {
    // Only indexed shapes, the palette swatches, are drawn here; the black fill shows as a
    // one-pixel border around the inset swatch colour.
    if (control.kind != forms::ControlKind::Shape || control.index < 0) return;
    // A filled square inside a one-pixel black border.
    ::FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    RECT inside = item.rcItem;
    ::InflateRect(&inside, -1, -1);
    const HBRUSH fill = ::CreateSolidBrush(SwatchColor(control.index));
    ::FillRect(item.hDC, &inside, fill);
    ::DeleteObject(fill);
}

void MainWindow::ContextMenu(const forms::Control& control, POINT at) {
    // The items are asked for each time, as they are then.
    PopUpMenu(hwnd(), at, form_->ContextMenuOf(control.name));
}

void MainWindow::CloseRequested() {
    ::DestroyWindow(hwnd());
    ::PostQuitMessage(0);
}

}  // namespace ripper::ui::win32
