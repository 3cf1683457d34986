// The dialogs backend of the command line: boxes become lines on stderr, and the file dialogs
// are answered from paths given on the command line.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "platform/dialogs.h"

namespace ripper::platform {

class StderrDialogs : public Dialogs {
public:
    // program: the word each line starts with ("ripper-cli").
    explicit StderrDialogs(std::string program = "ripper", std::FILE* out = stderr);

    // An error box prints "program: <file>: <what>" (see FileErrorText), any other box
    // "program: <text>" with its line breaks folded into spaces. A Yes/No box answers No.
    Answer MessageBox(const std::string& text, const std::string& title, Icon icon,
                      Buttons buttons) override;
    std::string OpenFile(const FileDialogSetup& setup) override;
    std::string SaveFile(const FileDialogSetup& setup) override;
    ColorChoice ChooseColor() override;

    // Paths that answer the file dialogs, in order; an empty queue cancels.
    std::deque<std::string> files;

    int errorCount() const { return errors_; }

private:
    std::string NextFile();

    std::string program_;
    std::FILE* out_;
    int errors_ = 0;
};

}  // namespace ripper::platform
