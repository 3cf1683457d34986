#include "ui/win32/win32_dialogs.h"

#include <array>

#include "core/color.h"
#include "platform/win32/text.h"
#include "ui/win32/windows_api.h"

namespace ripper::ui::win32 {

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// The window the dialog belongs to: the one in front of this program, if any.
HWND Owner() { return ::GetActiveWindow(); }

// Windows' own separators, which every version of the dialogs understands.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

// Room for a long path; the dialog says so when a choice does not fit.
constexpr DWORD kPathRoom = 32768;

platform::SaveChoice FileDialog(const platform::FileDialogSetup& setup, bool save) {
    const std::wstring filters = FilterList(setup.filters);
    const std::wstring folder = SystemPath(setup.initialFolder);
    const std::wstring title = Widen(setup.title);
    std::wstring path(kPathRoom, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Owner();
    dialog.lpstrFilter = setup.filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathRoom;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // No default extension: a name is used as typed, as the forms expect.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    dialog.Flags |= save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    if (!chosen) return {};
    path.resize(path.find(L'\0'));
    // The filter shown when the dialog was closed, counted from 1.
    const std::size_t filter = dialog.nFilterIndex > 0 ? dialog.nFilterIndex - 1 : 0;
    return {Narrow(path), filter < setup.filters.size() ? filter : 0};
}

}  // namespace

std::wstring FilterList(const std::vector<platform::FileFilter>& filters) {
    std::wstring list;
    for (const platform::FileFilter& filter : filters) {
        list += Widen(filter.description);
        list += L'\0';
        list += Widen(filter.pattern);
        list += L'\0';
    }
    list += L'\0';
    return list;
}

platform::Answer Win32Dialogs::MessageBox(const std::string& text, const std::string& title,
                                          platform::Icon icon, platform::Buttons buttons) {
    UINT style = buttons == platform::Buttons::YesNo ? MB_YESNO : MB_OK;
    switch (icon) {
        case platform::Icon::Error:
            style |= MB_ICONERROR;
            break;
        case platform::Icon::Information:
            style |= MB_ICONINFORMATION;
            break;
        case platform::Icon::Question:
            style |= MB_ICONQUESTION;
            break;
        case platform::Icon::None:
            break;
    }
    const HWND owner = Owner();
    if (owner == nullptr) style |= MB_TASKMODAL;
    const int answer =
        ::MessageBoxW(owner, Widen(text).c_str(),
                      Widen(title.empty() ? platform::kAppTitle : title).c_str(), style);
    if (buttons == platform::Buttons::YesNo)
        return answer == IDYES ? platform::Answer::Yes : platform::Answer::No;
    return platform::Answer::Ok;
}

std::string Win32Dialogs::OpenFile(const platform::FileDialogSetup& setup) {
    return FileDialog(setup, false).path;
}

std::string Win32Dialogs::SaveFile(const platform::FileDialogSetup& setup) {
    return SaveFileAs(setup).path;
}

platform::SaveChoice Win32Dialogs::SaveFileAs(const platform::FileDialogSetup& setup) {
    return FileDialog(setup, true);
}

platform::ColorChoice Win32Dialogs::ChooseColor() {
    // The dialog's custom colours live as long as the program, as users expect of them.
    static std::array<COLORREF, 16> custom{};
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Owner();
    dialog.rgbResult = RGB(0, 0, 0);
    dialog.lpCustColors = custom.data();
    dialog.Flags = CC_RGBINIT | CC_ANYCOLOR;
    if (!::ChooseColorW(&dialog)) return {};
    // A COLORREF is the packed colour already.
    return {color::ToColorRef(color::FromColorRef(dialog.rgbResult)), true};
}

}  // namespace ripper::ui::win32
