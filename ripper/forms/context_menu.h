// A control's context menu as the forms give it to a window: the items' captions, in order, and
// what each does. The window shows it where the user asked for it and runs the item chosen.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ripper::forms {

struct MenuItem {
    std::string caption;
    std::function<void()> run;
    bool checked = false;  // shown with a check mark: a setting that is on
    bool enabled = true;   // false: shown greyed, and cannot be chosen
};

using ContextMenu = std::vector<MenuItem>;

}  // namespace ripper::forms
