// server_load: the load test's client (scripts/load-test.sh starts the servers). Makes genuine
// runs of the shortest catalogue song, each signed by a fresh device key, and tampered copies
// (claimed score raised, re-signed), then posts them from many clients for a bounded time and
// prints one JSON line: runs per second, answer latencies, and any verdict that was wrong.
//   server_load --server http://127.0.0.1:8380[,http://127.0.0.1:8381…] --clients 32 --seconds 20
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "game/game_content.h"
#include "game/headless/autoplay_bot.h"
#include "game/headless/headless_level_run.h"
#include "game/run_submissions.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
    std::string host;
    int port = 0;
};

Target ParseTarget(const std::string& url) {
    const std::size_t hostStart = url.find("://") + 3;
    const std::size_t colon = url.find(':', hostStart);
    return {url.substr(hostStart, colon - hostStart), std::stoi(url.substr(colon + 1))};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"server_load: posts genuine and tampered runs to score servers for a bounded time"};
    std::string servers = "http://127.0.0.1:8380";
    int clients = 32;
    double seconds = 20;
    int runs = 4000;
    int tamperedEvery = 10;
    app.add_option("--server", servers, "Comma-separated server addresses (clients spread over them)");
    app.add_option("--clients", clients)->check(CLI::Range(1, 1024));
    app.add_option("--seconds", seconds)->check(CLI::Range(1.0, 600.0));
    app.add_option("--runs", runs, "Distinct submissions prepared (the test stops when they run out)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--tampered-every", tamperedEvery, "Every Nth submission is tampered")->check(CLI::Range(2, 1000));
    CLI11_PARSE(app, argc, argv);

    std::vector<Target> targets;
    // The last address has no comma after it, so the search result is capped at the text's length;
    // start then moves past the end and the loop stops. A trailing comma adds no empty target.
    for (std::size_t start = 0; start < servers.size();) {
        const std::size_t comma = std::min(servers.find(',', start), servers.size());
        targets.push_back(ParseTarget(servers.substr(start, comma - start)));
        start = comma + 1;
    }

    engine::SetLogToStderr(false);
    engine::testing::TempFolder folder;
    engine::SetDataDirOverride(folder.path());
    std::string error;
    std::optional<starhop::GameContent> loaded = starhop::LoadGameContent(&error);
    if (!loaded) {
        std::cerr << "server_load: " << error << '\n';
        return 1;
    }
    const auto content = std::make_shared<const starhop::GameContent>(std::move(*loaded));
    // Ties keep the earlier song, because only a strictly shorter one replaces it.
    int song = 0;
    for (std::size_t i = 0; i < content->catalogue->songs.size(); ++i) {
        if (content->catalogue->songs[i].seconds < content->catalogue->songs[static_cast<std::size_t>(song)].seconds)
            song = static_cast<int>(i);
    }
    starhop::FinishedRun run;
    // Points into the catalogue that content owns, so content has to outlive run.
    run.song = &content->catalogue->songs[static_cast<std::size_t>(song)];
    run.songIndex = song;
    run.seed = 7;
    {
        // The level is played only once. Its recorded input and result line serve every submission
        // below, which differ only in key, signature and, for tampered ones, the claimed score.
        const std::filesystem::path file = folder.path() / "bot.jsonl";
        starhop::AutoplayBot bot;
        engine::FrameLoop::Reset();
        platform::headless::Options options;
        options.seed = run.seed;
        options.recordFile = file;
        // The session gets a plain pointer to the bot, which is declared first and so outlives it.
        options.input = &bot;
        auto session = platform::headless::Install(std::move(options), &error);
        starhop::HeadlessRunOptions headless;
        headless.song = song;
        // The same seed goes to the platform, the level run and the submission, so that the three
        // describe one run.
        headless.seed = run.seed;
        run.resultLine = starhop::ToJsonLine(starhop::RunHeadlessLevel(content, headless, session->input()));
        // The recording is flushed and the session closed before the file is read back into
        // run.input.
        session->FlushRecording();
        session.reset();
        engine::FrameLoop::Reset();
        (void)engine::ReadFile(file, run.input, &error);
    }
    // A request body with the verdict it should get: tampered means the server is expected to
    // refuse it.
    struct Prepared {
        std::string body;
        bool tampered = false;
    };
    // All bodies are made and signed before the clock starts, so key generation and signing take
    // no part in the measured rate.
    std::vector<Prepared> prepared(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const starhop::DeviceKey key = starhop::DeviceKey::Generate();
        std::optional<starhop::RunSubmission> submission = starhop::MakeRunSubmission(run, key, "", &error);
        if (!submission) {
            std::cerr << "server_load: " << error << '\n';
            return 1;
        }
        // With the default of 10, indices 9, 19, 29 and so on are tampered. The option's minimum
        // of 2 keeps index 0 genuine.
        const bool tampered = i % tamperedEvery == tamperedEvery - 1;
        if (tampered) {
            // The claim changes after the submission was signed, so it is signed again with the
            // same key; otherwise the server could refuse it for a stale signature without looking
            // at the score.
            submission->claimed["score"] = submission->claimed["score"].get<int>() + 10;
            starhop::SignSubmission(*submission, key);
        }
        prepared[static_cast<std::size_t>(i)] = {starhop::ToJson(*submission), tampered};
    }

    // Shared by all clients: each fetch hands out an index once, so no prepared submission is
    // posted twice.
    std::atomic<std::size_t> next = 0;
    std::atomic<int> accepted = 0, refused = 0, wrong = 0, failed = 0;
    std::mutex latencyMutex;
    std::vector<double> latencies;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // The loop counter is copied because it changes while threads start; everything else is
        // captured by reference and stays alive until the joins below.
        threads.emplace_back([&, c] {
            // Clients take the targets in turn: 32 clients and two servers give 16 each.
            const Target& target = targets[static_cast<std::size_t>(c) % targets.size()];
            httplib::Client client(target.host, target.port);
            client.set_read_timeout(30, 0);
            // Collected per thread and merged once at the end, so the lock is not contended
            // between requests.
            std::vector<double> own;
            // The deadline is checked only before sending. A request already under way is waited
            // for, so the run can last longer than the seconds asked for.
            for (std::size_t i = next++; i < prepared.size() && Clock::now() < deadline; i = next++) {
                const auto sent = Clock::now();
                const auto answer = client.Post("/v1/runs", prepared[i].body, "application/json");
                // Taken before the status is looked at, so failed requests count in the
                // percentiles too.
                own.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                // Both 200 and 422 are read as verdicts; no answer or another status counts as
                // failed, neither accepted nor refused.
                if (!answer || (answer->status != 200 && answer->status != 422)) {
                    ++failed;
                    continue;
                }
                const bool yes = answer->body.find("\"accepted\":true") != std::string::npos;
                (yes ? accepted : refused)++;
                // A verdict is wrong when the two flags agree: a tampered run accepted (both true)
                // or a genuine one refused (both false).
                if (yes == prepared[i].tampered) ++wrong;
            }
            std::lock_guard lock(latencyMutex);
            latencies.insert(latencies.end(), own.begin(), own.end());
        });
    }
    for (std::thread& t : threads) t.join();
    // Measured after the joins, so the rate covers the time spent on the last answers.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    // Picks from the sorted list by truncated index: with 5 latencies, 0.50 gives 2.5 and so index
    // 2, the middle one.
    const auto percentile = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1,
                                        static_cast<std::size_t>(p * static_cast<double>(latencies.size())))];
    };
    nlohmann::ordered_json summary;
    summary["servers"] = targets.size();
    summary["clients"] = clients;
    summary["seconds"] = elapsed;
    summary["answered"] = accepted + refused;
    summary["perSecond"] = static_cast<double>(accepted + refused) / elapsed;
    summary["accepted"] = accepted.load();
    summary["refused"] = refused.load();
    summary["wrongVerdicts"] = wrong.load();
    summary["failed"] = failed.load();
    summary["p50ms"] = percentile(0.50);
    summary["p99ms"] = percentile(0.99);
    summary["songSeconds"] = run.song->seconds;
    std::cout << summary.dump() << '\n';
    return wrong == 0 && failed == 0 ? 0 : 1;
}
