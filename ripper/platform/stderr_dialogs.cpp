/*
 * Implements the command-line dialogs. Each message box becomes one line on the output stream,
 * prefixed by the program name, and error boxes are counted. The open and save dialogs both take
 * the next path from one shared queue, so paths are used in the order the dialogs are called.
 */
#include "platform/stderr_dialogs.h"

#include <utility>

namespace ripper::platform {

namespace {

// Drops carriage returns and turns each run of line feeds into one space, never at the start:
// "a\n\nb" gives "a b".
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ' ';
            continue;
        }
        line += c;
    }
    return line;
}

}  // namespace

StderrDialogs::StderrDialogs(std::string program, std::FILE* out)
    : program_(std::move(program)), out_(out) {}

Answer StderrDialogs::MessageBox(const std::string& text, const std::string& /*title*/,
                                 Icon icon, Buttons buttons) {
    std::string line;
    const std::string::size_type split = text.find("\r\n\r\n");
    if (icon == Icon::Error) {
        ++errors_;
        if (split != std::string::npos)
            line = text.substr(0, split) + ": " + OneLine(text.substr(split + 4));
    }
    // Non-error boxes, and error boxes without a blank line, are folded whole.
    if (line.empty()) line = OneLine(text);
    std::fprintf(out_, "%s: %s\n", program_.c_str(), line.c_str());
    std::fflush(out_);
    // No one can answer, so a Yes/No box takes No and every other box Ok.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

std::string StderrDialogs::NextFile() {
    // An empty queue gives an empty path, which the dialogs return as a cancel.
    if (files.empty()) return {};
    std::string file = files.front();
    files.pop_front();
    return file;
}

std::string StderrDialogs::OpenFile(const FileDialogSetup&) { return NextFile(); }

std::string StderrDialogs::SaveFile(const FileDialogSetup&) { return NextFile(); }

ColorChoice StderrDialogs::ChooseColor() { return {}; }

}  // namespace ripper::platform
