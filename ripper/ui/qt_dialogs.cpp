#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "core/color.h"

namespace ripper::ui {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

std::string ToUtf8(const QString& text) { return text.toStdString(); }

}  // namespace

QString QtFilter(const std::vector<platform::FileFilter>& filters) {
    QStringList entries;
    for (const platform::FileFilter& filter : filters)
        // Qt separates a filter's patterns with spaces where Windows has semicolons.
        entries << FromUtf8(filter.description) + " (" +
                       FromUtf8(filter.pattern).replace(';', ' ') + ")";
    return entries.join(";;");
}

QWidget* QtDialogs::parentWidget() const {
    return parent_ ? parent_.data() : QApplication::activeWindow();
}

platform::Answer QtDialogs::MessageBox(const std::string& text, const std::string& title,
                                       platform::Icon icon, platform::Buttons buttons) {
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
        case platform::Icon::Error:
            qtIcon = QMessageBox::Critical;
            break;
        case platform::Icon::Information:
            qtIcon = QMessageBox::Information;
            break;
        case platform::Icon::Question:
            qtIcon = QMessageBox::Question;
            break;
        case platform::Icon::None:
            break;
    }
    const QMessageBox::StandardButtons qtButtons =
        buttons == platform::Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                            : QMessageBox::StandardButtons(QMessageBox::Ok);
    QString body = FromUtf8(text);
    body.replace("\r\n", "\n");
    QMessageBox box(qtIcon, title.empty() ? platform::kAppTitle : FromUtf8(title), body, qtButtons,
                    parentWidget());
    const int answer = box.exec();
    if (buttons == platform::Buttons::YesNo)
        return answer == QMessageBox::Yes ? platform::Answer::Yes : platform::Answer::No;
    return platform::Answer::Ok;
}

std::string QtDialogs::OpenFile(const platform::FileDialogSetup& setup) {
    return ToUtf8(QFileDialog::getOpenFileName(parentWidget(), FromUtf8(setup.title),
                                               FromUtf8(setup.initialFolder),
                                               QtFilter(setup.filters)));
}

std::string QtDialogs::SaveFile(const platform::FileDialogSetup& setup) {
    return SaveFileAs(setup).path;
}

platform::SaveChoice QtDialogs::SaveFileAs(const platform::FileDialogSetup& setup) {
    const QString filters = QtFilter(setup.filters);
    QString chosen;
    const QString path = QFileDialog::getSaveFileName(
        parentWidget(), FromUtf8(setup.title), FromUtf8(setup.initialFolder), filters, &chosen);
    const qsizetype filter = filters.split(";;").indexOf(chosen);
    return {ToUtf8(path), filter > 0 ? static_cast<std::size_t>(filter) : 0};
}

platform::ColorChoice QtDialogs::ChooseColor() {
    const QColor color = QColorDialog::getColor(Qt::black, parentWidget());
    if (!color.isValid()) return {};
    return {color::ToColorRef({static_cast<std::uint8_t>(color.red()),
                               static_cast<std::uint8_t>(color.green()),
                               static_cast<std::uint8_t>(color.blue())}),
            true};
}

}  // namespace ripper::ui
