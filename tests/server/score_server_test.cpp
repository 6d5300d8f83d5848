// The score server's verdicts, driven in-process on a SQLite store: genuine runs are accepted and
// ranked, tampered ones refused with the first differing field, replays stored once, and every
// refusal a JSON error with its status.
#include "server/score_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "leaderboard/build_id.h"
#include "server/run_verifier.h"
#include "server/sqlite_run_store.h"
#include "tests/server/run_fixture.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

using testing::RunFixture;

// Gives each test a server over its own SQLite store, with a verifier that replays runs inside the
// test process and counts its calls. The store, song book and limits live outside the server, so a
// test can change limits_ and call MakeServer again while stored runs stay.
class ScoreServerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        store_ = OpenSqliteRunStore(folder_.path() / "scores.db");
        songs_ = std::make_unique<SongBook>(*fixture_.content(), nullptr);
        // Far above what these tests send, so the rate limit stays out of the way except where a
        // test lowers it.
        limits_.runsPerPlayerPerMinute = 1000;
        MakeServer();
    }
    void TearDown() override {
        // The server was handed the store and the log, so it goes before the store is closed and
        // before the log's file is.
        server_.reset();
        store_.reset();
        std::fclose(logFile_);
        EngineTest::TearDown();
    }
    void MakeServer() {
        server_ = std::make_unique<ScoreServer>(
            *store_, *songs_,
            [this](const VerifyJob& job) {
                // Lets tests tell a verdict reached by playing the run from one given without it.
                ++verifications_;
                return VerifyRunInProcess(fixture_.content(), job);
            },
            limits_, log_, std::string(SimulationBuildId()));
    }
    Reply Submit(const RunSubmission& submission) { return server_->SubmitRun(ToJson(submission)); }

    RunFixture& fixture_ = RunFixture::Get();
    // Must stay declared before log_, since members are initialised in declaration order and log_
    // is built from this pointer.
    std::FILE* logFile_ = std::tmpfile();
    JsonLog log_{logFile_};
    ServerLimits limits_;
    std::unique_ptr<RunStore> store_;
    std::unique_ptr<SongBook> songs_;
    std::unique_ptr<ScoreServer> server_;
    int verifications_ = 0;
};

TEST_F(ScoreServerTest, GenuineRunsAreAcceptedAndRankedAndAReplayIsStoredOnce) {
    const DeviceKey ann = DeviceKey::Generate();
    const RunSubmission run = fixture_.Genuine(ann, "Ann");
    const Reply first = Submit(run);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["accepted"].get<bool>());
    EXPECT_EQ(first.body["score"], run.claimed["score"]);
    EXPECT_EQ(first.body["rank"], 1);
    EXPECT_FALSE(first.body["duplicate"].get<bool>());

    const Reply again = Submit(run);
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(again.body["duplicate"].get<bool>());
    EXPECT_EQ(again.body["runId"], first.body["runId"]);
    EXPECT_EQ(verifications_, 1) << "a replay is answered from the store, not played again";

    // A second player with the same score ranks behind the first to reach it.
    const double later = server_->now() + 5;
    // The time is read once and captured by value, so the replacement clock stands still five
    // seconds ahead and does not call itself.
    server_->now = [later] { return later; };
    const DeviceKey bob = DeviceKey::Generate();
    const Reply second = Submit(fixture_.Genuine(bob, "Bob"));
    EXPECT_EQ(second.body["rank"], 2);

    const Reply board = server_->Leaderboard(run.contentId, "");
    ASSERT_EQ(board.status, 200);
    ASSERT_EQ(board.body["entries"].size(), 2u) << "one entry per player, however often they send a run";
    EXPECT_EQ(board.body["entries"][0]["name"], "Ann");
    EXPECT_EQ(board.body["entries"][1]["player"], bob.playerId());
    const Reply around = server_->Around(run.contentId, bob.playerId(), "1");
    EXPECT_EQ(around.body["entries"].size(), 2u);
    const Reply player = server_->PlayerInfo(ann.playerId());
    EXPECT_EQ(player.body["name"], "Ann");
    // The run was sent twice but counts once.
    EXPECT_EQ(player.body["runs"], 1);
    EXPECT_EQ(player.body["bests"][0]["rank"], 1);
}

