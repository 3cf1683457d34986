#include "levelart/tables.h"

#include <algorithm>
#include <memory>

namespace ripper::levelart {

const char* ItemText(LoadAs kind) {
    switch (kind) {
        case LoadAs::Sonic1:
            return "Sonic 1 Save State";
        case LoadAs::Sonic2:
            return "Sonic 2 Save State";
        case LoadAs::Sonic3:
            return "Sonic 3 Save State";
        case LoadAs::SonicCrackers:
            return "Sonic Crackers Save State";
        case LoadAs::SonicCD:
            return "Sonic CD Save State";
    }
    return "";
}

bool Fills256x256(LoadAs kind) { return kind == LoadAs::Sonic1 || kind == LoadAs::SonicCD; }

int PalleteChangedSignal::Subscribe(Handler handler) {
    handlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

void PalleteChangedSignal::Unsubscribe(int id) {
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void PalleteChangedSignal::Raise() const {
    // A handler may subscribe or unsubscribe while the signal is being raised.
    const auto handlers = handlers_;
    for (const auto& [id, handler] : handlers) handler();
}

ModVars& RunModVars() {
    // About 400 KB of tables: kept off the stack, made once, alive for the whole run.
    static const std::unique_ptr<ModVars> vars = std::make_unique<ModVars>();
    return *vars;
}

}  // namespace ripper::levelart
