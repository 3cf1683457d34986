#include "forms/load_form.h"

#include "levelart/kind_recognition.h"
#include "levelart/kinds.h"
#include "levelart/load_sequence.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "savestate/state_file.h"

namespace ripper::forms {

namespace {

std::vector<std::string> KindItems() {
    std::vector<std::string> items;
    for (levelart::LoadAs kind : levelart::AllKinds()) items.emplace_back(levelart::ItemText(kind));
    return items;
}

}  // namespace

void AddFolderKinds() {
    for (const Error& refused : levelart::AddKindFolders())
        platform::ReportError(refused, " The kind was not added.");
}

std::vector<platform::FileFilter> SaveStateFilters() {
    return {{"Gens Savestate", "*.gs?"},
            {"Save states", "*.gs?;*.gst;*.ks?;*.state;*.state?;*.mc?;*.gp?"},
            {"All files", "*"}};
}

void LoadForm::Form_Load() {
    view_.SetFileText(vars_.context.SaveStatePath);
    view_.SetKindList(KindItems(), 0);
    if (!dropped_.empty()) Chosen(dropped_);
}

void LoadForm::cmdBrowse_Click() {
    const std::string path = platform::CurrentDialogs().OpenFile(
        {platform::ProgramFolder(), "Open a Sonic Gens Savestate", SaveStateFilters()});
    if (!path.empty()) Chosen(path);
}

void LoadForm::FileDropped(const std::string& path) { Chosen(path); }

void LoadForm::Chosen(const std::string& path) {
    view_.SetFileText(path);
    // Only a hint: a file that cannot be read is reported when it is loaded.
    const Result<savestate::StateImage> state =
        savestate::ReadStateFile(path, savestate::kGensBytes);
    if (!state) return;
    if (const std::optional<levelart::LoadAs> kind = levelart::RecogniseKind(state->gens).kind)
        view_.SetKindList(KindItems(), static_cast<int>(*kind));
}

void LoadForm::cmdLoad_Click() {
    if (levelart::LoadSaveState(vars_, view_.FileText(), view_.KindText())) view_.Close(true);
}

void LoadForm::cmdCancel_Click() { view_.Close(false); }

}  // namespace ripper::forms
