#include "platform/dialogs.h"

#include <cstdio>

namespace ripper::platform {

namespace {

class StderrFallback : public Dialogs {
public:
    Answer MessageBox(const std::string& text, const std::string&, Icon, Buttons buttons) override {
        std::fprintf(stderr, "%s: %s\n", kAppTitle, text.c_str());
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
    std::string OpenFile(const FileDialogSetup&) override { return {}; }
    std::string SaveFile(const FileDialogSetup&) override { return {}; }
    ColorChoice ChooseColor() override { return {}; }
};

Dialogs* current = nullptr;

}  // namespace

Dialogs& CurrentDialogs() {
    if (current == nullptr) {
        static StderrFallback fallback;
        return fallback;
    }
    return *current;
}

ScopedDialogs::ScopedDialogs(Dialogs& backend) : previous_(current) { current = &backend; }

ScopedDialogs::~ScopedDialogs() { current = previous_; }

std::string FilterText(const std::vector<FileFilter>& filters) {
    std::string text;
    for (const FileFilter& filter : filters) {
        if (!text.empty()) text += '|';
        text += filter.description + '|' + filter.pattern;
    }
    return text;
}

void ReportError(const Error& error, const std::string& consequence) {
    const std::string what = error.what + consequence;
    CurrentDialogs().MessageBox(error.file.empty() ? what : error.file + "\r\n\r\n" + what,
                                "Error!", Icon::Error, Buttons::Ok);
}

}  // namespace ripper::platform
