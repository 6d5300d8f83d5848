// What verifying a run costs the score server: the longest catalogue song played again from its
// recorded input, in a process that has verified runs before (as a verifier worker does).
// Counters: CPU milliseconds per run, and per three minutes of song (the aim is at most 20).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/level/level_bench_content.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "game/headless/autoplay_bot.h"
#include "game/headless/headless_level_run.h"
#include "platform/headless/headless_platform.h"
#include "server/run_verifier.h"

namespace starhop {
namespace {

// The bot's input for `song`, recorded as the game records a run.
std::string RecordBotRun(const std::shared_ptr<const GameContent>& content, int song, std::int64_t& frames) {
    engine::testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "run.jsonl";
    engine::FrameLoop::Reset();
    AutoplayBot bot;
    {
        platform::headless::Options options;
        options.seed = 1;
        options.recordFile = file;
        options.input = &bot;
        auto session = platform::headless::Install(std::move(options));
        HeadlessRunOptions run;
        run.song = song;
        frames = RunHeadlessLevel(content, run, session->input()).frames;
        session->FlushRecording();
    }
    engine::FrameLoop::Reset();
    std::string text;
    (void)engine::ReadFile(file, text);
    return text;
}

void BM_VerifyLongestSong(benchmark::State& state) {
    const LevelBenchContent bench(state);
    if (bench.content() == nullptr) return;
    VerifyJob job;
    job.song = bench.LongestSong();
    std::int64_t frames = 0;
    job.input = RecordBotRun(bench.content(), job.song, frames);
    double cpu = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const VerifyOutcome outcome = VerifyRunInProcess(bench.content(), job);
        if (!outcome.error.empty() || outcome.result.value("frames", std::int64_t{0}) != frames) {
            state.SkipWithError("the verified run differs from the recorded one");
            return;
        }
        cpu += outcome.cpuMilliseconds;
        ++runs;
    }
    const double perRun = cpu / static_cast<double>(runs);
    state.counters["cpu_ms_per_run"] = perRun;
    state.counters["cpu_ms_per_3min"] = perRun * (180.0 * 60.0) / static_cast<double>(frames);
    state.counters["song_seconds"] = static_cast<double>(frames) / 60.0;
}
BENCHMARK(BM_VerifyLongestSong)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace starhop
BENCHMARK_MAIN();
