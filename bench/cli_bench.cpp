// What a user waits for: ripper-cli started as a new process for every run, each run into a new
// folder, alternated in one run with what it is weighed against (cp of the same files into a new
// folder, or another rip), and the medians of the wall time, the processor time (user + system)
// and the ratio of each pair, with the peak resident memory of each side. It prints figures and
// judges nothing: it is no test.
//
//   cli_bench [--runs N] [--dir FOLDER] [CASE...]     (cli_bench --list names the cases)
//   cli_bench --write-level FOLDER      writes the largest level's state there, for profiling
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "levelart/level_layout.h"
#include "platform/files.h"
#include "support/level_state.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

struct Run {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds, user + system
    long peakKB = 0;
};

// Runs a program to its end with its output thrown away; false when it could not be started or
// did not exit with 0.
bool RunProcess(const Args& args, Run& run) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    const pid_t ended = ::wait4(pid, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakKB = usage.ru_maxrss;
    return ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One side of a pair: the command for a run whose output goes into `folder`, which the command
// makes itself or, for one that does not, the bench makes before the run.
struct Side {
    std::string label;
    std::function<Args(const std::string& folder)> command;
    bool makesFolder = true;
};

struct Case {
    std::string name;
    Side a, b;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

class Bench {
public:
    explicit Bench(const std::string& dir) {
        std::string pattern = (fs::path(dir) / "ripper-cli-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("cli_bench: a scratch folder");
            std::exit(1);
        }
        root_ = pattern;
    }
    ~Bench() { fs::remove_all(root_); }

    const std::string& root() const { return root_; }
    std::string Program(const char* name) const { return bin_ + "/" + name; }
    std::string NewFolder() { return root_ + "/run" + std::to_string(++folders_); }

    // A rip of `state` with the extra arguments, before the state's name.
    Side Rip(const std::string& label, const std::string& state, Args extra) const {
        return {label, [this, state, extra](const std::string& folder) {
                    Args args{Program("ripper-cli")};
                    args.insert(args.end(), extra.begin(), extra.end());
                    args.insert(args.end(), {"--out", folder, state});
                    return args;
                }};
    }
    Side Level(const std::string& label, const std::string& state, Args extra) const {
        return {label, [this, state, extra](const std::string& folder) {
                    Args args{Program("ripper-cli"), "level", "--kind", "sonic2"};
                    args.insert(args.end(), extra.begin(), extra.end());
                    args.insert(args.end(), {"--out", folder, state});
                    return args;
                }};
    }
    // cp of the files a side writes, made once by that side into a folder of their own.
    Side CopyOf(const Side& side) {
        const std::string source = NewFolder();
        Run run;
        if (!RunProcess(side.command(source), run)) {
            std::fprintf(stderr, "cli_bench: %s failed\n", side.label.c_str());
            std::exit(1);
        }
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
            files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return {"cp",
                [files](const std::string& folder) {
                    Args args{"cp", "--remove-destination"};
                    args.insert(args.end(), files.begin(), files.end());
                    args.push_back(folder + "/");
                    return args;
                },
                false};
    }

    // Pairs in turn, A then B, each into a new folder removed after the pair; warm-up pairs first.
    void Measure(const Case& c, int runs, int warmups) {
        std::vector<double> wallA, wallB, cpuA, cpuB, ratio;
        long peakA = 0, peakB = 0;
        for (int n = -warmups; n < runs; ++n) {
            Run ra, rb;
            if (!Once(c.a, ra) || !Once(c.b, rb)) {
                std::fprintf(stderr, "cli_bench: %s: a run failed\n", c.name.c_str());
                std::exit(1);
            }
            if (n < 0) continue;
            wallA.push_back(ra.wall);
            wallB.push_back(rb.wall);
            cpuA.push_back(ra.cpu);
            cpuB.push_back(rb.cpu);
            ratio.push_back(ra.wall / rb.wall);
            peakA = std::max(peakA, ra.peakKB);
            peakB = std::max(peakB, rb.peakKB);
        }
        const auto [lowest, highest] = std::minmax_element(ratio.begin(), ratio.end());
        std::printf("%-28s %4d %8.1f %8.1f %6.2f (%4.2f-%4.2f) %7.1f %7.1f %7.1f %7.1f\n",
                    c.name.c_str(), runs, Median(wallA) * 1e3, Median(wallB) * 1e3, Median(ratio),
                    *lowest, *highest, Median(cpuA) * 1e3, Median(cpuB) * 1e3, peakA / 1024.0,
                    peakB / 1024.0);
        std::fflush(stdout);
    }

private:
    bool Once(const Side& side, Run& run) {
        const std::string folder = NewFolder();
        if (!side.makesFolder) fs::create_directory(folder);
        const bool ok = RunProcess(side.command(folder), run);
        fs::remove_all(folder);
        return ok;
    }

    std::string bin_ = ripper::platform::ProgramFolder();
    std::string root_;
    int folders_ = 0;
};

// Every cell of both planes of a Sonic 2 layout filled, tiles 1 to 255 in turn: the largest
// level picture there is (16384 x 2048 pixels a plane).
std::string WriteLargestLevel(const std::string& folder) {
    ripper::levelart::LayoutPlane plane;
    plane.columns = 0x80;
    plane.rows = 16;
    for (int n = 0; n < 0x80 * 16; ++n)
        plane.cells.push_back(static_cast<std::uint8_t>(n % 255 + 1));
    const std::vector<std::uint8_t> state = ripper::testing::Sonic2StateWithLayout(plane, plane);
    const std::string path = folder + "/largest-level.gs0";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(state.data()),
               static_cast<std::streamsize>(state.size()));
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::vector<std::string> wanted;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--write-level" && i + 1 < argc) {
            std::printf("%s\n", WriteLargestLevel(argv[++i]).c_str());
            return 0;
        } else if (arg == "--list")
            list = true;
        else if (arg.starts_with("-")) {
            std::fprintf(stderr,
                         "usage: cli_bench [--runs N] [--dir FOLDER] [--list] [CASE...]\n"
                         "       cli_bench --write-level FOLDER\n");
            return 2;
        } else
            wanted.push_back(arg);
    }

    Bench bench(dir);
    const std::string bin = ripper::platform::ProgramFolder();
    const std::string sonic1 = bin + "/sample-sonic1.gs0", sonic2 = bin + "/sample-sonic2.gs0";
    const std::string level = WriteLargestLevel(bench.root());
    const std::string fixtures = RIPPER_STATE_FIXTURES;
    const auto rip = [&](const char* label, const std::string& state, Args extra) {
        return bench.Rip(label, state, extra);
    };
    // Made only when asked for: a case against cp rips once first, for the files cp copies.
    const struct {
        const char* name;
        std::function<Case(const char* name)> make;
    } cases[] = {
        {"sonic1 bmp | cp",
         [&](const char* name) {
             const Side a = rip("sonic1 bmp", sonic1, {"--kind", "sonic1"});
             return Case{name, a, bench.CopyOf(a)};
         }},
        {"sonic2 bmp | cp",
         [&](const char* name) {
             const Side a = rip("sonic2 bmp", sonic2, {"--kind", "sonic2"});
             return Case{name, a, bench.CopyOf(a)};
         }},
        {"sonic1 png | sonic1 bmp",
         [&](const char* name) {
             return Case{name, rip("sonic1 png", sonic1, {"--kind", "sonic1", "--format", "png"}),
                         rip("sonic1 bmp", sonic1, {"--kind", "sonic1"})};
         }},
        {"sonic2 png | sonic2 bmp",
         [&](const char* name) {
             return Case{name, rip("sonic2 png", sonic2, {"--kind", "sonic2", "--format", "png"}),
                         rip("sonic2 bmp", sonic2, {"--kind", "sonic2"})};
         }},
        // The test ROM's memory as a RetroArch state (rzip, 1 MB inflated) and as a Mednafen
        // one (gzip), against the Gens state of the same memory.
        {"retroarch | gens",
         [&](const char* name) {
             return Case{name,
                         rip("retroarch", fixtures + "/retroarch.state", {"--kind", "sonic2"}),
                         rip("gens", fixtures + "/blastem.gst", {"--kind", "sonic2"})};
         }},
        {"mednafen | gens",
         [&](const char* name) {
             return Case{name, rip("mednafen", fixtures + "/mednafen.mc0", {"--kind", "sonic2"}),
                         rip("gens", fixtures + "/blastem.gst", {"--kind", "sonic2"})};
         }},
        {"sonic1 png | cp",
         [&](const char* name) {
             const Side a = rip("sonic1 png", sonic1, {"--kind", "sonic1", "--format", "png"});
             return Case{name, a, bench.CopyOf(a)};
         }},
        {"level bmp | cp",
         [&](const char* name) {
             const Side a = bench.Level("level bmp", level, {});
             return Case{name, a, bench.CopyOf(a)};
         }},
        {"level png | level bmp",
         [&](const char* name) {
             return Case{name, bench.Level("level png", level, {"--format", "png"}),
                         bench.Level("level bmp", level, {})};
         }},
        {"version | cp --version",
         [&](const char* name) {
             const auto version = [&](const std::string&) {
                 return Args{bin + "/ripper-cli", "--version"};
             };
             const auto cpVersion = [](const std::string&) { return Args{"cp", "--version"}; };
             return Case{name, {"ripper-cli --version", version}, {"cp --version", cpVersion}};
         }},
    };
    if (list) {
        for (const auto& c : cases) std::printf("%s\n", c.name);
        return 0;
    }

    std::printf(
        "%u processors, load average %s; A against B, %d alternated pairs after 2 "
        "unmeasured\n",
        std::thread::hardware_concurrency(), LoadAverage().c_str(), runs);
    std::printf("%-28s %4s %8s %8s %18s %7s %7s %7s %7s\n", "case (A | B)", "runs", "A ms", "B ms",
                "A/B (min-max)", "A cpu", "B cpu", "A MB", "B MB");
    for (const auto& c : cases)
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), c.name) != wanted.end())
            bench.Measure(c.make(c.name), runs, 2);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}
