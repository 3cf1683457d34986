// Checks of a Qt form against its control table: that every control of the table is there as the
// right widget, in its place, parent and caption, and that the Tab key walks the table's order.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "forms/form_table.h"
#include "platform/surface.h"
#include "ui/picture_box.h"
#include "ui/swatch.h"

namespace ripper::testing {

inline QString QtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A table's place at 15 twips to the pixel.
inline QRect PixelPlace(const forms::TwipsRect& r) {
    return QRect(r.left / 15, r.top / 15, r.width / 15, r.height / 15);
}

// The controls that the Tab key visits, in its order.
inline std::vector<const forms::Control*> TabOrder(const forms::FormTable& table) {
    std::vector<const forms::Control*> order;
    for (const forms::Control& c : table.controls)
        if (c.tabIndex != forms::kNoTab) order.push_back(&c);
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

inline void CheckControl(QWidget* form, const forms::Control& c) {
    using K = forms::ControlKind;
    const QString name = QString::fromStdString(forms::ControlName(c));
    QWidget* w = form->findChild<QWidget*>(name);
    QVERIFY2(w != nullptr, qPrintable(name));
    QWidget* parent = c.parent.empty() ? form : form->findChild<QWidget*>(QtText(c.parent));
    QVERIFY2(parent != nullptr && w->parentWidget() == parent, qPrintable(name));
    QCOMPARE(w->geometry(), PixelPlace(c.place));
    const QString caption = QtText(c.caption);
    switch (c.kind) {
        case K::Frame: {
            auto* frame = qobject_cast<QGroupBox*>(w);
            QVERIFY2(frame, qPrintable(name));
            QCOMPARE(frame->title(), caption);
            break;
        }
        case K::Button: {
            auto* button = qobject_cast<QPushButton*>(w);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->isDefault(), c.isDefault);
            QCOMPARE(button->autoDefault(), c.isDefault);
            break;
        }
        case K::TextBox:
            QVERIFY2(qobject_cast<QLineEdit*>(w), qPrintable(name));
            break;
        case K::ComboBox: {
            auto* combo = qobject_cast<QComboBox*>(w);
            QVERIFY2(combo, qPrintable(name));
            QVERIFY(combo->isEditable());
            QVERIFY(combo->completer() == nullptr);
            break;
        }
        case K::Label: {
            auto* label = qobject_cast<QLabel*>(w);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
            break;
        }
        case K::ScrollBar: {
            auto* bar = qobject_cast<QScrollBar*>(w);
            QVERIFY2(bar, qPrintable(name));
            QCOMPARE(bar->orientation(), Qt::Vertical);
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), c.max);
            QCOMPARE(bar->singleStep(), 1);
            QCOMPARE(bar->pageStep(), 1);
            QVERIFY(!bar->hasTracking());
            break;
        }
        case K::PictureBox: {
            auto* picture = qobject_cast<ui::PictureBox*>(w);
            QVERIFY2(picture, qPrintable(name));
            QCOMPARE(picture->focusPolicy(),
                     c.tabIndex == forms::kNoTab ? Qt::NoFocus : Qt::TabFocus);
            const platform::TargetView surface = platform::ViewTarget(picture->hDC());
            QCOMPARE(QSize(surface.width, surface.height), picture->size());
            break;
        }
        case K::Shape: {
            auto* shape = qobject_cast<ui::SwatchShape*>(w);
            QVERIFY2(shape, qPrintable(name));
            QCOMPARE(shape->focusPolicy(), Qt::NoFocus);
            break;
        }
        case K::Option: {
            auto* option = qobject_cast<QRadioButton*>(w);
            QVERIFY2(option, qPrintable(name));
            QCOMPARE(option->text(), caption);
            break;
        }
        case K::List: {
            auto* list = qobject_cast<QComboBox*>(w);
            QVERIFY2(list, qPrintable(name));
            QVERIFY(!list->isEditable());
            break;
        }
    }
}

// The form's name, title and size (the table's, or the height given), and every control of the
// table and no other.
inline void CheckAgainstTable(QWidget* form, const forms::FormTable& table, int height = -1) {
    QCOMPARE(form->objectName(), QtText(table.name));
    QCOMPARE(form->windowTitle(), QtText(table.caption));
    QCOMPARE(form->size(), QSize(table.width / 15, (height < 0 ? table.height : height) / 15));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    for (const forms::Control& c : table.controls) {
        CheckControl(form, c);
        if (QTest::currentTestFailed()) return;
    }
    // The focus chain holds the controls in tab order, those that take no focus included.
    const std::vector<const forms::Control*> order = TabOrder(table);
    QStringList expected, chain;
    for (const forms::Control* c : order)
        expected << QString::fromStdString(forms::ControlName(*c));
    QWidget* w = form->nextInFocusChain();
    for (int guard = 0; guard < 500 && w != form; ++guard, w = w->nextInFocusChain())
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    QCOMPARE(chain, expected);
    int named = 0;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) ++named;
    QCOMPARE(named, static_cast<int>(table.controls.size()));
}

