/*
 * Wraps the map document's Write and Read so that each failure is reported in a box and the caller
 * gets only a bool.
 */
#include "forms/map_commands.h"

#include "platform/dialogs.h"

namespace ripper::forms {

bool SaveMap(const map::cMap& map, const std::string& fPath) {
    const Result<void> saved = map.Write(fPath);
    if (!saved) platform::ReportError(saved.error(), " The map was not saved.");
    return saved.ok();
}

bool LoadMap(map::cMap& map, const std::string& fPath) {
    const Result<void> loaded = map.Read(fPath);
    if (loaded) return true;
    // The not-a-map error gets a plain box with that message; every other error goes to
    // ReportError with the suffix.
    if (loaded.error().what == map::kNotAKestovaMap)
        platform::CurrentDialogs().MessageBox(map::kNotAKestovaMap, "Error!", platform::Icon::Error,
                                              platform::Buttons::Ok);
    else
        platform::ReportError(loaded.error(), " Nothing was loaded.");
    return false;
}

}  // namespace ripper::forms
