// ripper-cli on the Sonic 1 sample (the 16x16 sheet and both 256x256 files, 26 MB written)
// against cp of the same three files, both run as processes in one run, with the peak
// memory of each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

extern char** environ;

namespace {

// Runs a program to its end; its peak resident memory in kilobytes, or -1 when it failed.
long RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

struct Folders {
    std::string bin = ripper::platform::ProgramFolder();
    std::string work;
    Folders() {
        char pattern[] = "/tmp/ripper-cli-bench-XXXXXX";
        work = ::mkdtemp(pattern);
    }
    ~Folders() { std::filesystem::remove_all(work); }
    std::vector<std::string> Rip() const {
        return {bin + "/ripper-cli", "--out", work + "/rip", bin + "/sample-sonic1.gs0"};
    }
    std::vector<std::string> Copy() const {
        return {"cp", work + "/rip/tiles16x16.bmp", work + "/rip/tiles256x256_1.bmp",
                work + "/rip/tiles256x256_2.bmp", work + "/copy/"};
    }
};

const Folders& TheFolders() {
    static const Folders folders;
    std::filesystem::create_directories(folders.work + "/copy");
    return folders;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
    long peak = 0;
    for (auto _ : state) {
        const long rss = RunProcess(args);
        if (rss < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        peak = std::max(peak, rss);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_RipperCliSonic1(benchmark::State& state) { Measure(state, TheFolders().Rip()); }

void BM_CopyOfItsThreeFiles(benchmark::State& state) {
    if (RunProcess(TheFolders().Rip()) < 0) {
        state.SkipWithError("ripper-cli failed");
        return;
    }
    Measure(state, TheFolders().Copy());
}

// One after the other in the same run, on the same files.
BENCHMARK(BM_RipperCliSonic1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyOfItsThreeFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
