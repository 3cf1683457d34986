// The load dialog: the user names a save state, says which game it comes from, and loads it.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "levelart/tables.h"

namespace ripper::ui {

class frmLoad : public QDialog {
    Q_OBJECT

public:
    // Built afresh for every showing; the file box starts with the last save state's path.
    explicit frmLoad(levelart::ModVars& vars, QWidget* parent = nullptr);

    QGroupBox* frmSave;
    QLineEdit* txtFile;
    QPushButton* cmdBrowse;
    QGroupBox* frmLoadAs;  // the "Load as" frame; its object name is "frmLoad", as the form's
    QComboBox* cmbLoadAs;
    QPushButton* cmdLoad;
    QPushButton* cmdCancel;

public slots:
    void cmdBrowse_Click();
    void cmdLoad_Click();
    void cmdCancel_Click();

private:
    levelart::ModVars& vars_;
};

}  // namespace ripper::ui
