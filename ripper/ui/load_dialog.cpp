#include "ui/load_dialog.h"

#include "levelart/load_sequence.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "ui/twips.h"
#include "ui/window_icon.h"

namespace ripper::ui {

namespace {

template <typename Widget, typename... Args>
Widget* Make(QWidget* parent, const char* name, QRect place, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

}  // namespace

frmLoad::frmLoad(levelart::ModVars& vars, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      vars_(vars) {
    setObjectName("frmLoad");
    setWindowTitle("Load a Save State");
    setWindowIcon(WindowIcon());
    setFixedSize(TwipsSize(4620, 1785));
    setFont(FormFont());

    frmSave = Make<QGroupBox>(this, "frmSave", TwipsRect(120, 120, 4215, 735), "Save State");
    txtFile = Make<QLineEdit>(frmSave, "txtFile", TwipsRect(240, 240, 3495, 285));
    cmdBrowse = Make<QPushButton>(frmSave, "cmdBrowse", TwipsRect(3720, 240, 255, 255), "...");
    frmLoadAs = Make<QGroupBox>(this, "frmLoad", TwipsRect(120, 960, 2655, 735), "Load as");
    cmbLoadAs = Make<QComboBox>(frmLoadAs, "cmbLoadAs", TwipsRect(120, 240, 2415, 315));
    cmdLoad = Make<QPushButton>(this, "cmdLoad", TwipsRect(2880, 960, 1695, 375), "Load");
    cmdCancel = Make<QPushButton>(this, "cmdCancel", TwipsRect(2880, 1320, 1695, 375), "Cancel");

    // The kind list takes typed text too: the load works on the text, not on a position.
    cmbLoadAs->setEditable(true);
    cmbLoadAs->setInsertPolicy(QComboBox::NoInsert);
    // A typed text is used exactly as typed. The completer an editable combo box gets would
    // complete it, and its case-insensitive matching makes Return and losing the focus replace
    // it with an item of another case; without it the box matches items only exactly.
    cmbLoadAs->setCompleter(nullptr);
    for (levelart::LoadAs kind : levelart::kAllKinds) cmbLoadAs->addItem(levelart::ItemText(kind));
    cmbLoadAs->setCurrentIndex(0);
    txtFile->setText(QString::fromStdString(vars_.context.SaveStatePath));

    setTabOrder(frmSave, txtFile);
    setTabOrder(txtFile, cmdBrowse);
    setTabOrder(cmdBrowse, frmLoadAs);
    setTabOrder(frmLoadAs, cmbLoadAs);
    setTabOrder(cmbLoadAs, cmdLoad);
    setTabOrder(cmdLoad, cmdCancel);
    txtFile->setFocus();

    // Enter in the file box must not close the dialog by itself: only "Load" loads.
    cmdLoad->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdBrowse->setAutoDefault(false);

    connect(cmdBrowse, &QPushButton::clicked, this, &frmLoad::cmdBrowse_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &frmLoad::cmdLoad_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLoad::cmdCancel_Click);
}

void frmLoad::cmdBrowse_Click() {
    const std::string path = platform::CurrentDialogs().OpenFile(
        {platform::ProgramFolder(), "Open a Sonic Gens Savestate", {{"Gens Savestate", "*.gs?"}}});
    // A cancelled browse leaves the file box as it was.
    if (!path.empty()) txtFile->setText(QString::fromStdString(path));
}

void frmLoad::cmdLoad_Click() {
    if (levelart::LoadSaveState(vars_, txtFile->text().toStdString(),
                                cmbLoadAs->currentText().toStdString()))
        accept();
}

void frmLoad::cmdCancel_Click() { reject(); }

}  // namespace ripper::ui
