// A headless start of the game to its first frame and straight out, beside SDL's own floor for the same (an
// offscreen window, a software renderer, one frame), run in turn so a busy machine slows both alike. The
// ratio of the medians is what to watch.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int RUNS = 15;

// Wall seconds from spawning the command to reaping it; a negative value when it did not run or failed.
double RunSeconds(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1.0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Runs {
    std::vector<double> game;
    std::vector<double> floor;
    bool failed = false;
};

// Both commands in turn, after one of each not counted (the files they read come into the cache).
const Runs& Measured()
{
    static const Runs runs = [] {
        Runs r;
        const fs::path data = fs::temp_directory_path() / fmt::format("gecko-bench-startup-{}", ::getpid());
        const std::vector<std::string> game{GECKO_BENCH_GAME, "--headless", "--frames", "1", "--log-level", "error",
                                            "--data-dir", data.string()};
        const std::vector<std::string> floor{GECKO_BENCH_FLOOR};
        RunSeconds(game);
        RunSeconds(floor);
        for (int i = 0; i < RUNS && !r.failed; ++i) {
            const double g = RunSeconds(game);
            const double f = RunSeconds(floor);
            r.failed = g < 0.0 || f < 0.0;
            r.game.push_back(g);
            r.floor.push_back(f);
        }
        std::error_code ec;
        fs::remove_all(data, ec);
        return r;
    }();
    return runs;
}

void Report(benchmark::State& state, const std::vector<double>& seconds)
{
    const Runs& runs = Measured();
    if (runs.failed) {
        state.SkipWithError("a run did not start or failed");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(Median(seconds));
    }
    state.counters["runs"] = static_cast<double>(seconds.size());
    state.counters["ratio_to_floor"] = Median(runs.game) / Median(runs.floor);
}

void BM_HeadlessStartToFirstFrame(benchmark::State& state) { Report(state, Measured().game); }
BENCHMARK(BM_HeadlessStartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SdlOffscreenFloor(benchmark::State& state) { Report(state, Measured().floor); }
BENCHMARK(BM_SdlOffscreenFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
