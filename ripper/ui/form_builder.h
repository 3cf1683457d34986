// Builds a Qt form from its control table: the form's name, title, size and font, and one widget
// per control, so that the Qt window and every other window show the same forms.
#pragma once

#include <QMimeData>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/commands.h"
#include "forms/context_menu.h"
#include "forms/form_table.h"

namespace ripper::ui {

// Makes the controls in table order (see MakeWidget) with their names, places, captions and tab
// order, stacks them as forms::StackingOrder says, and gives the focus to the first control in
// tab order that takes it.
void BuildForm(QWidget* form, const forms::FormTable& table);

// Shows a form's context menu at `at` (in the widget's coordinates) until the user chooses an
// item or leaves it, then runs the item chosen once the menu has closed.
void PopUpMenu(QWidget* widget, const QPoint& at, const forms::ContextMenu& items);

// The path of the one local file a drag carries (UTF-8), or nothing: a window takes a save state
// dropped onto it.
std::optional<std::string> DroppedFile(const QMimeData* data);

// The widget of a control of the tables, its caption set; a frame is a QGroupBox, a button a
// QPushButton, a text box a QLineEdit, a combo box an editable QComboBox (a list one that is
// not), a label a QLabel, a scroll bar a vertical QScrollBar, a picture box a PictureBox, a shape
// a SwatchShape and an option a QRadioButton.
QWidget* MakeWidget(const forms::Control& control, QWidget* parent);

// Binds a form's commands to the widgets of those names under the window: a button's click (an
// option's too), a scroll bar's new value, the item chosen in a list.
void BindCommands(QWidget* window, const std::vector<forms::Command>& commands);

// A text of the control tables (UTF-8) as Qt holds it.
QString QtString(std::string_view text);

// A control that BuildForm made, by its name ("shpPallete(5)" for an array's element).
template <typename Widget>
Widget* Made(QWidget* form, const QString& name) {
    Widget* widget = form->findChild<Widget*>(name);
    Q_ASSERT(widget != nullptr);
    return widget;
}

}  // namespace ripper::ui