// The named control that has the focus (the combo box for its edit field).
inline QString FocusedControl() {
    QWidget* w = QApplication::focusWidget();
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith("qt_")))
        w = w->parentWidget();
    return w ? w->objectName() : QString("(none)");
}

// Shows the form: the focus starts on the first control in tab order that takes it, and Tab and
// Shift+Tab visit every such control in the table's order and back, round to the start (the
// controls the form hides left out).
inline void CheckTabWalk(QWidget* form, const forms::FormTable& table) {
    const std::vector<const forms::Control*> order = TabOrder(table);
    QStringList expected;
    for (const forms::Control* c : order) {
        QWidget* w = form->findChild<QWidget*>(QString::fromStdString(forms::ControlName(*c)));
        QVERIFY(w);
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden()) expected << w->objectName();
    }
    QVERIFY(!expected.isEmpty());
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(FocusedControl(), expected.first());

    QStringList forward{FocusedControl()};
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << FocusedControl();
    }
    QCOMPARE(forward, expected + QStringList{expected.first()});
    QStringList backward;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backward.prepend(FocusedControl());
    }
    QCOMPARE(backward, expected);
}

// A widget as it paints itself, without its window's background, which Qt would fill in; a
// frame without what it holds.
inline QImage PaintedAlone(QWidget* w, bool withChildren) {
    QImage alone(w->size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    w->render(&alone, QPoint(), QRegion(),
              withChildren ? QWidget::DrawChildren : QWidget::RenderFlags());
    return alone;
}

// Every control of a shown form is seen where it stands. Siblings lie one over another as the
// forms' stacking says (a frame's controls are its children, over it anyway); and the form shows
// what the controls paint alone, laid over its background in that order from the bottom up, to
// within the rounding of the blends. Each control is seen somewhere.
inline void CheckEveryControlIsSeen(QWidget* form, const forms::FormTable& table) {
    std::vector<const forms::Control*> order;
    std::vector<QWidget*> widgets;
    std::map<QWidget*, QStringList> stacked;
    for (const forms::Control* c : forms::StackingOrder(table)) {
        QWidget* w = form->findChild<QWidget*>(QString::fromStdString(forms::ControlName(*c)));
        QVERIFY(w);
        if (w->isHidden()) continue;  // hidden by the form, as the load dialog's field row
        order.push_back(c);
        widgets.push_back(w);
        stacked[w->parentWidget()] << w->objectName();
    }
    for (const auto& [parent, names] : stacked) {
        QStringList shown;  // the parent's children, the top one first, as they lie
        const QObjectList children = parent->children();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (auto* w = qobject_cast<QWidget*>(*child); w && names.contains(w->objectName()))
                shown << w->objectName();
        QCOMPARE(shown, names);
    }

    QImage laid(form->size(), QImage::Format_ARGB32_Premultiplied);
    form->render(&laid, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    std::vector<QRect> places(order.size());
    {
        QPainter painter(&laid);
        for (std::size_t n = order.size(); n-- > 0;) {
            places[n] = QRect(widgets[n]->mapTo(form, QPoint(0, 0)), widgets[n]->size());
            const bool frame = order[n]->kind == forms::ControlKind::Frame;
            painter.drawImage(places[n].topLeft(), PaintedAlone(widgets[n], !frame));
        }
    }
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<int> seen(order.size()), unlike(order.size());
    std::vector<QPoint> first(order.size());
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // The control on top here, if any.
            std::size_t top = 0;
            while (top < order.size() && !places[top].contains(x, y)) ++top;
            const QRgb a = shot.pixel(x, y), b = laid.pixel(x, y);
            const bool same = std::abs(qRed(a) - qRed(b)) <= 2 &&
                              std::abs(qGreen(a) - qGreen(b)) <= 2 &&
                              std::abs(qBlue(a) - qBlue(b)) <= 2;
            if (top == order.size()) {
                QVERIFY2(same,
                         qPrintable(QString("the form is unlike itself at %1,%2").arg(x).arg(y)));
                continue;
            }
            ++seen[top];
            if (!same && unlike[top]++ == 0) first[top] = QPoint(x, y);
        }
    for (std::size_t n = 0; n < order.size(); ++n) {
        const QString name = widgets[n]->objectName();
        QVERIFY2(seen[n] > 0, qPrintable(name + " is nowhere seen"));
        QVERIFY2(unlike[n] == 0,
                 qPrintable(QString("%1 is unlike itself at %2 of %3 pixels, first at %4,%5")
                                .arg(name)
                                .arg(unlike[n])
                                .arg(seen[n])
                                .arg(first[n].x())
                                .arg(first[n].y())));
    }
}

}  // namespace ripper::testing
