// ripper-cli on the Sonic 1 sample (the 16x16 sheet and both 256x256 files, 26 MB written)
// against cp of the same three files, both run as whole processes, alternated in one run, each
// into a new folder, with the peak memory of each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// A new folder for every run, so that both commands make new files, as a user's rip does.
class Work {
public:
    Work() {
        char pattern[] = "/tmp/ripper-cli-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // The files cp copies: one rip's output.
        RunProcess({bin_ + "/ripper-cli", "--out", root_ + "/source", bin_ + "/sample-sonic1.gs0"});
    }
    ~Work() { std::filesystem::remove_all(root_); }

    std::string NewFolder() { return root_ + "/run" + std::to_string(++runs_); }
    std::vector<std::string> Rip(const std::string& folder) const {
        return {bin_ + "/ripper-cli", "--out", folder, bin_ + "/sample-sonic1.gs0"};
    }
    std::vector<std::string> Copy(const std::string& folder) const {
        std::filesystem::create_directory(folder);
        return {"cp", root_ + "/source/tiles16x16.bmp", root_ + "/source/tiles256x256_1.bmp",
                root_ + "/source/tiles256x256_2.bmp", folder + "/"};
    }
    void Clear(const std::string& folder) const { std::filesystem::remove_all(folder); }

private:
    std::string bin_ = ripper::platform::ProgramFolder();
    std::string root_;
    int runs_ = 0;
};

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// ripper-cli and cp in turn, each into a new folder; the medians of their times and of the
// ratio of each pair, and the peak memory of each.
void BM_RipAgainstCopy(benchmark::State& state) {
    Work work;
    std::vector<double> rip, copy, ratio;
    long ripPeak = 0, copyPeak = 0;
    for (auto _ : state) {
        const std::string a = work.NewFolder(), b = work.NewFolder();
        const std::vector<std::string> ripArgs = work.Rip(a), copyArgs = work.Copy(b);
        auto start = std::chrono::steady_clock::now();
        const long ripRss = RunProcess(ripArgs);
        rip.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        const long copyRss = RunProcess(copyArgs);
        copy.push_back(Seconds(start));
        if (ripRss < 0 || copyRss < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        ripPeak = std::max(ripPeak, ripRss);
        copyPeak = std::max(copyPeak, copyRss);
        ratio.push_back(rip.back() / copy.back());
        state.PauseTiming();
        work.Clear(a);
        work.Clear(b);
        state.ResumeTiming();
    }
    state.counters["rip_ms"] = Median(rip) * 1000;
    state.counters["cp_ms"] = Median(copy) * 1000;
    state.counters["rip_per_cp"] = Median(ratio);
    state.counters["rip_peak_MB"] = static_cast<double>(ripPeak) / 1024.0;
    state.counters["cp_peak_MB"] = static_cast<double>(copyPeak) / 1024.0;
}

BENCHMARK(BM_RipAgainstCopy)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
