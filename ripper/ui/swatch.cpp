#include "ui/swatch.h"

#include <QPainter>

#include "core/color.h"

namespace ripper::ui {

SwatchShape::SwatchShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void SwatchShape::setFillColor(std::uint32_t packed) {
    if (packed == fill_) return;
    fill_ = packed;
    update();
}

void SwatchShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const color::Rgb fill = color::FromColorRef(fill_);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor(fill.R, fill.G, fill.B));
}

}  // namespace ripper::ui
