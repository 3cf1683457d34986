#include "ui/about_box.h"

#include "ui/form_builder.h"

namespace ripper::ui {

QPoint frmAbout::ScreenPlace() {
    const forms::ScreenPlace place = forms::AboutTable().place.value();
    return QPoint(forms::Px(place.left), forms::Px(place.top));
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      form_(*this) {
    BuildForm(this, forms::AboutTable());
    Label1 = Made<QLabel>(this, "Label1");
    Label2 = Made<QLabel>(this, "Label2");
    Label3 = Made<QLabel>(this, "Label3");
    Label4 = Made<QLabel>(this, "Label4");
    Label5 = Made<QLabel>(this, "Label5");
    Label6 = Made<QLabel>(this, "Label6");
    Label7 = Made<QLabel>(this, "Label7");
    Command1 = Made<QPushButton>(this, "Command1");
    Label9 = Made<QLabel>(this, "Label9");
    Label8 = Made<QLabel>(this, "Label8");
    // The address can be selected with the mouse and copied from the label's menu, but a click
    // must not take the focus from "Ok", which setting the flags alone would allow.
    Label8->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label8->setFocusPolicy(Qt::NoFocus);

    BindCommands(this, form_.Commands());
}

}  // namespace ripper::ui
