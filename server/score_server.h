#pragma once
// The score server's requests, apart from HTTP: each takes what the request carried and gives a
// status and a JSON body, so tests can drive them directly and the HTTP layer stays thin.
//
//   POST /v1/runs                                  a run submission -> {accepted, score, rank, reason, runId}
//   GET  /v1/songs                                 the songs it takes runs for
//   POST /v1/songs                                 register an imported song (signed)
//   GET  /v1/songs/{id}/leaderboard?limit=N        the top N (default 10, at most 100)
//   GET  /v1/songs/{id}/leaderboard/around/{player}?span=N
//   GET  /v1/players/{id}                          a player's name, runs and best places
//   POST /v1/players/{id}/name                     change the display name (signed)
//   GET  /healthz
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/json_log.h"
#include "server/rate_limiter.h"
#include "server/run_store.h"
#include "server/song_book.h"
#include "server/verifier_pool.h"

namespace starhop {

struct ServerLimits {
    std::size_t maxBodyBytes = 1 << 20;
    double runsPerPlayerPerMinute = 30;
    int songsPerPlayer = 50;
    int leaseSeconds = 60;  // how long a claimed job stays with its server before others may take it
};

struct Reply {
    int status = 200;
    nlohmann::ordered_json body;
};

class ScoreServer {
public:
    // Verifies through `verify` (the worker pool, or a function in tests). Wall clock from `now`
    // (unix seconds), injectable for tests.
    using VerifyFunction = std::function<VerifyOutcome(const VerifyJob&)>;
    ScoreServer(RunStore& store, const SongBook& songs, VerifyFunction verify, ServerLimits limits, JsonLog& log,
                std::string buildId);

    [[nodiscard]] Reply SubmitRun(const std::string& body);
    [[nodiscard]] Reply Songs();
    [[nodiscard]] Reply RegisterSong(const std::string& body);
    [[nodiscard]] Reply Leaderboard(const std::string& contentId, const std::string& limit);
    [[nodiscard]] Reply Around(const std::string& contentId, const std::string& player, const std::string& span);
    [[nodiscard]] Reply PlayerInfo(const std::string& player);
    [[nodiscard]] Reply SetName(const std::string& player, const std::string& body);
    [[nodiscard]] Reply Health() const;

    // Verifies one job left behind (by a server that died, or one shut down mid-run); false when
    // there was none.
    bool VerifyOneOrphan();
    // New runs are refused with 503 from now on; runs being verified finish.
    void BeginShutdown() { stopping_ = true; }
    [[nodiscard]] int inFlight() const { return inFlight_; }

    std::function<double()> now;  // unix seconds

private:
    Reply Verify(const std::string& runId, const std::string& submission);
    StoredVerdict Judge(const std::string& runId, const std::string& submissionText);
    [[nodiscard]] static Reply VerdictReply(const StoredVerdict& verdict, bool duplicate);

    RunStore& store_;
    const SongBook& songs_;
    VerifyFunction verify_;
    ServerLimits limits_;
    JsonLog& log_;
    std::string buildId_;
    RateLimiter runsPerPlayer_;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> inFlight_ = 0;
};

// What a player signs to register a song (a name change's text is in leaderboard/).
[[nodiscard]] std::string SongRegistrationSignedBytes(const nlohmann::json& registration);

}  // namespace starhop
