// The About box's behaviour, free of any toolkit: "Ok" closes it. Its texts are in its table.
#pragma once

#include <vector>

#include "forms/commands.h"

namespace ripper::forms {

class AboutView {
public:
    virtual ~AboutView() = default;
    // Ends the modal showing, as the close box does.
    virtual void Close() = 0;
};

class AboutForm {
public:
    explicit AboutForm(AboutView& view) : view_(view) {}

    // What the button does, by its name in AboutTable().
    std::vector<Command> Commands() {
        return {{"Command1", [this] { Command1_Click(); }, {}}};
    }

    void Command1_Click() { view_.Close(); }

private:
    AboutView& view_;
};

}  // namespace ripper::forms
