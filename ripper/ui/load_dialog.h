// The load dialog: a Qt view over the load form, where the user names a save state, says which
// game it comes from, and loads it.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "forms/load_form.h"
#include "levelart/tables.h"
#include "ui/picture_box.h"

namespace ripper::ui {

class frmLoad : public QDialog, public forms::LoadView {
    Q_OBJECT

public:
    // Built afresh for every showing; the file box starts with the last save state's path, or
    // with the path of a file dropped onto the main window. A file dropped onto the dialog is
    // taken as if chosen with "...". The file box's path is recognised when typing in it
    // pauses or it loses the focus.
    explicit frmLoad(levelart::ModVars& vars, QWidget* parent = nullptr,
                     const std::string& dropped = {});

    QGroupBox* frmSave;
    QLineEdit* txtFile;
    QPushButton* cmdBrowse;
    QGroupBox* frmLoadAs;  // the "Load as" frame; its object name is "frmLoad", as the form's
    QComboBox* cmbLoadAs;
    QPushButton* cmdDisc;  // "Disc image...", shown for the CD kind
    QLineEdit* txtDisc;
    QPushButton* cmdRom;  // "ROM...", shown for a kind that keeps its layout in the ROM
    QLineEdit* txtRom;
    QPushButton* cmdLoad;
    QPushButton* cmdCancel;
    PictureBox* picScreen;  // the chosen state's screen

    std::string FileText() const override;
    void SetFileText(const std::string& text) override;
    std::string KindText() const override;
    void SetKindList(const std::vector<std::string>& items, int shown) override;
    std::string FieldText(forms::LoadField field) const override;
    void SetFieldText(forms::LoadField field, const std::string& text) override;
    void ShowField(forms::LoadField field) override;
    void Close(bool loaded) override;
    platform::HDC ScreenSurface() override { return picScreen->hDC(); }
    void RepaintScreen() override { picScreen->update(); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLineEdit* FieldBox(forms::LoadField field) const;

    QTimer settle_;  // restarted by every change of the file box
    forms::LoadForm form_;
};

}  // namespace ripper::ui
