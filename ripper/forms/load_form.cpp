#include "forms/load_form.h"

#include "levelart/kind_recognition.h"
#include "levelart/load_sequence.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "savestate/state_file.h"

namespace ripper::forms {

namespace {

std::vector<std::string> KindItems() {
    std::vector<std::string> items;
    for (levelart::LoadAs kind : levelart::kAllKinds) items.emplace_back(levelart::ItemText(kind));
    return items;
}

}  // namespace

std::vector<platform::FileFilter> SaveStateFilters() {
    return {{"Save states", "*.gs?;*.gst;*.ks?;*.state;*.state?;*.mc?;*.gp?"},
            {"Gens Savestate", "*.gs?"},
            {"All files", "*"}};
}

std::string KindQuestion(levelart::LoadAs recognised, levelart::LoadAs picked) {
    return "This save state looks like " + levelart::KindWords(recognised) + ", not " +
           levelart::KindWords(picked) + ". Load it as " + levelart::KindWords(recognised) +
           "? (No loads it as " + levelart::KindWords(picked) + ".)";
}

void LoadForm::Form_Load() {
    view_.SetFileText(vars_.context.SaveStatePath);
    view_.SetKindList(KindItems(), 0);
    if (!dropped_.empty())
        Chosen(dropped_);
    else if (!vars_.context.SaveStatePath.empty())
        Recognise(vars_.context.SaveStatePath);
}

void LoadForm::cmdBrowse_Click() {
    const std::string path = platform::CurrentDialogs().OpenFile(
        {platform::ProgramFolder(), "Open a Sonic Gens Savestate", SaveStateFilters()});
    if (!path.empty()) Chosen(path);
}

void LoadForm::FileDropped(const std::string& path) { Chosen(path); }

void LoadForm::Chosen(const std::string& path) {
    view_.SetFileText(path);
    Recognise(path);
}

void LoadForm::FileTextSettled() {
    const std::string path = view_.FileText();
    if (path != recognisedPath_) Recognise(path);
}

void LoadForm::Recognise(const std::string& path, bool show) {
    recognisedPath_ = path;
    recognised_.reset();
    if (path.empty()) return;
    // Only a hint: a file that cannot be read is reported when it is loaded.
    const Result<savestate::StateImage> state =
        savestate::ReadStateFile(path, savestate::kGensBytes);
    if (!state) return;
    recognised_ = levelart::RecogniseKind(state->gens).kind;
    if (recognised_ && show) view_.SetKindList(KindItems(), static_cast<int>(*recognised_));
}

void LoadForm::cmdLoad_Click() {
    // Recognised again, as the file is now (a path typed and loaded before it settled, a state
    // saved again since), without moving the list: the question is the place to say that the
    // kinds differ.
    Recognise(view_.FileText(), false);
    const levelart::LoadAs picked =
        levelart::KindFromText(view_.KindText()).value_or(vars_.context.Kind);
    if (recognised_ && *recognised_ != picked &&
        platform::CurrentDialogs().MessageBox(KindQuestion(*recognised_, picked), "Hold up!",
                                              platform::Icon::Question,
                                              platform::Buttons::YesNo) == platform::Answer::Yes)
        view_.SetKindList(KindItems(), static_cast<int>(*recognised_));
    if (levelart::LoadSaveState(vars_, view_.FileText(), view_.KindText())) view_.Close(true);
}

void LoadForm::cmdCancel_Click() { view_.Close(false); }

}  // namespace ripper::forms
