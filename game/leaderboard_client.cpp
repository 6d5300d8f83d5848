/*
 * Sends finished runs, name changes and leaderboard queries to the score server from the frame
 * update, with one request out at a time. Update either polls the request in flight and passes its
 * answer on, or, when no level is being played and the back-off has passed, starts the next one:
 * runs first, then a name change, then boards. Waiting runs are held both in memory and in the
 * journal, so the two must change together. Runs and name changes share one failure count and one
 * next-try time. Connect must have succeeded first, since it supplies the key, the address and the
 * journal.
 */
#include "game/leaderboard_client.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/text_assets.h"
#include "engine/time.h"
#include "game/run_submissions.h"
#include "leaderboard/server_address.h"
#include "level/game_manager.h"
#include "services/initial_setting_data.h"

namespace starhop {

namespace {

constexpr double kRequestTimeoutSeconds = 20;
constexpr double kFirstBackOffSeconds = 2;
// 1 MiB, set on each request so that an oversized answer cannot fill memory.
constexpr std::uint64_t kMostAnswerBytes = 1 << 20;
constexpr std::size_t kMostBoards = 16;

std::int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// A given flag wins over the build settings. A settings asset that cannot be loaded means offline
// with nothing logged here, while one that throws on reading is logged and then also means
// offline.
std::string LeaderboardClient::ConfiguredServer(const std::string& flag) {
    if (!flag.empty()) return flag;
    std::string error;
    const std::optional<engine::TextAsset> asset = engine::LoadTextAsset(std::string(kBuildSettingsAsset), &error);
    if (!asset) return {};
    try {
        const std::optional<InitialSettingData> settings = ReadInitialSettingData(asset->text, asset->name);
        return settings ? settings->score_server : std::string();
    } catch (const std::exception& e) {
        engine::LogError(std::string("leaderboard: ") + e.what());
        return {};
    }
}

LeaderboardClient* LeaderboardClient::Connect(const std::string& server, std::string* error) {
    // A second call returns the existing client and ignores the address it was given.
    if (LeaderboardClient* live = Instance()) return live;
    // Called only for its verdict on the address. It comes before the key so that a bad address
    // does not lead to a key being created.
    if (!ServerEndpoint(server, "", error)) return nullptr;
    std::optional<DeviceKey> key = DeviceKey::LoadOrCreate(DeviceKeyPath(), error);
    if (!key) return nullptr;
    engine::World::BuildScope scope;
    engine::GameObject& holder = engine::GameObject::Create("LeaderboardClient");
    engine::DontDestroyOnLoad(holder);
    auto& client = holder.AddComponent<LeaderboardClient>();
    // Request paths start with a slash, so the trailing ones are cut here: "host//" is kept as
    // "host".
    client.server_ = server;
    while (!client.server_.empty() && client.server_.back() == '/') client.server_.pop_back();
    client.key_ = std::move(key);
    // Runs left unanswered by an earlier session come back from the journal and are sent before
    // newer ones.
    client.waiting_ = client.journal_.Open(engine::DataDir() / RunJournal::kFileName, kMostWaitingRuns);
    if (!client.waiting_.empty())
        engine::LogInfo("leaderboard: " + std::to_string(client.waiting_.size()) + " runs wait for " + server);
    engine::LogInfo("leaderboard: runs go to " + server);
    return &client;
}

void LeaderboardClient::Awake() { instance_ = engine::Handle<LeaderboardClient>(this); }

void LeaderboardClient::OnDestroy() {
    // A run whose request is cut off here is still in the journal, because Done is written only
    // after a verdict, so it is sent again after the next start.
    if (request_) request_->Abort();
    journal_.Close();
}

std::string LeaderboardClient::DisplayName() { return engine::PlayerPrefs::GetString(kNameKey); }

bool LeaderboardClient::SetDisplayName(const std::string& name, std::string* problem) {
    std::string why = DisplayNameProblem(name);
    // An empty name is refused here even if DisplayNameProblem accepts it.
    if (why.empty() && name.empty()) why = "is empty";
    if (!why.empty()) {
        if (problem != nullptr) *problem = "the name " + why;
        return false;
    }
    engine::PlayerPrefs::SetString(kNameKey, name);
    nameToSend_ = true;
    // Cancels the current back-off but not the failure count, so if this try fails too, the next
    // wait is longer still.
    nextTry_ = 0;
    return true;
}

// One failure gives 2 s, two 4 s, three 8 s; the eighth gives 256 s, and the ninth would give 512
// s but is held at 300 s. A server's retryAfter can lengthen the wait up to that same limit but
// not shorten it: 30 after one failure gives 30 s, 1000 gives 300 s.
double LeaderboardClient::BackOffSeconds(int failures, double retryAfter) {
    const double doubled = kFirstBackOffSeconds * std::pow(2.0, std::max(0, failures - 1));
    return std::clamp(std::max(doubled, retryAfter), kFirstBackOffSeconds, kMostBackOffSeconds);
}

void LeaderboardClient::Submit(const RunSubmission& submission) {
    WaitingRun run{RunId(submission), ToJson(submission)};
    ++submitted_;
    latest_ = RunStatus{};
    latest_.state = RunStatus::State::Waiting;
    latest_.runId = run.runId;
    latest_.contentId = submission.contentId;
    // Zero when the claim has no score. This is the claimed value, which the server's own replaces
    // if the run is accepted.
    latest_.score = submission.claimed.value("score", 0);
    // A run already waiting is not queued or journaled twice, though it still becomes the latest
    // run and counts as submitted.
    if (std::none_of(waiting_.begin(), waiting_.end(), [&](const WaitingRun& w) { return w.runId == run.runId; })) {
        if (waiting_.size() >= kMostWaitingRuns) {
            journal_.Done(waiting_.front().runId);
            waiting_.erase(waiting_.begin());
            engine::LogWarning("leaderboard: the oldest unsent run was dropped, over the limit of " +
                               std::to_string(kMostWaitingRuns));
        }
        // Must come before the move below, which empties the run.
        journal_.Added(run);
        waiting_.push_back(std::move(run));
    }
    // A new run is worth a try at once, whatever the last failure said.
    nextTry_ = 0;
}

// Held as a handle, so that a game that has been destroyed reads as null in Update and no longer
// blocks the sending.
void LeaderboardClient::HoldWhilePlaying(GameManager& game) { heldBy_ = engine::Handle<GameManager>(&game); }

void LeaderboardClient::RequestBoard(const std::string& contentId, int limit) {
    // Requests for the same song merge into one with the larger limit: 3 and then 10 ask once for
    // 10, and a later 3 changes nothing.
    for (auto& [id, wanted] : boardsWanted_) {
        if (id == contentId) {
            wanted = std::max(wanted, limit);
            return;
        }
    }
    boardsWanted_.emplace_back(contentId, limit);
}

// Null until an answer has come; a failed query gives a board with its error set. The pointer goes
// into a vector that a later answer can change, so do not keep it across frames.
const LeaderboardClient::Board* LeaderboardClient::BoardOf(const std::string& contentId) const {
    for (const auto& [id, board] : boards_) {
        if (id == contentId) return &board;
    }
    return nullptr;
}

void LeaderboardClient::Update() {
    const double now = engine::Time::realtimeAsDouble();
    if (request_) {
        if (request_->isDone()) Answered(now);
        return;
    }
    // A level being played gets every frame to itself: nothing is sent until its run is over.
    if (const GameManager* game = heldBy_.Get(); game != nullptr && game->outcome.empty()) return;
    // The back-off holds back boards too, although their own failures never start one.
    if (now < nextTry_) return;
    SendNext(now);
}

void LeaderboardClient::SendNext(double now) {
    if (!waiting_.empty()) {
        // Only the newest run has a status for the screens; older ones are sent without touching
        // it.
        if (latest_.runId == waiting_.front().runId) latest_.state = RunStatus::State::Sending;
        request_ = engine::WebRequest::Post(server_ + "/v1/runs", waiting_.front().body, "application/json");
        sent_ = Sent::Run;
    } else if (nameToSend_) {
        SendNameChange(now);
        return;
    } else if (!boardsWanted_.empty()) {
        // Copied, not bound by reference, because the entry is erased on the next line. Since it
        // goes before the answer is known, a failed board is not asked for again unless someone
        // requests it.
        const auto [contentId, limit] = boardsWanted_.front();
        boardsWanted_.erase(boardsWanted_.begin());
        request_ =
            engine::WebRequest::Get(server_ + "/v1/songs/" + contentId + "/leaderboard?limit=" + std::to_string(limit));
        sent_ = Sent::Board;
        // The entry has left the list, so this is the only record of which song the answer belongs
        // to.
        sentBoard_ = contentId;
    } else {
        return;
    }
    request_->SetTimeout(kRequestTimeoutSeconds);
    request_->SetMaxBytes(kMostAnswerBytes);
    request_->SendWebRequest();
}

void LeaderboardClient::SendNameChange(double /*now*/) {
    const std::string name = DisplayName();
    // Name and time are each read once, because the signature must cover the very values sent in
    // the body; reading the clock again could give another second.
    const std::int64_t time = UnixSeconds();
    nlohmann::json change;
    change["name"] = name;
    change["time"] = time;
    change["signature"] = key_->Sign(NameChangeSignedBytes(key_->playerId(), name, time));
    request_ = engine::WebRequest::Post(server_ + "/v1/players/" + key_->playerId() + "/name", change.dump(),
                                        "application/json");
    sent_ = Sent::Name;
    request_->SetTimeout(kRequestTimeoutSeconds);
    request_->SetMaxBytes(kMostAnswerBytes);
    request_->SendWebRequest();
}

void LeaderboardClient::Answered(double now) {
    // Moving the request out leaves request_ null, which is what lets Update start another one.
    const std::shared_ptr<engine::WebRequest> request = std::move(request_);
    const Sent sent = std::exchange(sent_, Sent::None);
    // An HTTP error status still counts as reached; only a failed connection does not.
    const bool reached = request->result() != engine::WebRequestResult::ConnectionError;
    const long status = request->responseCode();
    // Counts the failure before working out the wait, so the first one waits 2 s.
    const auto retryLater = [&](double retryAfter) {
        ++failures_;
        nextTry_ = now + BackOffSeconds(failures_, retryAfter);
    };
    if (sent == Sent::Board) {
        Board board;
        board.loaded = true;
        // A failed query replaces the stored board as well, dropping its earlier rows and leaving
        // only the error text.
        if (!reached || status != 200) {
            board.error =
                reached ? "the server answered HTTP " + std::to_string(status) : "the server cannot be reached";
        } else if (std::optional<std::vector<LeaderboardRow>> rows = ReadBoard(request->text(), 100, &board.error)) {
            board.rows = std::move(*rows);
        }
        const auto same =
            std::find_if(boards_.begin(), boards_.end(), [&](const auto& b) { return b.first == sentBoard_; });
        if (same != boards_.end()) {
            same->second = std::move(board);
        } else {
            // Makes room by dropping the board first stored. One that is refreshed keeps its
            // place, so it can be dropped before others stored later.
            if (boards_.size() >= kMostBoards) boards_.erase(boards_.begin());
            boards_.emplace_back(sentBoard_, std::move(board));
        }
        return;
    }
    if (sent == Sent::Name) {
        // A refusal of the name (stale, malformed) stands; a server not there is tried again.
        if (reached && status < 500) {
            nameToSend_ = false;
            failures_ = 0;
            if (status != 200)
                engine::LogWarning("leaderboard: the name change was refused: " + std::string(request->text()));
        } else {
            // With no wish from the server, the wait follows the doubling alone.
            retryLater(0);
        }
        return;
    }
    if (waiting_.empty()) return;
    const WaitingRun& run = waiting_.front();
    const bool latest = latest_.runId == run.runId;
    if (!reached) {
        if (latest) latest_.state = RunStatus::State::Waiting;
        engine::LogInfo("leaderboard: " + request->url() + ": " + request->error() + "; the run waits");
        retryLater(0);
        return;
    }
    const RunVerdict verdict = ReadRunVerdict(status, request->text());
    // The run stays at the front of the queue and in the journal, so it is the next one sent after
    // the wait.
    if (verdict.delivery == RunDelivery::Retry) {
        if (latest) latest_.state = RunStatus::State::Waiting;
        retryLater(verdict.retryAfterSeconds);
        return;
    }
    // From here the verdict is final, accepted or refused: the server has answered, so the
    // back-off starts over and the run leaves the queue.
    failures_ = 0;
    if (latest) {
        latest_.state =
            verdict.delivery == RunDelivery::Accepted ? RunStatus::State::Ranked : RunStatus::State::Refused;
        latest_.rank = verdict.rank;
        // A refused run goes on showing the score it claimed.
        latest_.score = verdict.delivery == RunDelivery::Accepted ? verdict.score : latest_.score;
        latest_.reason = verdict.reason;
        // Asked for after a refusal as well, so the result panel can show the song's best three
        // either way.
        RequestBoard(latest_.contentId, 3);
    }
    if (verdict.delivery == RunDelivery::Refused)
        engine::LogWarning("leaderboard: run " + run.runId + " was refused: " + verdict.reason);
    // The reference to the run points into the queue, so its id must be used before the erase.
    journal_.Done(run.runId);
    waiting_.erase(waiting_.begin());
    // Comes after the erase, so that the rewritten journal holds only the runs still waiting.
    if (journal_.NeedsRewrite(waiting_.size())) journal_.Rewrite(waiting_);
}

}  // namespace starhop
