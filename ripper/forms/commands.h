// What the controls of a form do, as one table for each form, which every window binds to its own
// controls by their names: a button's click, or a scroll bar's or a list's new value.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace ripper::forms {

struct Command {
    std::string_view control;         // the control's name in the form
    std::function<void()> click;      // a button pressed (or an option chosen)
    std::function<void(int)> change;  // a scroll bar's new value, or the item chosen in a list
};

// The command of the control of that name; nullptr for a control that does nothing.
inline const Command* FindCommand(const std::vector<Command>& commands, std::string_view control) {
    for (const Command& command : commands)
        if (command.control == control) return &command;
    return nullptr;
}

}  // namespace ripper::forms
