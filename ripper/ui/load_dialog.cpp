#include "ui/load_dialog.h"

#include "ui/form_builder.h"
#include "ui/twips.h"

namespace ripper::ui {

frmLoad::frmLoad(levelart::ModVars& vars, QWidget* parent, const std::string& dropped)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      form_(vars, *this, dropped) {
    setAcceptDrops(true);
    BuildForm(this, forms::LoadTable());
    frmSave = Made<QGroupBox>(this, "frmSave");
    txtFile = Made<QLineEdit>(this, "txtFile");
    cmdBrowse = Made<QPushButton>(this, "cmdBrowse");
    frmLoadAs = Made<QGroupBox>(this, "frmLoad");
    cmbLoadAs = Made<QComboBox>(this, "cmbLoadAs");
    cmdDisc = Made<QPushButton>(this, "cmdDisc");
    txtDisc = Made<QLineEdit>(this, "txtDisc");
    cmdRom = Made<QPushButton>(this, "cmdRom");
    txtRom = Made<QLineEdit>(this, "txtRom");
    cmdLoad = Made<QPushButton>(this, "cmdLoad");
    cmdCancel = Made<QPushButton>(this, "cmdCancel");
    picScreen = Made<PictureBox>(this, "picScreen");

    BindCommands(this, form_.Commands());
    settle_.setSingleShot(true);
    settle_.setInterval(forms::kRecogniseAfterPause);
    connect(&settle_, &QTimer::timeout, this, [this] { form_.FileTextSettled(); });
    connect(txtFile, &QLineEdit::textChanged, &settle_, qOverload<>(&QTimer::start));
    connect(txtFile, &QLineEdit::editingFinished, this, [this] {
        settle_.stop();
        form_.FileTextSettled();
    });
    connect(cmbLoadAs, &QComboBox::currentTextChanged, this, [this] { form_.KindTextChanged(); });
    form_.Form_Load();
}

std::string frmLoad::FileText() const { return txtFile->text().toStdString(); }

void frmLoad::SetFileText(const std::string& text) {
    txtFile->setText(QString::fromStdString(text));
}

std::string frmLoad::KindText() const { return cmbLoadAs->currentText().toStdString(); }

void frmLoad::SetKindList(const std::vector<std::string>& items, int shown) {
    cmbLoadAs->clear();
    for (const std::string& item : items) cmbLoadAs->addItem(QString::fromStdString(item));
    cmbLoadAs->setCurrentIndex(shown);
}

QLineEdit* frmLoad::FieldBox(forms::LoadField field) const {
    return field == forms::LoadField::DiscImage ? txtDisc
           : field == forms::LoadField::Rom     ? txtRom
                                                : nullptr;
}

std::string frmLoad::FieldText(forms::LoadField field) const {
    const QLineEdit* box = FieldBox(field);
    return box ? box->text().toStdString() : std::string();
}

void frmLoad::SetFieldText(forms::LoadField field, const std::string& text) {
    if (QLineEdit* box = FieldBox(field)) box->setText(QString::fromStdString(text));
}

void frmLoad::ShowField(forms::LoadField field) {
    cmdDisc->setVisible(field == forms::LoadField::DiscImage);
    txtDisc->setVisible(field == forms::LoadField::DiscImage);
    cmdRom->setVisible(field == forms::LoadField::Rom);
    txtRom->setVisible(field == forms::LoadField::Rom);
    const forms::FormTable& table = forms::LoadTable();
    setFixedSize(TwipsSize(table.width, table.height - (field == forms::LoadField::None
                                                             ? forms::kLoadFieldRow
                                                             : 0)));
}

void frmLoad::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void frmLoad::dropEvent(QDropEvent* event) {
    if (const std::optional<std::string> path = DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        form_.FileDropped(*path);
    }
}

void frmLoad::Close(bool loaded) {
    if (loaded)
        accept();
    else
        reject();
}

}  // namespace ripper::ui
