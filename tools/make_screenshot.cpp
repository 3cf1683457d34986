// make-screenshot FILE.png: grabs the main window as a user sees it after loading the bundled
// samples (Sonic 1, then Sonic 2, so the 256x256 preview keeps the first level's tiles) and
// moving the three scroll bars. Run it offscreen: QT_QPA_PLATFORM=offscreen make-screenshot x.png
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "platform/scripted_dialogs.h"
#include "sample_art.h"
#include "ui/load_dialog.h"
#include "ui/main_window.h"

using namespace ripper;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-screenshot FILE.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    platform::ScriptedDialogs dialogs;  // answers the notices
    const platform::ScopedDialogs scope(dialogs);
    levelart::ModVars& vars = levelart::RunModVars();
    const std::string folder = platform::ProgramFolder();
    if (!levelart::LoadSaveState(vars, folder + "/" + samples::SampleFileName(levelart::LoadAs::Sonic1),
                                 "Sonic 1 Save State"))
        return 1;

    ui::frmMain window(vars);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ui::frmLoad*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->txtFile->setText(QString::fromStdString(
            folder + "/" + samples::SampleFileName(levelart::LoadAs::Sonic2)));
        dialog->cmbLoadAs->setCurrentIndex(1);
        dialog->cmdLoad->click();
    });
    window.Form_Load();
    window.show();
    window.VScroll2->setValue(100);
    window.VScroll3->setValue(3);
    window.VScroll1->setValue(12);
    QApplication::processEvents();
    if (!window.grab().save(argv[1])) {
        std::fprintf(stderr, "make-screenshot: %s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
