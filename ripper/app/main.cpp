// ripper: the window program. The main window's start-up shows the load dialog before the
// window itself appears.
#include <QApplication>
#include <cstdio>

#include "app/window_arguments.h"
#include "forms/load_form.h"
#include "levelart/tables.h"
#include "platform/dialogs.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/window_icon.h"

int main(int argc, char** argv) {
    if (const std::optional<std::string> text =
            ripper::app::PrintedInstead(argc, argv, RIPPER_VERSION)) {
        std::fputs(text->c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(ripper::platform::kAppTitle);
    QApplication::setWindowIcon(ripper::ui::WindowIcon());
    // Lets a desktop match the window to the installed menu entry.
    QGuiApplication::setDesktopFileName("kestova-ripper");

    ripper::ui::QtDialogs dialogs;
    const ripper::platform::ScopedDialogs scope(dialogs);
    ripper::ui::frmMain window(ripper::levelart::RunModVars());
    dialogs.setParent(&window);
    ripper::forms::AddFolderKinds();
    window.Form_Load();
    window.show();
    return app.exec();
}
