#include "platform/dialogs.h"

#include "platform/stderr_dialogs.h"

namespace ripper::platform {

namespace {
Dialogs* current = nullptr;
}

Dialogs& CurrentDialogs() {
    if (current == nullptr) {
        static StderrDialogs fallback;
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

std::string FileErrorText(const std::string& file, const std::string& what) {
    return file + "\r\n\r\n" + what;
}

void ReportFileError(const std::string& file, const std::string& what) {
    CurrentDialogs().MessageBox(FileErrorText(file, what), "Error!", Icon::Error, Buttons::Ok);
}

}  // namespace ripper::platform
