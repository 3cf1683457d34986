// The About box: a Qt view over the About form - who made the tool, whose documentation it
// stands on, who is thanked.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "forms/about_form.h"

namespace ripper::ui {

class frmAbout : public QDialog, public forms::AboutView {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QPushButton* Command1;
    QLabel* Label9;
    QLabel* Label8;

    // Where the box stands on the screen, whatever the system would choose.
    static QPoint ScreenPlace();

    void Close() override { accept(); }

private:
    forms::AboutForm form_;
};

}  // namespace ripper::ui
