// make-screenshot FILE.png [LOAD.png]: grabs the main window as a user sees it after loading the
// bundled samples (Sonic 1, then Sonic 2, whose load empties the 256x256 table it does not fill)
// and moving the three scroll bars, and the load dialog as it stands with the Sonic 2 sample of
// the installed package picked. Run it offscreen:
// QT_QPA_PLATFORM=offscreen make-screenshot x.png x-load.png
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "forms/load_form.h"
#include "platform/files.h"
#include "sample_art.h"
#include "testing/scripted_dialogs.h"
#include "ui/load_dialog.h"
#include "ui/main_window.h"

using namespace ripper;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make-screenshot FILE.png [LOAD.png]\n");
        return 2;
    }
    QApplication app(argc, argv);
    platform::ScriptedDialogs dialogs;  // answers the notices
    const platform::ScopedDialogs scope(dialogs);
    levelart::ModVars& vars = levelart::RunModVars();
    const std::string folder = platform::ProgramFolder();
    if (!forms::LoadSaveState(vars,
                                 folder + "/" + samples::SampleFileName(levelart::LoadAs::Sonic1),
                                 "Sonic 1 Save State"))
        return 1;

    ui::frmMain window(vars);
    bool loadShot = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ui::frmLoad*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        const std::string sample = samples::SampleFileName(levelart::LoadAs::Sonic2);
        dialog->cmbLoadAs->setCurrentIndex(1);
        if (argc == 3) {
            dialog->txtFile->setText(QString::fromStdString("/usr/lib/kestova-ripper/" + sample));
            dialog->cmdLoad->setFocus();
            QApplication::processEvents();
            loadShot = dialog->grab().save(argv[2]);
        }
        dialog->txtFile->setText(QString::fromStdString(folder + "/" + sample));
        dialog->cmdLoad->click();
    });
    window.Form_Load();
    window.show();
    window.VScroll2->setValue(100);
    window.VScroll3->setValue(3);
    window.VScroll1->setValue(12);
    QApplication::processEvents();
    if (!window.grab().save(argv[1]) || !loadShot) {
        std::fprintf(stderr, "make-screenshot: %s: cannot be written\n",
                     loadShot ? argv[1] : argv[2]);
        return 1;
    }
    return 0;
}
