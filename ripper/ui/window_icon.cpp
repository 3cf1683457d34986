#include "ui/window_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace ripper::ui {

namespace {

// One 16x16 icon tile: four 8x8 quarters in four palette colours, each with a mirrored
// corner mark, scaled up without smoothing so the pixels stay sharp.
QPixmap TilePixmap(int size) {
    static const QRgb quarters[4] = {qRgb(0x22, 0x55, 0xCC), qRgb(0xEE, 0x88, 0x22),
                                     qRgb(0x33, 0xAA, 0x44), qRgb(0xAA, 0x44, 0xCC)};
    QImage tile(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int q = (y / 8) * 2 + x / 8;
            const int qx = x % 8, qy = y % 8;
            // Each quarter shows an arrow-like wedge, mirrored like its neighbour would be.
            const int mx = (q & 1) ? 7 - qx : qx;
            const int my = (q & 2) ? 7 - qy : qy;
            const bool mark = mx <= 2 && my <= 2 && mx + my <= 2;
            const bool edge = qx == 0 || qy == 0;
            tile.setPixel(x, y, mark ? qRgb(0xFF, 0xFF, 0xFF)
                                     : edge ? qRgb(0x10, 0x10, 0x10) : quarters[q]);
        }
    }
    return QPixmap::fromImage(tile.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace

QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(TilePixmap(size));
    return icon;
}

}  // namespace ripper::ui
