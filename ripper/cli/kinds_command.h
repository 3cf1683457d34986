// ripper-cli's kinds: the kind files a run reads (the kinds folders and --kind-file), and the
// kinds command, which lists the kinds known or prints one's file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ripper::cli {

// Adds the kinds of the kinds folders to the run's, once a process; a file refused is said on
// err as one line and the others are still added.
void AddFolderKinds(std::FILE* err);

// Adds the kinds of the files given with --kind-file; the exit status: 0, or that of a bad
// usage when one is refused (said on err as one line naming the file, the line and the key).
int AddKindFiles(const std::vector<std::string>& files, std::FILE* err);

// Lists every kind known, with its short name and where it came from; with a name, prints that
// kind's file instead.
int Kinds(const std::string& show, std::FILE* out, std::FILE* err);

}  // namespace ripper::cli
