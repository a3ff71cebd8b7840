// Time from process start to the first rendered frame in headless mode: the whole run of
// `orvessa --headless --gallery`, which renders one frame and exits. Goal: under 150 ms.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    const char* argv[] = {ORVESSA_BIN, "--headless", "--gallery", "--size", "1080x1920", nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, ORVESSA_BIN, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("cannot start orvessa");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("orvessa failed");
            return;
        }
    }
}
BENCHMARK(BM_HeadlessStartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
