#include "ui/main_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "core/color.h"
#include "ui/about_box.h"
#include "ui/form_builder.h"
#include "ui/level_window.h"
#include "ui/load_dialog.h"

namespace ripper::ui {

frmMain::frmMain(levelart::ModVars& vars, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      vars_(vars) {
    BuildForm(this, forms::MainTable());
    cmdLoad = Made<QPushButton>(this, "cmdLoad");
    VScroll2 = Made<QScrollBar>(this, "VScroll2");
    Picture1 = Made<PictureBox>(this, "Picture1");
    Picture2 = Made<PictureBox>(this, "Picture2");
    VScroll3 = Made<QScrollBar>(this, "VScroll3");
    cmdSave16x16 = Made<QPushButton>(this, "cmdSave16x16");
    cmdSave128x128 = Made<QPushButton>(this, "cmdSave128x128");
    Command1 = Made<QPushButton>(this, "Command1");
    cmdAbout = Made<QPushButton>(this, "cmdAbout");
    Picture3 = Made<PictureBox>(this, "Picture3");
    VScroll1 = Made<QScrollBar>(this, "VScroll1");
    cmd256x256 = Made<QPushButton>(this, "cmd256x256");
    for (int n = 0; n < 64; ++n)
        shpPallete[n] = Made<SwatchShape>(this, QString("shpPallete(%1)").arg(n));

    setAcceptDrops(true);
    form_.emplace(vars_, *this);
    forms::MainForm& form = *form_;
    BindCommands(this, form.Commands());

    // The menus are the form's, so that every window offers the same ones: a control has one
    // when the form gives it items, and the items are asked for each time, as they are then.
    for (const forms::Control& control : forms::MainTable().controls) {
        if (form.ContextMenuOf(control.name).empty()) continue;
        QWidget* widget = Made<QWidget>(this, QString::fromStdString(forms::ControlName(control)));
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [&form, widget, name = control.name](const QPoint& at) {
                    PopUpMenu(widget, at, form.ContextMenuOf(name));
                });
    }
}

PictureBox* frmMain::Box(forms::Picture box) const {
    switch (box) {
        case forms::Picture::Picture1:
            return Picture1;
        case forms::Picture::Picture2:
            return Picture2;
        case forms::Picture::Picture3:
            return Picture3;
    }
    return nullptr;
}

void frmMain::SetSwatchColor(int n, std::uint32_t packed) { shpPallete[n]->setFillColor(packed); }

platform::HDC frmMain::PictureSurface(forms::Picture box) { return Box(box)->hDC(); }

void frmMain::RepaintPicture(forms::Picture box) { Box(box)->update(); }

void frmMain::ShowLoadDialog(const std::string& dropped) {
    frmLoad dialog(vars_, this, dropped);
    dialog.exec();
}

void frmMain::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event) {
    if (const std::optional<std::string> path = DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        form_->FileDropped(*path);
    }
}

void frmMain::ShowAboutBox() {
    frmAbout about(this);
    about.exec();
}

void frmMain::ShowLevelWindow(forms::LevelSource source) {
    frmLevel level(vars_.art, std::move(source), this);
    level.exec();
}

void frmMain::CopyToClipboard(const forms::ClipboardPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x)
            row[x] = color::ToArgb32(
                color::FromRgb32(picture.pixels[static_cast<std::size_t>(y) * picture.width + x]));
    }
    QGuiApplication::clipboard()->setImage(image);
}

}  // namespace ripper::ui