// Each way of tampering, re-signed by the tamperer so only the content gives it away.
TEST_F(ScoreServerTest, TamperedRunsAreRefusedWithTheFirstDifferingField) {
    struct Case {
        const char* what;
        std::function<void(RunSubmission&)> tamper;
        int status;
        // Null where the refusal must name some field but the test does not fix which one.
        const char* field;  // the refusal's "field" or "reason"
    };
    const std::vector<Case> cases = {
        {"claimed score raised", [](RunSubmission& s) { s.claimed["score"] = s.claimed["score"].get<int>() + 50; }, 422,
         "score"},
        {"a different seed", [](RunSubmission& s) { s.seed += 1; }, 422, nullptr},
        {"input lines moved",
         [](RunSubmission& s) {
             // Everything from the middle of the run on, half a second later.
             std::string moved;
             std::istringstream lines(s.input);
             std::vector<std::string> all;
             for (std::string line; std::getline(lines, line);) all.push_back(line);
             for (std::size_t i = 0; i < all.size(); ++i) {
                 nlohmann::json step = nlohmann::json::parse(all[i]);
                 // With ten lines, indexes 5 to 9 move, so a step at frame 400 lands on 430.
                 // Adding the same amount to the whole second half keeps the steps in order.
                 if (i >= all.size() / 2) step["frame"] = step["frame"].get<int>() + 30;
                 moved += step.dump() + "\n";
             }
             s.input = moved;
         },
         422, nullptr},
        {"another song's content", [](RunSubmission& s) { s.contentId = std::string(64, 'a'); }, 404, "song"},
        {"a claimed field this build does not write", [](RunSubmission& s) { s.claimed["bonus"] = 1; }, 422, "bonus"},
        {"another build", [](RunSubmission& s) { s.build = "0.0+000000000000"; }, 409, "build"},
    };
    for (const Case& c : cases) {
        const DeviceKey key = DeviceKey::Generate();
        RunSubmission run = fixture_.Genuine(key);
        c.tamper(run);
        // Genuine signed the untouched run, so the signature has to be made again after the
        // change. A changed run with its old signature gets 401, as the forged case in the next
        // test shows.
        SignSubmission(run, key);
        const Reply reply = Submit(run);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.dump();
        EXPECT_FALSE(reply.body["accepted"].get<bool>()) << c.what;
        // In this table a 422 names the differing field, compared exactly when the case gives one
        // and otherwise only required to be non-empty. The 404 and 409 cases are told apart by
        // "reason" instead.
        if (c.status == 422 && c.field != nullptr) {
            EXPECT_EQ(reply.body["field"], c.field) << c.what << ": " << reply.body.dump();
        } else if (c.status == 422) {
            EXPECT_FALSE(reply.body.value("field", std::string()).empty()) << c.what << ": " << reply.body.dump();
        } else {
            EXPECT_EQ(reply.body["reason"], c.field) << c.what;
        }
    }
    // The submission is built only for its content id, which is that of the recorded song.
    EXPECT_EQ(server_->Leaderboard(fixture_.Genuine(DeviceKey::Generate()).contentId, "").body["entries"].size(), 0u)
        << "no refused run is on the board";
}

TEST_F(ScoreServerTest, RequestsItCannotTakeAreJsonErrorsWithTheirStatus) {
    const DeviceKey key = DeviceKey::Generate();
    RunSubmission forged = fixture_.Genuine(key);
    forged.claimed["score"] = 1;  // changed after signing
    RunSubmission tooLong = fixture_.Genuine(key);
    tooLong.input += "{\"frame\":99999999,\"action\":\"release\"}\n";
    // Signed again so that the refusal comes from the length and not from the signature.
    SignSubmission(tooLong, key);
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    };
    // The last body is one byte over the limit and is not JSON either, so expecting 413 rather
    // than 400 pins that size is judged before the content.
    const std::vector<Case> cases = {
        {"not JSON", "{\"format\":1,", 400, "malformed"},
        {"a key missing", R"({"format":1,"build":"x"})", 400, "malformed"},
        {"a signature that does not match", ToJson(forged), 401, "signature"},
        {"longer than the song", ToJson(tooLong), 422, "length"},
        {"too large", std::string(limits_.maxBodyBytes + 1, ' '), 413, "too large"},
    };
    for (const Case& c : cases) {
        const Reply reply = server_->SubmitRun(c.body);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.dump();
        EXPECT_EQ(reply.body["reason"], c.reason) << c.what;
        EXPECT_FALSE(reply.body["error"].get<std::string>().empty()) << c.what;
    }
    EXPECT_EQ(server_->Leaderboard(forged.contentId, "500").status, 400);
    // A content id that matches no song is a 404, whereas the requests on either side are turned
    // down as bad ones with 400.
    EXPECT_EQ(server_->Leaderboard(std::string(64, 'b'), "").status, 404);
    EXPECT_EQ(server_->PlayerInfo("nobody").status, 400);
    EXPECT_EQ(verifications_, 0) << "nothing that fails the cheap checks is played";
}

