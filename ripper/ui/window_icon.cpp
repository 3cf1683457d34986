#include "ui/window_icon.h"

#include <QImage>
#include <QPixmap>

#include "forms/window_icon_art.h"

namespace ripper::ui {

namespace {

QPixmap IconPixmap(int size) {
    const std::vector<std::uint32_t> pixels = forms::WindowIconPixels(size);
    // The art's words are QRgb's, alpha and all.
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) row[x] = pixels[static_cast<std::size_t>(y) * size + x];
    }
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(IconPixmap(size));
    return icon;
}

}  // namespace ripper::ui
