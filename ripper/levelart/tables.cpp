#include "levelart/tables.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>

#include "levelart/kinds.h"

namespace ripper::levelart {

const char* ItemText(LoadAs kind) { return Describe(kind).name.c_str(); }

std::string KindWords(LoadAs kind) {
    std::string text = ItemText(kind);
    // "Sonic 2 Save State" reads "a Sonic 2 save state"; a kind file's name may say it otherwise.
    const std::size_t at = text.rfind(" Save State");
    if (at != std::string::npos && at + 11 == text.size()) text.replace(at, 11, " save state");
    const char first =
        text.empty() ? 'x' : static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    const bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
    return (vowel ? "an " : "a ") + text;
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

bool Fills256x256(LoadAs kind) { return Describe(kind).side == 256; }

int LargeTileSide(LoadAs kind) { return Describe(kind).side; }

void EmptyTablesNotFilledBy(LoadAs kind, LevelArt& art) {
    // A tile at a time: a whole empty table would be a quarter of a megabyte on the stack.
    if (Fills256x256(kind))
        art.Tiles128x128.fill(Tile128x128{});
    else
        art.Tiles256x256.fill(Tile256x256{});
    art.Changed();
}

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
