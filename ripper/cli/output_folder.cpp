#include "cli/output_folder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "raster/bitmap.h"

namespace ripper::cli {

Result<void> MakeFolder(const std::string& folder) {
    if (platform::IsFolder(folder)) return {};
    if (!platform::PathMissing(folder)) return Error{folder, "This is not a folder."};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Error{folder, "The folder cannot be made (" + error.message() + ")."};
    return {};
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
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there are share the work.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    return results;
}

}  // namespace ripper::cli
