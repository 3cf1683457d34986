#include "levelart/tables.h"

#include <algorithm>
#include <atomic>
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

std::string KindWords(LoadAs kind) {
    std::string text = ItemText(kind);
    return "a " + text.replace(text.find(" Save State"), 11, " save state");
}

std::uint64_t LevelArt::NewVersion() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

LevelArt::LevelArt(const LevelArt& other)
    : Pallete(other.Pallete),
      Tiles8x8(other.Tiles8x8),
      Tiles16x16(other.Tiles16x16),
      Tiles128x128(other.Tiles128x128),
      Tiles256x256(other.Tiles256x256) {}

LevelArt& LevelArt::operator=(const LevelArt& other) {
    Pallete = other.Pallete;
    Tiles8x8 = other.Tiles8x8;
    Tiles16x16 = other.Tiles16x16;
    Tiles128x128 = other.Tiles128x128;
    Tiles256x256 = other.Tiles256x256;
    Changed();
    return *this;
}

void LevelArt::Changed() { version_ = NewVersion(); }

bool LevelArt::operator==(const LevelArt& other) const {
    return Pallete == other.Pallete && Tiles8x8 == other.Tiles8x8 &&
           Tiles16x16 == other.Tiles16x16 && Tiles128x128 == other.Tiles128x128 &&
           Tiles256x256 == other.Tiles256x256;
}

bool Fills256x256(LoadAs kind) { return kind == LoadAs::Sonic1 || kind == LoadAs::SonicCD; }

int LargeTileSide(LoadAs kind) { return Fills256x256(kind) ? 256 : 128; }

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
