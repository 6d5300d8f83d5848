#pragma once
// The game's side of the score server: finished runs go into a journal on disk and are sent in
// the background, one at a time, while no level is being played (a level's frames never wait,
// allocate or touch the disk for it); a run the server could not take now is sent again later,
// waiting longer each time; the verdict and the song's leaderboard come back for the screens.
//
// Without a server address (build setting "score_server", or --server) there is no client: the
// screens show no leaderboard and nothing is queued.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/web_request.h"
#include "leaderboard/device_key.h"
#include "leaderboard/run_journal.h"
#include "leaderboard/run_submission.h"
#include "leaderboard/score_answers.h"

namespace starhop {

class GameManager;

class LeaderboardClient : public engine::Component {
public:
    // Longest wait between two tries of a server that does not answer.
    static constexpr double kMostBackOffSeconds = 300;
    static constexpr std::size_t kMostWaitingRuns = 200;
    static constexpr const char* kNameKey = "LeaderboardName";

    // Where the run the player just finished stands.
    struct RunStatus {
        enum class State { None, Waiting, Sending, Ranked, Refused } state = State::None;
        std::string runId;
        std::string contentId;
        int score = 0;
        int rank = 0;
        std::string reason;
    };
    struct Board {
        bool loaded = false;
        std::string error;  // why it could not be had (the server unreachable, a bad answer)
        std::vector<LeaderboardRow> rows;
    };

    // The live client, or nullptr when the game is offline.
    [[nodiscard]] static LeaderboardClient* Instance() { return instance_.Get(); }
    // Makes the client (kept across scenes) for `server`; nullptr with `error` set when the
    // address is not one or the device key cannot be had, and then the game stays offline.
    static LeaderboardClient* Connect(const std::string& server, std::string* error);
    // The address from --server, or else from the build settings; empty: offline.
    [[nodiscard]] static std::string ConfiguredServer(const std::string& flag);

    [[nodiscard]] const DeviceKey& key() const { return *key_; }
    [[nodiscard]] const std::string& server() const { return server_; }
    // The display name sent with runs (stored in the settings store).
    [[nodiscard]] static std::string DisplayName();
    // Stores the name and sends it with the next runs and a signed name change. False (and
    // nothing stored) when it cannot be a display name.
    bool SetDisplayName(const std::string& name, std::string* problem);

    // Queues a finished run for the server and makes it the latest run.
    void Submit(const RunSubmission& submission);
    [[nodiscard]] const RunStatus& LatestRun() const { return latest_; }
    // How many runs were submitted since the start; tells a result panel whether its run is in.
    [[nodiscard]] std::uint64_t SubmitCount() const { return submitted_; }
    // Tries in a row the server did not answer or could not take.
    [[nodiscard]] int Failures() const { return failures_; }
    // The runs not yet answered, oldest first.
    [[nodiscard]] const std::vector<WaitingRun>& Waiting() const { return waiting_; }
    // Holds the sending while `game`'s run is being played.
    void HoldWhilePlaying(GameManager& game);

    // Asks for the `limit` best of a song (its content id); the answer replaces Boards(id).
    void RequestBoard(const std::string& contentId, int limit);
    [[nodiscard]] const Board* BoardOf(const std::string& contentId) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The delay before try number `failures` + 1, doubling from 2 s to kMostBackOffSeconds.
    [[nodiscard]] static double BackOffSeconds(int failures, double retryAfter);

private:
    void SendNext(double now);
    void Answered(double now);
    void SendNameChange(double now);

    static inline engine::Handle<LeaderboardClient> instance_;
    std::string server_;
    std::optional<DeviceKey> key_;
    RunJournal journal_;
    std::vector<WaitingRun> waiting_;
    std::shared_ptr<engine::WebRequest> request_;
    enum class Sent { None, Run, Name, Board } sent_ = Sent::None;
    std::string sentBoard_;
    int failures_ = 0;
    double nextTry_ = 0;
    bool nameToSend_ = false;
    RunStatus latest_;
    std::uint64_t submitted_ = 0;
    engine::Handle<GameManager> heldBy_;
    std::vector<std::pair<std::string, Board>> boards_;
    std::vector<std::pair<std::string, int>> boardsWanted_;
};

}  // namespace starhop
