#include "ui/swatch.h"

#include <QPainter>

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
    painter.fillRect(rect().adjusted(1, 1, -1, -1),
                     QColor(fill_ & 0xFF, (fill_ >> 8) & 0xFF, (fill_ >> 16) & 0xFF));
}

}  // namespace ripper::ui
