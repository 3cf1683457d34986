// The dialogs backend of the tests: records every dialog shown and answers from queues.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace ripper::platform {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { MessageBox, OpenFile, SaveFile, ChooseColor };

    struct Shown {
        Kind kind;
        std::string text;  // message boxes only
        std::string title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        FileDialogSetup setup;  // file dialogs only
    };

    Answer MessageBox(const std::string& text, const std::string& title, Icon icon,
                      Buttons buttons) override;
    std::string OpenFile(const FileDialogSetup& setup) override;
    std::string SaveFile(const FileDialogSetup& setup) override;
    SaveChoice SaveFileAs(const FileDialogSetup& setup) override;
    ColorChoice ChooseColor() override;

    // Answers, used in order. An empty queue answers OK to an OK box, No to a Yes/No box,
    // cancel to a file dialog and cancel (colour 0) to the colour dialog.
    std::deque<Answer> answers;
    std::deque<std::string> files;
    // The filter each save dialog that is not cancelled chooses; the first when none is queued.
    std::deque<std::size_t> filters;
    std::deque<ColorChoice> colors;

    std::vector<Shown> shown;

    // The message boxes only, in order.
    std::vector<Shown> MessageBoxes() const;
};

}  // namespace ripper::platform
