/*
 * Stands in for real dialogs in tests. Every call first appends a Shown record, so cancelled
 * dialogs are recorded too. The answer is then taken from the front of the matching public queue,
 * with a fixed fallback when that queue is empty. Tests fill the queues before the code under test
 * runs and inspect shown afterwards.
 */
#include "testing/scripted_dialogs.h"

namespace ripper::platform {

Answer ScriptedDialogs::MessageBox(const std::string& text, const std::string& title, Icon icon,
                                   Buttons buttons) {
    shown.push_back({Kind::MessageBox, text, title, icon, buttons, {}});
    // With no answer queued, a Yes/No box gets No and every other box gets Ok.
    Answer answer = buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    return answer;
}

std::string ScriptedDialogs::OpenFile(const FileDialogSetup& setup) {
    shown.push_back({Kind::OpenFile, {}, setup.title, Icon::None, Buttons::Ok, setup});
    if (files.empty()) return {};
    std::string file = files.front();
    files.pop_front();
    return file;
}

// Goes through SaveFileAs, so it records a SaveFile entry and takes a queued filter just as
// SaveFileAs does.
std::string ScriptedDialogs::SaveFile(const FileDialogSetup& setup) {
    return SaveFileAs(setup).path;
}

SaveChoice ScriptedDialogs::SaveFileAs(const FileDialogSetup& setup) {
    shown.push_back({Kind::SaveFile, {}, setup.title, Icon::None, Buttons::Ok, setup});
    if (files.empty()) return {};
    // The filter stays 0 unless one is queued.
    SaveChoice choice{files.front(), 0};
    files.pop_front();
    // A queued empty path acts as a cancel and takes no filter from the queue.
    if (!choice.path.empty() && !filters.empty()) {
        choice.filter = filters.front();
        filters.pop_front();
    }
    return choice;
}

ColorChoice ScriptedDialogs::ChooseColor() {
    shown.push_back({Kind::ChooseColor, {}, {}, Icon::None, Buttons::Ok, {}});
    if (colors.empty()) return {};
    ColorChoice choice = colors.front();
    colors.pop_front();
    return choice;
}

// Returns copies, filtered from shown in the order the boxes appeared.
std::vector<ScriptedDialogs::Shown> ScriptedDialogs::MessageBoxes() const {
    std::vector<Shown> boxes;
    for (const Shown& s : shown)
        if (s.kind == Kind::MessageBox) boxes.push_back(s);
    return boxes;
}

}  // namespace ripper::platform
