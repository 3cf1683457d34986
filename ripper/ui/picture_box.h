// A picture box: a widget that owns a drawing surface of its own size and paints it. Pictures
// are presented onto the surface (cBitMap's DrawTo) and stay there until drawn over, so the box
// repaints them whenever it is uncovered.
#pragma once

#include <QWidget>

#include "platform/surface.h"

namespace ripper::ui {

class PictureBox : public QWidget {
    Q_OBJECT

public:
    // The surface is black and as large as the box.
    PictureBox(QWidget* parent, const QRect& place);
    ~PictureBox() override;

    // The surface's device context, for drawing calls; lent, not to be released.
    platform::HDC hDC() const { return surface_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::HDC surface_;
};

}  // namespace ripper::ui
