// Form geometry is given in twips, 15 to a pixel at 96 dots per inch, and laid out for an
// 8-point dialog font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace ripper::ui {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) { return twips / kTwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

inline QSize TwipsSize(int width, int height) { return QSize(Px(width), Px(height)); }

// The font the forms' captions are sized for; Qt's usual font is larger and would cut them.
inline QFont FormFont() {
    QFont font;
    font.setPointSize(8);
    return font;
}

}  // namespace ripper::ui
