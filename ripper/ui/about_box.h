// The About box: who made the tool, whose documentation it stands on, who is thanked.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace ripper::ui {

class frmAbout : public QDialog {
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
};

}  // namespace ripper::ui
