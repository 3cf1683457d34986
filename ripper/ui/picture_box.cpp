#include "ui/picture_box.h"

#include <QImage>
#include <QPainter>

namespace ripper::ui {

PictureBox::PictureBox(QWidget* parent, const QRect& place)
    : QWidget(parent), surface_(platform::CreateTargetSurface(place.width(), place.height())) {
    setGeometry(place);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() { platform::ReleaseTargetSurface(surface_); }

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const platform::TargetView view = platform::ViewTarget(surface_);
    if (view.pixels.empty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The surface holds Qt's own 32-bit pixels: shown as they are, neither copied nor converted.
    const QImage image(reinterpret_cast<const uchar*>(view.pixels.data()), view.width, view.height,
                       static_cast<qsizetype>(view.width) * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
}

}  // namespace ripper::ui
