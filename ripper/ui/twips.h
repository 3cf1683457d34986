// The forms' control tables in Qt's terms: twips made pixels, and the form font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include "forms/form_table.h"

namespace ripper::ui {

inline QRect TwipsRect(const forms::TwipsRect& place) {
    return QRect(forms::Px(place.left), forms::Px(place.top), forms::Px(place.width),
                 forms::Px(place.height));
}

inline QSize TwipsSize(int width, int height) { return QSize(forms::Px(width), forms::Px(height)); }

inline QFont FormFont() {
    QFont font(forms::kFormFont.family, forms::kFormFont.points);
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace ripper::ui
