/*
 * Keeps the kinds a run knows in a registry. The constructor reads the built-in kind texts, and
 * Add, AddFile and AddFolder append more from text, a file or every .toml file of a folder. A
 * kind's LoadAs is its index in the deque, so All, Known and Named turn indices into kinds and
 * back, and each new kind takes the next index. Add refuses a kind whose name or short name
 * clashes with one already known. RunKinds gives one registry shared by the whole run, and
 * AddKindFolders fills it from the user's configuration folder, then the program's own kinds
 * folder.
 */
#include "levelart/kinds.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/files.h"

namespace ripper::levelart {

namespace {

// The built-in kind files, in the order of LoadAs (written by the build from levelart/kinds/).
constexpr const char* kBuiltIn[] = {
#include "builtin_kinds.inc"
};

// A kind file is a page of text; anything longer is no kind file.
constexpr std::size_t kMostBytes = 64 * 1024;

// Each byte is cast to unsigned char first, because tolower is undefined for negative values such
// as UTF-8 bytes held in a signed char.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Builds the path from a u8string, so the text is taken as UTF-8 whatever the platform's narrow
// encoding.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The reverse of PathOf: the path's text comes back as UTF-8 bytes in a plain std::string.
std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

KindRegistry::KindRegistry() {
    // Each built-in takes its position in kBuiltIn as its LoadAs, which is why that array follows
    // the order of LoadAs.
    for (const char* text : kBuiltIn) {
        Result<KindDescription> kind = ReadKindDescription(text, "built in");
        // The built-in files are tested; one that does not read is a fault of the build.
        if (!kind) std::abort();
        kinds_.push_back({std::move(*kind), "built in", text});
    }
}

// LoadAs values are indices 0 to size - 1, so listing them is counting. Built-ins come first
// because the constructor adds them before any Add.
std::vector<LoadAs> KindRegistry::All() const {
    std::vector<LoadAs> all;
    for (std::size_t n = 0; n < kinds_.size(); ++n) all.push_back(static_cast<LoadAs>(n));
    return all;
}

const KnownKind& KindRegistry::Known(LoadAs kind) const {
    const auto n = static_cast<std::size_t>(kind);
    // Every LoadAs comes from this registry; one that does not is the first kind's.
    return n < kinds_.size() ? kinds_[n] : kinds_.front();
}

// The first match in registry order wins, so a built-in kind is found before any added one.
std::optional<LoadAs> KindRegistry::Named(std::string_view text) const {
    const std::string wanted = Lower(text);
    for (std::size_t n = 0; n < kinds_.size(); ++n)
        if (wanted == Lower(kinds_[n].description.name) ||
            wanted == kinds_[n].description.shortName)
            return static_cast<LoadAs>(n);
    return std::nullopt;
}

Result<LoadAs> KindRegistry::Add(std::string_view text, const std::string& origin) {
    // An invalid text is refused before any comparison with the known kinds.
    KindDescription kind = RIPPER_TRY(ReadKindDescription(text, origin));
    // The same text from the same origin again, such as a folder read twice, gives back the kind
    // already added instead of a clash error.
    for (std::size_t n = 0; n < kinds_.size(); ++n)
        if (kinds_[n].origin == origin && kinds_[n].text == text) return static_cast<LoadAs>(n);
    // Names are compared lower-cased. Short names are compared as they are stored, against each
    // other and against the other kind's lower-cased name.
    for (const KnownKind& known : kinds_) {
        if (Lower(known.description.name) == Lower(kind.name))
            return Error{origin, "Its name \"" + kind.name + "\" is already a kind's (" +
                                     known.origin + ")."};
        if (known.description.shortName == kind.shortName ||
            Lower(known.description.name) == kind.shortName)
            return Error{origin, "Its short name " + kind.shortName + " is already a kind's (" +
                                     known.origin + ")."};
        if (Lower(kind.name) == known.description.shortName)
            return Error{origin, "Its name \"" + kind.name + "\" is already a kind's short name (" +
                                     known.origin + ")."};
    }
    if (kinds_.size() >= 0xFFFF) return Error{origin, "There are too many kinds already."};
    kinds_.push_back({std::move(kind), origin, std::string(text)});
    return static_cast<LoadAs>(kinds_.size() - 1);
}

Result<LoadAs> KindRegistry::AddFile(const std::string& path) {
    // Asks for one byte more than the limit, so a file of exactly 64 KB passes and any longer one
    // shows up as kMostBytes + 1 bytes.
    const std::vector<std::uint8_t> bytes =
        RIPPER_TRY(platform::ReadFileStart(path, kMostBytes + 1));
    if (bytes.size() > kMostBytes)
        return Error{path, "This file is longer than 64 KB: it is no kind file."};
    return Add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

std::vector<Error> KindRegistry::AddFolder(const std::string& folder) {
    std::vector<Error> refused;
    std::error_code error;
    std::vector<std::string> files;
    // A folder that is missing or can't be listed sets error, which ends the loop and adds nothing
    // without reporting anything.
    for (std::filesystem::directory_iterator it(PathOf(folder), error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == ".toml") files.push_back(Utf8(it->path().filename()));
    // Sorted by name so that the order kinds are added, and so their LoadAs values, does not
    // depend on the order the directory lists them in.
    std::sort(files.begin(), files.end());
    // Named as the folder was, with the program's own separator, as every path it prints.
    for (const std::string& file : files)
        if (Result<LoadAs> added = AddFile(folder + "/" + file); !added)
            refused.push_back(std::move(added).error());
    return refused;
}

// Built on the first call, and every caller gets the same registry.
KindRegistry& RunKinds() {
    static const std::unique_ptr<KindRegistry> kinds = std::make_unique<KindRegistry>();
    return *kinds;
}

// The user folder is left out when the platform gives no configuration folder. The program's own
// folder is always listed, and comes last.
std::vector<std::string> KindFolders() {
    std::vector<std::string> folders;
    const std::string config = platform::UserConfigFolder();
#if defined(_WIN32)
    if (!config.empty()) folders.push_back(config + "\\Kestova Ripper\\kinds");
#else
    if (!config.empty()) folders.push_back(config + "/kestova-ripper/kinds");
#endif
    folders.push_back(platform::ProgramFolder() + "/kinds");
    return folders;
}

// Errors from every folder are gathered, and a refused file doesn't stop the rest from being
// added.
std::vector<Error> AddKindFolders() {
    std::vector<Error> refused;
    for (const std::string& folder : KindFolders())
        for (Error& error : RunKinds().AddFolder(folder)) refused.push_back(std::move(error));
    return refused;
}

}  // namespace ripper::levelart
