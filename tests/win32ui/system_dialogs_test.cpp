// The system's dialogs as the dialogs backend of the Windows window.
#include "win32ui.h"

namespace ripper::win32ui_test {
namespace {

// The system's dialogs: a message box with the application's title when it has none, and its
// buttons; the file dialogs with their title, filters, initial folder, the name as typed and the
// type chosen; the colour dialog's colour packed.
TEST_F(Win32WindowTest, TheSystemsDialogs) {
    ui::win32::Win32Dialogs system;
    for (const auto& [title, buttons] : {std::pair{std::string(), platform::Buttons::YesNo},
                                         std::pair{std::string("Error!"), platform::Buttons::Ok}}) {
        const std::wstring shownTitle = Wide(title.empty() ? "Kestova Ripping Tool" : title);
        bool seen = false;
        Soon soon(
            [&] {
                const HWND box = ThreadWindow(L"#32770", shownTitle);
                ASSERT_NE(box, nullptr);
                seen = true;
                const bool yesNo = buttons == platform::Buttons::YesNo;
                EXPECT_EQ(::GetDlgItem(box, IDYES) != nullptr, yesNo);
                EXPECT_EQ(::GetDlgItem(box, IDNO) != nullptr, yesNo);
                ::PostMessageW(box, WM_COMMAND, yesNo ? IDYES : IDOK, 0);
            },
            [&] { return ThreadWindow(L"#32770", shownTitle) != nullptr; });
        const platform::Answer answer =
            system.MessageBox("Some words.", title, platform::Icon::Error, buttons);
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, buttons == platform::Buttons::YesNo ? platform::Answer::Yes
                                                              : platform::Answer::Ok);
    }

    // A name without an extension comes back as typed, in the initial folder, with the type
    // chosen.
    const std::string inFolder = folder->path();
    std::vector<std::string> filters;
    Soon soon(
        [&] {
            const HWND dialog = ThreadWindow(L"#32770", L"Dump the sheet");
            ASSERT_NE(dialog, nullptr);
            const HWND types = ::GetDlgItem(dialog, 0x470);  // the file type list
            for (int i = 0; i < ::SendMessageW(types, CB_GETCOUNT, 0, 0); ++i) {
                wchar_t text[128] = {};
                ::SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                filters.push_back(platform::win32::Narrow(text));
            }
            ::SendMessageW(types, CB_SETCURSEL, 1, 0);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK),
                           reinterpret_cast<LPARAM>(types));
            HWND name = ::GetDlgItem(dialog, 0x47C);  // the file name box
            if (name == nullptr) name = ::GetDlgItem(dialog, 0x480);
            ::SetWindowTextW(name, L"sheet");
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return ThreadWindow(L"#32770", L"Dump the sheet") != nullptr; });
    const platform::SaveChoice choice = system.SaveFileAs(
        {inFolder, "Dump the sheet", {{"Windows Bitmap", "*.bmp"}, {"PNG image", "*.png"}}});
    const std::string& saved = choice.path;
    EXPECT_EQ(filters, (std::vector<std::string>{"Windows Bitmap", "PNG image"}));
    EXPECT_EQ(choice.filter, 1u);
    std::string expected = inFolder + "\\sheet";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    std::string got = saved;
    std::replace(got.begin(), got.end(), '/', '\\');
    EXPECT_STRCASEEQ(got.c_str(), expected.c_str());

    Soon cancel(
        [&] {
            const HWND dialog = ThreadWindow(L"#32770", L"Pick one");
            ASSERT_NE(dialog, nullptr);
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [] { return ThreadWindow(L"#32770", L"Pick one") != nullptr; });
    EXPECT_EQ(system.OpenFile({inFolder, "Pick one", {{"Gens Savestate", "*.gs?"}}}), "");

    Soon color(
        [&] {
            const HWND dialog = ThreadWindow(L"#32770");
            ASSERT_NE(dialog, nullptr);
            // The red, green and blue boxes of the custom colour.
            ::SetDlgItemInt(dialog, 0x2C2, 0x11, FALSE);
            ::SetDlgItemInt(dialog, 0x2C3, 0x22, FALSE);
            ::SetDlgItemInt(dialog, 0x2C4, 0x33, FALSE);
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return ThreadWindow(L"#32770") != nullptr; });
    const platform::ColorChoice chosen = system.ChooseColor();
    EXPECT_TRUE(chosen.confirmed);
    EXPECT_EQ(chosen.color, 0x11u + 256u * 0x22 + 65536u * 0x33);
}

}  // namespace
}  // namespace ripper::win32ui_test
