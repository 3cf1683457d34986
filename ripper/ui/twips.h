// Form geometry is given in twips, 15 to a pixel at 96 dots per inch.
#pragma once

#include <QRect>
#include <QSize>

namespace ripper::ui {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) { return twips / kTwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

inline QSize TwipsSize(int width, int height) { return QSize(Px(width), Px(height)); }

}  // namespace ripper::ui
