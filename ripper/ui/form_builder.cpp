#include "ui/form_builder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <map>
#include <vector>

#include "ui/picture_box.h"
#include "ui/swatch.h"
#include "ui/twips.h"
#include "ui/window_icon.h"

namespace ripper::ui {

using forms::ControlKind;

QWidget* MakeWidget(const forms::Control& control, QWidget* parent) {
    const QString caption = QtString(control.caption);
    switch (control.kind) {
        case ControlKind::Frame:
            return new QGroupBox(caption, parent);
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
            // Enter presses the default button and no other: a dialog without one (the load
            // dialog) is never closed by Enter in its file box.
            button->setAutoDefault(control.isDefault);
            button->setDefault(control.isDefault);
            return button;
        }
        case ControlKind::TextBox:
            return new QLineEdit(parent);
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // A typed text is used exactly as typed. The completer an editable combo box gets
            // would complete it, and its case-insensitive matching makes Return and losing the
            // focus replace it with an item of another case; without it the box matches items
            // only exactly.
            combo->setCompleter(nullptr);
            return combo;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setFocusPolicy(Qt::NoFocus);
            return label;
        }
        case ControlKind::ScrollBar: {
            // A dragged thumb reports once, when it is let go.
            auto* bar = new QScrollBar(Qt::Vertical, parent);
            bar->setRange(0, control.max);
            bar->setSingleStep(1);
            bar->setPageStep(1);
            bar->setTracking(false);
            return bar;
        }
        case ControlKind::PictureBox: {
            auto* picture = new PictureBox(parent, TwipsRect(control.place));
            // A box outside the tab order (the load dialog's screen preview) takes no focus.
            picture->setFocusPolicy(control.tabIndex == forms::kNoTab ? Qt::NoFocus : Qt::TabFocus);
            return picture;
        }
        case ControlKind::Shape:
            return new SwatchShape(parent);
        case ControlKind::Option:
            return new QRadioButton(caption, parent);
        case ControlKind::List:
            return new QComboBox(parent);
    }
    return nullptr;
}

QString QtString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void PopUpMenu(QWidget* widget, const QPoint& at, const forms::ContextMenu& items) {
    QMenu menu(widget);
    for (const forms::MenuItem& item : items) {
        QAction* action = menu.addAction(QString::fromStdString(item.caption));
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
    }
    const QAction* chosen = menu.exec(widget->mapToGlobal(at));
    const qsizetype index = menu.actions().indexOf(chosen);
    // Run after the menu is gone, so that a dialog the item opens is not under it.
    if (index >= 0) items[static_cast<std::size_t>(index)].run();
}

std::optional<std::string> DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return std::nullopt;
    return url.toLocalFile().toStdString();
}

void BindCommands(QWidget* window, const std::vector<forms::Command>& commands) {
    for (const forms::Command& command : commands) {
        QWidget* widget = window->findChild<QWidget*>(QtString(command.control));
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && command.click)
            QObject::connect(button, &QAbstractButton::clicked, window, command.click);
        else if (auto* bar = qobject_cast<QScrollBar*>(widget); bar && command.change)
            QObject::connect(bar, &QScrollBar::valueChanged, window, command.change);
        else if (auto* list = qobject_cast<QComboBox*>(widget); list && command.change)
            QObject::connect(list, &QComboBox::currentIndexChanged, window, command.change);
    }
}

void BuildForm(QWidget* form, const forms::FormTable& table) {
    form->setObjectName(QtString(table.name));
    form->setWindowTitle(QtString(table.caption));
    form->setWindowIcon(WindowIcon());
    form->setFixedSize(TwipsSize(table.width, table.height));
    form->setFont(FormFont());
    if (table.place) form->move(forms::Px(table.place->left), forms::Px(table.place->top));

    std::map<std::string_view, QWidget*> frames;
    std::map<const forms::Control*, QWidget*> made;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const forms::Control& control : table.controls) {
        QWidget* parent = control.parent.empty() ? form : frames.at(control.parent);
        QWidget* widget = MakeWidget(control, parent);
        widget->setObjectName(QString::fromStdString(forms::ControlName(control)));
        widget->setGeometry(TwipsRect(control.place));
        made[&control] = widget;
        if (control.kind == ControlKind::Frame) frames[control.name] = widget;
        if (control.tabIndex != forms::kNoTab) tabOrder.emplace_back(control.tabIndex, widget);
    }

    // Which control lies over which, as in every window: a frame's controls, its children, are
    // over it anyway; among siblings each is raised over those the stacking puts below it.
    const std::vector<const forms::Control*> stack = forms::StackingOrder(table);
    for (auto control = stack.rbegin(); control != stack.rend(); ++control) made[*control]->raise();

    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    for (const auto& [index, widget] : tabOrder)
        if (widget->focusPolicy() & Qt::TabFocus) {
            widget->setFocus();
            break;
        }
}

}  // namespace ripper::ui
