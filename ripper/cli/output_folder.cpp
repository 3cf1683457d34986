#include "cli/output_folder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

#include "core/utf8.h"
#include "platform/files.h"
#include "raster/bitmap.h"

namespace ripper::cli {

Result<void> MakeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return Error{folder, "No folder name was given."};
    const fs::path path(std::u8string(folder.begin(), folder.end()));
    const auto cannot = [&](const std::error_code& error) -> Result<void> {
        return Error{folder, "The folder cannot be made (" + error.message() + ")."};
    };
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) return {};
    if (fs::exists(status)) return Error{folder, "This is not a folder."};
    // A name too long to look at is too long to make: nothing is made part way along it.
    if (error && error != std::errc::no_such_file_or_directory) return cannot(error);
    // Each folder from the top down is made in turn, and one that is there already, made a moment
    // ago by another run or long before, is taken when it is a folder: two runs that make the
    // same folder at once both go on.
    fs::path made;
    for (const fs::path& part : path) {
        made /= part;
        if (!made.has_relative_path()) continue;
        fs::create_directory(made, error);
        if (!error) continue;
        if (error != std::errc::file_exists) return cannot(error);
        if (made != path) return cannot(std::make_error_code(std::errc::not_a_directory));
        return Error{folder, "This is not a folder."};
    }
    return {};
}

std::string StateFolderName(const std::string& stem) {
    std::string name = CleanUtf8(stem, '_');
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '_');
    if (name.find_first_not_of(". ") == std::string::npos) return "state";
    return name;
}

std::vector<Result<void>> WriteAll(const std::vector<Output>& outputs, const std::string& folder) {
    std::vector<Result<void>> results(outputs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t n; (n = next.fetch_add(1)) < outputs.size();) {
            const std::string path = folder + "/" + outputs[n].name;
            try {
                results[n] = outputs[n].write(path);
            } catch (const std::bad_alloc&) {
                results[n] = Error{path, raster::kMemoryNotAvailable};
            }
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(outputs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> writers;
    {
        // The interrupts then reach this thread alone, which only waits: their handler never
        // runs on a thread that is giving its file a name.
        const platform::WritingThreads held;
        try {
            for (std::size_t t = 0; t < threads; ++t) writers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the ones there are share the work.
        }
    }
    if (writers.empty()) work();
    for (std::thread& writer : writers) writer.join();
    return results;
}

}  // namespace ripper::cli
