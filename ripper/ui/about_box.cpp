#include "ui/about_box.h"

#include "ui/twips.h"
#include "ui/window_icon.h"

namespace ripper::ui {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, QRect place, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

}  // namespace

QPoint frmAbout::ScreenPlace() { return QPoint(Px(2340), Px(1935)); }

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName("frmAbout");
    setWindowTitle("About Kestova and this Tool");
    setWindowIcon(WindowIcon());
    setFixedSize(TwipsSize(3795, 3600));
    setFont(FormFont());
    move(ScreenPlace());

    Label1 = MakeLabel(this, "Label1", TwipsRect(120, 240, 3135, 495),
                       "Made by Kestova, following the level\nhacking guide written by Hexwarden");
    Label2 = MakeLabel(this, "Label2", TwipsRect(120, 720, 3135, 255), "Special thanks to :");
    Label3 = MakeLabel(this, "Label3", TwipsRect(240, 960, 3495, 255),
                       "-Brannock (Support and help on data ripping)");
    Label4 =
        MakeLabel(this, "Label4", TwipsRect(240, 1200, 2535, 255), "-Quillfeather (C++ support)");
    Label5 = MakeLabel(this, "Label5", TwipsRect(240, 1440, 2535, 255),
                       "-Nibbler (Bit Shift explanation)");
    Label6 = MakeLabel(this, "Label6", TwipsRect(240, 1680, 2535, 255), "-Patchwork (Vexbit DLL)");
    Label7 =
        MakeLabel(this, "Label7", TwipsRect(240, 1920, 2535, 255), "-Pixelmoth (Bitmap routines)");
    Command1 = new QPushButton("Ok", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(TwipsRect(840, 2520, 2175, 375));
    Label9 = MakeLabel(this, "Label9", TwipsRect(120, 3000, 2775, 255), "Hexwarden Home Page:");
    Label8 = MakeLabel(this, "Label8", TwipsRect(120, 3240, 3615, 255),
                       "https://hexwarden.example.org/");
    // The address can be selected with the mouse and copied from the label's menu, but a click
    // must not take the focus from "Ok", which setting the flags alone would allow.
    Label8->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label8->setFocusPolicy(Qt::NoFocus);

    Command1->setDefault(true);
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace ripper::ui
