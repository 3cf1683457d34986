#include "cli/kinds_command.h"

#include "cli/usage.h"
#include "levelart/kinds.h"

namespace ripper::cli {

void AddFolderKinds(std::FILE* err) {
    static bool added = false;
    if (added) return;
    added = true;
    for (const Error& refused : levelart::AddKindFolders())
        Failure(err, refused, " The kind was not added.");
}

int AddKindFiles(const std::vector<std::string>& files, std::FILE* err) {
    for (const std::string& file : files)
        if (const Result<levelart::LoadAs> added = levelart::RunKinds().AddFile(file); !added) {
            Failure(err, added.error());
            return kExitBadUsage;
        }
    return kExitSuccess;
}

int Kinds(const std::string& show, std::FILE* out, std::FILE* err) {
    const levelart::KindRegistry& kinds = levelart::RunKinds();
    if (!show.empty()) {
        const std::optional<levelart::LoadAs> kind = kinds.Named(show);
        if (!kind) return BadUsage(err, "unknown kind '" + show + "' (see ripper-cli kinds)");
        const std::string& text = kinds.Known(*kind).text;
        std::fwrite(text.data(), 1, text.size(), out);
        return Finish(out, err, kExitSuccess);
    }
    for (const levelart::LoadAs kind : kinds.All()) {
        const levelart::KnownKind& known = kinds.Known(kind);
        std::fprintf(out, "%s: \"%s\" (%s)\n", Printable(known.description.shortName).c_str(),
                     Printable(known.description.name).c_str(),
                     Printable(known.origin == "built in" ? known.origin : NativePath(known.origin))
                         .c_str());
    }
    return Finish(out, err, kExitSuccess);
}

}  // namespace ripper::cli
