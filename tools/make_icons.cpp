// make-icons FOLDER NAME SIZE...: writes the window's icon as FOLDER/hicolor/<n>x<n>/apps/NAME.png
// in each size, so that menus show the picture the window shows. Run it offscreen:
// QT_QPA_PLATFORM=offscreen make-icons share/icons kestova-ripper 16 32 48 64 128 256
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "ui/window_icon.h"

namespace {

// The picture of the given size: the icon's own one where it has that size, otherwise its
// largest smaller one scaled up without smoothing, since the icon is pixel art drawn at whole
// multiples of 16 and must stay sharp.
QImage IconImage(const QIcon& icon, int size) {
    QSize best;
    for (const QSize& available : icon.availableSizes()) {
        if (available == QSize(size, size)) return icon.pixmap(available, 1.0).toImage();
        if (available.width() < size && available.width() > best.width()) best = available;
    }
    if (best.isEmpty()) return {};
    return icon.pixmap(best, 1.0).toImage().scaled(size, size, Qt::IgnoreAspectRatio,
                                                   Qt::FastTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make-icons FOLDER NAME SIZE...\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = ripper::ui::WindowIcon();
    for (int arg = 3; arg < argc; ++arg) {
        const int size = std::atoi(argv[arg]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "make-icons: '%s' is no icon size\n", argv[arg]);
            return 2;
        }
        const QString apps = QString("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        const QString file = apps + "/" + name + ".png";
        const QImage image = IconImage(icon, size);
        if (image.size() != QSize(size, size)) {
            std::fprintf(stderr, "make-icons: the window icon has no picture of %dx%d or less\n",
                         size, size);
            return 1;
        }
        if (!QDir().mkpath(apps) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "make-icons: %s cannot be written\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
