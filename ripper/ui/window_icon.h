// The icon of the program's windows, drawn by our own code: a 16x16 tile of four patterns.
#pragma once

#include <QIcon>

namespace ripper::ui {

QIcon WindowIcon();

}  // namespace ripper::ui