TEST_F(ScoreServerTest, AFloodFromOneKeyIsCutOffWhileOtherPlayersGetThrough) {
    limits_.runsPerPlayerPerMinute = 3;
    // The limits are handed over at construction, so the server is built again after the change.
    MakeServer();
    const DeviceKey flooder = DeviceKey::Generate();
    const RunSubmission run = fixture_.Genuine(flooder);
    int limited = 0;
    for (int i = 0; i < 20; ++i) {
        if (Submit(run).status == 429) ++limited;
    }
    // Of 20 sends, 3 fit the allowance and 17 do not. The first is verified and the next two are
    // answered as replays, so replays use up the allowance too.
    EXPECT_EQ(limited, 17);
    EXPECT_EQ(verifications_, 1) << "the flood's copies never reach a verifier";
    // A new key has an allowance of its own, so this run passes while the flooder is still cut
    // off.
    EXPECT_EQ(Submit(fixture_.Genuine(DeviceKey::Generate())).status, 200);
}

TEST_F(ScoreServerTest, NamesChangeOnlyWithTheirPlayersSignatureAndNeverBackwards) {
    const DeviceKey key = DeviceKey::Generate();
    (void)Submit(fixture_.Genuine(key, "Ann"));
    const auto now = static_cast<std::int64_t>(server_->now());
    // The signer is separate from the player being renamed, so a request can be signed with
    // somebody else's key. The signature covers the player id, the name and the time together.
    const auto change = [&](const std::string& name, std::int64_t time, const DeviceKey& signer) {
        nlohmann::json body{{"name", name},
                            {"time", time},
                            {"signature", signer.Sign(NameChangeSignedBytes(key.playerId(), name, time))}};
        return server_->SetName(key.playerId(), body.dump());
    };
    EXPECT_EQ(change("Annie", now + 1, key).status, 200);
    EXPECT_EQ(change("Old", now, key).status, 409) << "an older change, sent again";
    // The time is newer than the last accepted change, so only the wrong signer can cause this
    // refusal.
    EXPECT_EQ(change("Mallory", now + 2, DeviceKey::Generate()).status, 401);
    // Properly signed and newer as well, which leaves the 40-character name as the reason for the
    // 400.
    EXPECT_EQ(change(std::string(40, 'x'), now + 3, key).status, 400);
    EXPECT_EQ(server_->PlayerInfo(key.playerId()).body["name"], "Annie");
}

TEST_F(ScoreServerTest, AJobLeftByADeadServerIsVerifiedByTheNext) {
    const DeviceKey key = DeviceKey::Generate();
    const RunSubmission run = fixture_.Genuine(key);
    // Received and kept, then the server died before its verdict.
    store_->Enqueue(RunId(run), ToJson(run), 1);
    // The first call takes the queued job and settles it; the second finds nothing left and
    // returns false.
    EXPECT_TRUE(server_->VerifyOneOrphan());
    EXPECT_FALSE(server_->VerifyOneOrphan());
    // The player's own retry is answered as a duplicate with the verdict reached above, so a run
    // queued before the crash is not lost to them.
    const Reply retry = Submit(run);
    EXPECT_TRUE(retry.body["accepted"].get<bool>());
    EXPECT_TRUE(retry.body["duplicate"].get<bool>());
}

}  // namespace
}  // namespace starhop
