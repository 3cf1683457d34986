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

// The forms' captions were sized for an 8-point dialog font of about 5 pixels to the average
// character, drawn with whole-pixel advances. Liberation Sans (Debian's fonts-liberation2) at 8
// points, fully hinted so that its advances are whole pixels too, keeps every caption within its
// control; the machine's usual sans-serif is wider and cut them, so the family is named here
// rather than left to whatever the machine resolves.
inline constexpr const char* kFormFontFamily = "Liberation Sans";
inline constexpr int kFormFontPoints = 8;

inline QFont FormFont() {
    QFont font(kFormFontFamily, kFormFontPoints);
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace ripper::ui
