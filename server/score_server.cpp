/*
 * Answers the score service's requests: handlers check their input, then turn what the store and
 * song book say into a status and a JSON body. A submitted run passes the checks in SubmitRun, is
 * queued in the store, claimed by Verify, replayed and judged by Judge, and its stored verdict is
 * rendered by VerdictReply. VerifyOneOrphan takes queued jobs through the same judging without a
 * waiting client, so a run that was queued can still be finished after its request is gone. Leases
 * in the store keep the two paths, and other server processes, from working on one job at once.
 */
#include "server/score_server.h"

#include <charconv>
#include <chrono>
#include <thread>

#include "engine/json_reader.h"
#include "engine/run_tape.h"
#include "leaderboard/device_key.h"
#include "leaderboard/run_submission.h"
#include "leaderboard/song_content_id.h"
#include "platform/headless/input_script.h"
#include "server/result_comparison.h"

// Sections: reply and JSON helpers · submitting and verifying runs (SubmitRun, Verify, Judge,
// VerdictReply, orphans) · songs · leaderboards and players (Leaderboard, Around, PlayerInfo,
// SetName) · Health.

namespace starhop {

namespace {

using Json = nlohmann::ordered_json;

// A window's frames against the fixed clock's 60 a second: displays up to 600 Hz.
constexpr std::int64_t kMostFramesPerFixedFrame = 10;

// `reason` is a short word for programs, `error` a sentence for people. The body has "accepted":
// false on every kind of request, and callers may add fields such as "retryAfter".
Reply Error(int status, std::string_view reason, const std::string& error) {
    Json body;
    body["accepted"] = false;
    body["reason"] = reason;
    body["error"] = error;
    return {status, std::move(body)};
}

// A whole number in [low, high] from a query parameter; `fallback` when absent.
std::optional<int> QueryNumber(const std::string& text, int fallback, int low, int high) {
    // The fallback is returned without a range check, so callers must pass one that lies within
    // their own bounds.
    if (text.empty()) return fallback;
    int value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end test is what refuses
    // "10x". Overflow arrives as an error code, and a leading space or plus sign is refused too.
    if (code != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

bool IsContentId(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Json EntryJson(const BoardEntry& entry) {
    Json json;
    json["rank"] = entry.rank;
    json["player"] = entry.player;
    json["name"] = entry.name;
    json["score"] = entry.score;
    json["runId"] = entry.runId;
    json["achievedAt"] = entry.achievedAt;
    return json;
}

// Outcomes that rank: a run that reached the end, or the result panel after its deaths.
bool Ranks(const Json& result) {
    // A result without "outcome" does not rank. The result must be an object, since value() throws
    // on other types.
    const std::string outcome = result.value("outcome", "");
    return outcome == "complete" || outcome == "dead";
}

}  // namespace

// The bytes a player's key signs for a song: a fixed first line, then the registration without its
// signature. nlohmann::json sorts object keys and dump adds no spacing, so the request's own key
// order and layout do not matter, but extra fields are covered by the signature as well. Changing
// the prefix or the dump settings invalidates signatures from existing clients.
std::string SongRegistrationSignedBytes(const nlohmann::json& registration) {
    nlohmann::json copy = registration;
    copy.erase("signature");
    return "starhop-song-v1\n" + copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Time is read through `now`, in unix seconds with a fraction. The rate limiter and the name
// change check use the fraction; times handed to the store are cut to whole seconds. The store
// must outlive the server, which holds it by reference.
ScoreServer::ScoreServer(RunStore& store, const SongBook& songs, VerifyFunction verify, ServerLimits limits,
                         JsonLog& log, std::string buildId)
    : now([] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }),
      store_(store),
      songs_(songs),
      verify_(std::move(verify)),
      limits_(limits),
      log_(log),
      buildId_(std::move(buildId)),
      runsPerPlayer_(limits.runsPerPlayerPerMinute) {}

// Cheap checks come first and nothing is queued until all have passed, so a refusal up to that
// point leaves no verdict behind and the client may correct the run and send it again.
Reply ScoreServer::SubmitRun(const std::string& body) {
    if (stopping_) return Error(503, "shutting down", "the server is shutting down; send the run again shortly");
    if (body.size() > limits_.maxBodyBytes)
        return Error(413, "too large",
                     "a submission may be at most " + std::to_string(limits_.maxBodyBytes) + " bytes");
    RunSubmission submission;
    try {
        submission = ParseRunSubmission(body, "submission");
    } catch (const SubmissionError& e) {
        return Error(400, "malformed", e.what());
    }
    if (!HasValidSignature(submission))
        return Error(401, "signature", "the signature does not match the player's key and the submission");
    double retryAfter = 0;
    // Counted after the signature check, so a body the player did not sign cannot use up that
    // player's allowance. Duplicates and runs refused further down do count.
    if (!runsPerPlayer_.Allow(submission.player, now(), &retryAfter)) {
        Reply reply = Error(429, "rate", "too many runs from this player; wait before sending more");
        // Adding one before the cut rounds the wait up, so a client does not come back too early:
        // 2.3 seconds becomes 3, and exactly 2 also becomes 3.
        reply.body["retryAfter"] = static_cast<int>(retryAfter + 1);
        return reply;
    }
    // Builds must match exactly, because the verdict rests on a field by field comparison with a
    // replay, and different game code could give an honest run another result.
    if (submission.build != buildId_) {
        return Error(409, "build",
                     "the run was played on build " + submission.build + "; this server verifies build " + buildId_);
    }
    const std::optional<KnownSong> song = songs_.Find(submission.contentId, store_);
    if (!song) return Error(404, "song", "this server does not know the song " + submission.contentId);
    // Read here to refuse a bad script before it is queued and to find its last frame. Judge
    // passes on the submission's text, not this parsed form.
    std::unique_ptr<engine::ScriptedInput> input;
    try {
        input = platform::headless::ReadInputScript(submission.input, "input");
    } catch (const platform::headless::InputScriptError& e) {
        return Error(400, "malformed", e.what());
    }
    // Takes the last step as the latest one, which relies on the steps being in frame order. An
    // empty script counts as frame 0.
    const std::int64_t lastFrame = input->Steps().empty() ? 0 : input->Steps().back().frame;
    const std::int64_t claimedFrames = submission.claimed.value("frames", std::int64_t{0});
    if (!submission.tape.empty()) {
        // A run from the window: its own frames, at whatever rate the display gave, bounded by
        // the song's length in time rather than in frames of the fixed clock.
        engine::RunTape tape;
        try {
            tape = engine::ParseRunTape(submission.tape, "tape");
        } catch (const engine::TapeError& e) {
            return Error(422, "clock", e.what());
        }
        double seconds = 0;
        for (const engine::TapeFrame& frame : tape.frames) seconds += frame.step;
        // maxFrames counts frames of the fixed 60 a second clock, so 3600 allows 60 seconds.
        const double allowed = static_cast<double>(song->maxFrames) / 60.0;
        const auto frames = static_cast<std::int64_t>(tape.frames.size());
        // Time and frame count are bounded separately, since many tiny steps add up to little
        // time: with maxFrames 3600, a tape may hold at most 36000 frames. The claimed frames must
        // fit in the tape, and the last input step must not lie beyond the tape's own `frame` plus
        // its length.
        if (seconds > allowed || frames > song->maxFrames * kMostFramesPerFixedFrame || claimedFrames > frames ||
            lastFrame > tape.frame + frames) {
            return Error(422, "length",
                         "the run is longer than the song allows (" + std::to_string(seconds) + " s in " +
                             std::to_string(frames) + " frames; at most " + std::to_string(allowed) + " s)");
        }
        // Judge passes this index on as deviceSong, the position a registered song is replayed at.
        // With 12 songs on the tape, 0 to 11 pass.
        if (submission.song < 0 || submission.song >= tape.songs)
            return Error(422, "clock", "tape: the song is not in the catalogue the tape names");
    } else if (lastFrame > song->maxFrames || claimedFrames > song->maxFrames) {
        return Error(422, "length",
                     "the run is longer than the song allows (" + std::to_string(std::max(lastFrame, claimedFrames)) +
                         " frames; at most " + std::to_string(song->maxFrames) + ")");
    }
    // A run that already has a verdict is answered from the store, without a second replay.
    const std::string runId = RunId(submission);
    if (std::optional<StoredVerdict> stored = store_.FindVerdict(runId)) return VerdictReply(*stored, true);
    const auto received = static_cast<std::int64_t>(now());
    // Queued before verification starts, so the run outlasts this request. The body is kept as
    // received because Judge parses it again from the job.
    store_.Enqueue(runId, body, received);
    return Verify(runId, body);
}

// The submission argument is unused: what gets judged is the text stored with the claimed job.
Reply ScoreServer::Verify(const std::string& runId, const std::string& /*submission*/) {
    const auto at = static_cast<std::int64_t>(now());
    // The lease should outlast the longest verification. Once it runs out, another process may
    // claim the job and replay it too; Complete then keeps whichever verdict was stored first.
    std::optional<ClaimedJob> job = store_.ClaimJob(runId, at, at + limits_.leaseSeconds);
    if (!job) {
        // The same run sent twice at once, or a server that died holding it: the verdict comes.
        for (int wait = 0; wait < 100; ++wait) {
            // One hundred looks 20 ms apart hold the request for about two seconds, plus the
            // store's own time, before the client is told to retry.
            if (std::optional<StoredVerdict> stored = store_.FindVerdict(runId)) return VerdictReply(*stored, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Reply reply = Error(503, "busy", "the run is being verified; send it again shortly");
        reply.body["retryAfter"] = 1;
        return reply;
    }
    // Raised only once a job is claimed, so requests that merely wait for another's verdict are
    // not counted. Both ways out of the try below must lower it again.
    ++inFlight_;
    StoredVerdict verdict;
    std::string name;
    try {
        verdict = Judge(runId, job->submission);
        name = ParseRunSubmission(job->submission, "submission").name;
        // Complete may return a verdict stored earlier by someone else, so the reply is built from
        // what it returns and not from `verdict`. The rank is filled in there as well.
        const StoredVerdict stored = store_.Complete(verdict, name);
        --inFlight_;
        return VerdictReply(stored, false);
    } catch (const std::exception& e) {
        --inFlight_;
        // Handing the job back lets a resend or VerifyOneOrphan claim it at once instead of
        // waiting for the lease to run out. No verdict is stored, so the failure is not held
        // against the run.
        store_.ReleaseJob(runId);
        log_.Error("run_failed", {{"runId", runId}, {"error", e.what()}});
        return Error(500, "server", std::string("the run could not be verified: ") + e.what());
    }
}

// Replays a submission and decides its verdict without writing to the store. The first cause that
// applies gives the reason: unknown song, unplayable input, a field that differs, or an outcome
// that does not rank. Each reason must begin with a word and a colon, because VerdictReply cuts
// its "field" from there. Exceptions from parsing or from verify_ go through to the caller.
StoredVerdict ScoreServer::Judge(const std::string& runId, const std::string& submissionText) {
    const RunSubmission submission = ParseRunSubmission(submissionText, "submission");
    StoredVerdict verdict;
    verdict.runId = runId;
    verdict.player = submission.player;
    verdict.contentId = submission.contentId;
    verdict.receivedAt = static_cast<std::int64_t>(now());
    // Looked up again because the job may come from the queue, long after SubmitRun checked the
    // song and perhaps in another process.
    const std::optional<KnownSong> song = songs_.Find(submission.contentId, store_);
    if (!song) {
        // Returned as a verdict rather than thrown, so Complete can store it and drop the job.
        verdict.reason = "song: unknown to this server";
        verdict.result = "{}";
        return verdict;
    }
    VerifyJob job;
    job.song = song->catalogueIndex;
    job.difficulty = song->difficulty;
    if (song->registered) {
        job.registered = RegisteredSongLevel{song->registered->name, song->registered->beatTimes,
                                             song->registered->distanceBeat, song->registered->seconds};
    }
    job.seed = submission.seed;
    job.continueTaken = submission.continueTaken;
    job.input = submission.input;
    job.tape = submission.tape;
    // Has an effect only together with a tape; VerifyRunInProcess ignores it otherwise.
    job.deviceSong = submission.song;
    const VerifyOutcome outcome = verify_(job);
    // A job that could not be played has a null result; "{}" keeps the stored text an object for
    // VerdictReply to parse.
    verdict.result = outcome.result.is_null() ? "{}" : outcome.result.dump();
    // The score comes from the replay, not from the claim, and is recorded for refused runs as
    // well.
    verdict.score = outcome.result.is_object() ? outcome.result.value("score", 0) : 0;
    // Tested before the comparison: against a null result, FirstDifference would blame some
    // claimed field instead of giving the real cause.
    if (!outcome.error.empty()) {
        verdict.reason = "input: " + outcome.error;
    } else if (const ResultDifference difference = FirstDifference(submission.claimed, outcome.result);
               !difference.field.empty()) {
        verdict.reason = difference.reason;
    } else if (!Ranks(outcome.result)) {
        // Reached when claim and replay agree, so even an honestly reported run is refused here if
        // it stopped before the end or the result panel.
        verdict.reason = "outcome: the run ended in " + outcome.result.value("outcome", std::string("nothing")) +
                         ", which does not rank";
    } else {
        verdict.accepted = true;
    }
    log_.Info("run_verified", {{"runId", runId},
                               {"player", submission.player},
                               {"song", submission.contentId},
                               {"accepted", verdict.accepted},
                               {"score", verdict.score},
                               {"reason", verdict.reason},
                               {"cpuMs", outcome.cpuMilliseconds}});
    return verdict;
}

// Renders a fresh or a stored verdict alike; `duplicate` tells the client which it was. A refusal
// is 422 both times, so resending a run does not change its status.
Reply ScoreServer::VerdictReply(const StoredVerdict& verdict, bool duplicate) {
    Json body;
    body["accepted"] = verdict.accepted;
    body["score"] = verdict.score;
    if (verdict.accepted) {
        body["rank"] = verdict.rank;
    } else {
        // Null rather than 0, so a client cannot take a refused run for one with a place on the
        // board.
        body["rank"] = nullptr;
    }
    body["reason"] = verdict.reason;
    // "score: claimed 999, verified 113" gives "score". A reason without a colon would be returned
    // whole.
    if (!verdict.accepted) body["field"] = verdict.reason.substr(0, verdict.reason.find(':'));
    body["runId"] = verdict.runId;
    body["duplicate"] = duplicate;
    // Stored text that does not parse costs only the "verified" field; the verdict itself is still
    // delivered.
    try {
        body["verified"] = nlohmann::ordered_json::parse(verdict.result);
    } catch (const nlohmann::json::exception&) {
        body["verified"] = nullptr;
    }
    return {verdict.accepted ? 200 : 422, std::move(body)};
}

// Handles at most one job and returns false when none could be claimed, so a caller can repeat it
// until the queue is empty. True means a job was taken, not that its run was accepted.
bool ScoreServer::VerifyOneOrphan() {
    const auto at = static_cast<std::int64_t>(now());
    std::optional<ClaimedJob> job = store_.ClaimNextJob(at, at + limits_.leaseSeconds);
    if (!job) return false;
    ++inFlight_;
    try {
        const StoredVerdict verdict = Judge(job->runId, job->submission);
        std::string name;
        try {
            name = ParseRunSubmission(job->submission, "submission").name;
        } catch (const SubmissionError&) {}
        (void)store_.Complete(verdict, name);
        log_.Info("orphan_verified", {{"runId", job->runId}, {"accepted", verdict.accepted}});
    } catch (const std::exception& e) {
        log_.Error("orphan_failed", {{"runId", job->runId}, {"error", e.what()}});
        // A submission that cannot even be read again is stored as refused, not retried for ever.
        StoredVerdict refused;
        // Player and content id stay empty here, since the submission may not have been readable;
        // the run id is enough to tie the refusal to its job.
        refused.runId = job->runId;
        refused.reason = std::string("input: ") + e.what();
        refused.result = "{}";
        refused.receivedAt = at;
        try {
            (void)store_.Complete(refused, "");
        } catch (const std::exception&) {
            // If even the refusal cannot be stored, the job goes back to the queue for a later
            // attempt.
            store_.ReleaseJob(job->runId);
        }
    }
    --inFlight_;
    return true;
}

// Lists the server's own catalogue; songs registered by players are not included.
Reply ScoreServer::Songs() {
    Json list = Json::array();
    for (const auto& [id, song] : songs_.catalogue()) {
        list.push_back({{"contentId", id}, {"name", song.name}, {"seconds", song.seconds}});
    }
    return {200, {{"songs", std::move(list)}}};
}

// Fields are checked for presence and type before the signature, and their contents after it. The
// store is written last, so a refused registration leaves nothing behind.
Reply ScoreServer::RegisterSong(const std::string& body) {
    if (body.size() > limits_.maxBodyBytes) return Error(413, "too large", "the registration is too large");
    nlohmann::json registration;
    try {
        registration = engine::ParseJson(body, "registration");
    } catch (const engine::JsonError& e) {
        return Error(400, "malformed", e.what());
    }
    const auto text = [&](const char* key) -> std::optional<std::string> {
        // find() on a JSON value that is not an object returns end(), so these helpers can run
        // before the is_object() test below. A missing field and one of the wrong type both come
        // back empty.
        const auto found = registration.find(key);
        if (found == registration.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };
    const auto number = [&](const char* key) -> std::optional<float> {
        const auto found = registration.find(key);
        if (found == registration.end() || !found->is_number()) return std::nullopt;
        return found->get<float>();
    };
    const std::optional<std::string> player = text("player");
    const std::optional<std::string> signature = text("signature");
    const std::optional<std::string> name = text("name");
    const std::optional<std::string> beats = text("beats");
    const std::optional<std::string> audio = text("audioSha256");
    const std::optional<float> distance = number("distanceBeat");
    const std::optional<float> seconds = number("seconds");
    if (!registration.is_object() || !player || !signature || !name || !beats || !audio || !distance || !seconds)
        return Error(400, "malformed",
                     "registration: needs player, name, beats, distanceBeat, seconds, audioSha256 and signature");
    if (!IsPlayerId(*player)) return Error(400, "malformed", "registration: player: not a device key");
    if (!VerifySignature(*player, SongRegistrationSignedBytes(registration), *signature))
        return Error(401, "signature", "the signature does not match the player's key and the registration");
    if (!DisplayNameProblem(*name).empty())
        return Error(400, "malformed", "registration: name: " + DisplayNameProblem(*name));
    if (!IsContentId(*audio))
        return Error(400, "malformed", "registration: audioSha256: must be 64 lowercase hex digits");
    // Both ends are excluded: 0 and 3600 are refused.
    if (!(*seconds > 0 && *seconds < 3600)) return Error(400, "malformed", "registration: seconds: must be 0 to 3600");
    if (SongBook::MaxFramesFor(*beats, *distance, 0) == 0)
        return Error(400, "malformed", "registration: beats: the beat times make no level");
    // The id is made from the beat times, distance and audio hash. Name and length are not part of
    // it, so the same level sent under another name is the same song.
    const std::string contentId = SongContentId(*beats, *distance, *audio);
    // Comes before the quota, so a player at the limit can still send a known song again and get
    // its id. The stored entry keeps its first name and owner.
    if (songs_.Find(contentId, store_)) return {200, {{"contentId", contentId}, {"registered", false}}};
    // With a limit of 20, the twentieth song is accepted while 19 are stored, and the next is
    // refused.
    if (store_.SongsRegisteredBy(*player) >= limits_.songsPerPlayer)
        return Error(429, "rate", "this player has registered as many songs as a player may");
    // The audio hash is not stored separately; it survives only as part of the content id.
    store_.RegisterSong({contentId, *name, *beats, *distance, *seconds, *player}, static_cast<std::int64_t>(now()));
    log_.Info("song_registered", {{"contentId", contentId}, {"player", *player}});
    return {201, {{"contentId", contentId}, {"registered", true}}};
}

Reply ScoreServer::Leaderboard(const std::string& contentId, const std::string& limitText) {
    const std::optional<int> limit = QueryNumber(limitText, 10, 1, 100);
    if (!limit) return Error(400, "malformed", "limit: must be a whole number from 1 to 100");
    // The shape is tested first, so text that cannot be an id is not looked up. A known song
    // without runs is no error: it gives 200 with an empty list.
    if (!IsContentId(contentId) || !songs_.Find(contentId, store_))
        return Error(404, "song", "this server does not know the song " + contentId);
    Json entries = Json::array();
    for (const BoardEntry& entry : store_.Leaderboard(contentId, *limit)) entries.push_back(EntryJson(entry));
    return {200, {{"song", contentId}, {"entries", std::move(entries)}}};
}

Reply ScoreServer::Around(const std::string& contentId, const std::string& player, const std::string& spanText) {
    const std::optional<int> span = QueryNumber(spanText, 5, 0, 50);
    if (!span) return Error(400, "malformed", "span: must be a whole number from 0 to 50");
    if (!IsContentId(contentId) || !songs_.Find(contentId, store_))
        return Error(404, "song", "this server does not know the song " + contentId);
    if (!IsPlayerId(player)) return Error(400, "malformed", "player: not a device key");
    Json entries = Json::array();
    for (const BoardEntry& entry : store_.Around(contentId, player, *span)) entries.push_back(EntryJson(entry));
    // The player's own entry belongs to the result, so an empty list means the player is not on
    // this board. The default span of 5 gives at most 11 entries.
    if (entries.empty()) return Error(404, "player", "the player has no run on this song");
    return {200, {{"song", contentId}, {"player", player}, {"entries", std::move(entries)}}};
}

Reply ScoreServer::PlayerInfo(const std::string& player) {
    if (!IsPlayerId(player)) return Error(400, "malformed", "player: not a device key");
    const std::optional<PlayerRecord> record = store_.Player(player);
    if (!record) return Error(404, "player", "no such player");
    Json bests = Json::array();
    for (const PlayerRecord::Best& best : record->bests)
        bests.push_back({{"song", best.contentId}, {"score", best.score}, {"rank", best.rank}});
    return {200,
            {{"player", record->id},
             {"name", record->name},
             {"createdAt", record->createdAt},
             {"runs", record->runs},
             {"bests", std::move(bests)}}};
}

// Shape, name, signature and clock are checked in that order before the store decides whether the
// change is new enough.
Reply ScoreServer::SetName(const std::string& player, const std::string& body) {
    if (!IsPlayerId(player)) return Error(400, "malformed", "player: not a device key");
    if (body.size() > 4096) return Error(413, "too large", "a name change is a small object");
    nlohmann::json change;
    try {
        change = engine::ParseJson(body, "name change");
    } catch (const engine::JsonError& e) {
        return Error(400, "malformed", e.what());
    }
    // The order of these tests matters: operator[] with a key throws on most non-objects and would
    // insert a null for a missing key, so is_object() and contains() must come first.
    if (!change.is_object() || !change.contains("name") || !change["name"].is_string() || !change.contains("time") ||
        !change["time"].is_number_integer() || !change.contains("signature") || !change["signature"].is_string())
        return Error(400, "malformed", "name change: needs name, time (unix seconds) and signature");
    const std::string name = change["name"].get<std::string>();
    const std::int64_t time = change["time"].get<std::int64_t>();
    // Emptiness is tested here in its own right and reported ahead of any other problem with the
    // name.
    if (const std::string problem = DisplayNameProblem(name); !problem.empty() || name.empty())
        return Error(400, "malformed", "name: " + (name.empty() ? std::string("must not be empty") : problem));
    // The player from the request goes into the signed bytes with the name and time, tying the
    // signature to all three.
    if (!VerifySignature(player, NameChangeSignedBytes(player, name, time), change["signature"].get<std::string>()))
        return Error(401, "signature", "the signature does not match the player's key and the name change");
    // A signed change is good for ten minutes, so an old one sent again cannot undo a newer name.
    if (std::abs(static_cast<double>(time) - now()) > 600)
        return Error(400, "time", "the name change's time is more than ten minutes from the server's clock");
    // Two changes inside the ten minutes can arrive out of order, and the store settles which one
    // counts: after a change timed 160, one timed 100 gets 409, and so does a second one timed
    // 160.
    if (!store_.SetName(player, name, time)) return Error(409, "stale", "a newer name change is already stored");
    return {200, {{"player", player}, {"name", name}}};
}

// Answers 503 from the same flag that makes SubmitRun refuse new runs. "inFlight" counts jobs
// claimed by this process, from requests and from the queue alike, so it shows what is still being
// worked on.
Reply ScoreServer::Health() const {
    if (stopping_) return {503, {{"status", "stopping"}}};
    return {200,
            {{"status", "ok"},
             {"build", buildId_},
             {"songs", songs_.catalogue().size()},
             {"schema", store_.SchemaVersion()},
             {"inFlight", inFlight_.load()}}};
}

}  // namespace starhop
