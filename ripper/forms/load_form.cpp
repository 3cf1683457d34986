#include "forms/load_form.h"

#include "levelart/load_sequence.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace ripper::forms {

void LoadForm::Form_Load() {
    view_.SetFileText(vars_.context.SaveStatePath);
    std::vector<std::string> items;
    for (levelart::LoadAs kind : levelart::kAllKinds) items.emplace_back(levelart::ItemText(kind));
    view_.SetKindList(items, 0);
}

void LoadForm::cmdBrowse_Click() {
    const std::string path = platform::CurrentDialogs().OpenFile(
        {platform::ProgramFolder(), "Open a Sonic Gens Savestate", {{"Gens Savestate", "*.gs?"}}});
    if (!path.empty()) view_.SetFileText(path);
}

void LoadForm::cmdLoad_Click() {
    if (levelart::LoadSaveState(vars_, view_.FileText(), view_.KindText())) view_.Close(true);
}

void LoadForm::cmdCancel_Click() { view_.Close(false); }

}  // namespace ripper::forms
