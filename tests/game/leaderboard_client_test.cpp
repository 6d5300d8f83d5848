// The leaderboard client against a stand-in score server on loopback: a run waits on disk while
// the server is away (across a restart too), goes once the server answers, and a busy server is
// asked again later, never while a level is being played.
#include "game/leaderboard_client.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "game/result_board.h"
#include "level/game_manager.h"
#include "tests/support/engine_test.h"
#include "tests/support/unused_port.h"

namespace starhop {
namespace {

// Takes runs and answers as told: 503 busy, or accepted with rank 2.
class StandInServer {
public:
    // The port is chosen at construction, before anything listens on it, so Address() is usable
    // while the server is still away. A client can therefore be pointed at a server that comes up
    // later through Listen().
    StandInServer() : port_(engine::testing::UnusedLoopbackPort()) {
        http_.Post("/v1/runs", [this](const httplib::Request& request, httplib::Response& response) {
            // Counted before the busy check, so a refused post counts as well. The busy test
            // relies on this: one 503 and one accepted run make two.
            ++runs_;
            // Written on a server thread and, unlike the atomic counter and flag, a plain string.
            // The test reads it after the client has dropped the answered run, when the handler is
            // done with it.
            lastBody_ = request.body;
            if (busy_) {
                response.status = 503;
                response.set_content(R"({"accepted":false,"reason":"busy","retryAfter":1})", "application/json");
                return;
            }
            response.set_content(R"({"accepted":true,"score":90,"rank":2,"reason":"","duplicate":false})",
                                 "application/json");
        });
        // The pattern takes exactly 64 hex digits. The content id made by Run(), sixty-four times
        // "c", matches it, so the client gets a board for that song; a shorter id would end in a
        // 404.
        http_.Get(R"(/v1/songs/([0-9a-f]{64})/leaderboard)", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(R"({"entries":[{"rank":1,"player":")") + std::string(64, 'a') +
                                     R"(","name":"Ann","score":120}]})",
                                 "application/json");
        });
    }
    // Listening is a step of its own so that a test can first let the client fail against the
    // closed port. listen() blocks, hence the thread, and the wait for is_running() keeps the
    // caller's next request from arriving before the socket is open.
    void Listen() {
        thread_ = std::thread([this] { http_.listen("127.0.0.1", port_); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StandInServer() {
        // stop() makes the blocking listen() return, so it has to come before the join. The thread
        // is joinable only if Listen() was called.
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Atomic because the handlers run on the server's threads while the test reads the count and
    // flips the busy flag from its own.
    std::atomic<int> runs_ = 0;
    std::atomic<bool> busy_ = false;
    std::string lastBody_;

private:
    int port_;
    httplib::Server http_;
    std::thread thread_;
};

class LeaderboardClientTest : public EngineTest {
protected:
    // Frames of the fixed clock until `done` or about `seconds` of real waiting.
    template <class Done>
    bool FramesUntil(Done done, double seconds = 20) {
        // The limit is in real time because the answers come over a real socket. Frames of the
        // fixed clock can pass far faster than that and would say nothing about how long the
        // server had.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine::FrameLoop::Tick();
            // The short sleep lets the network threads get on. Without it the loop would spin
            // through game time while a request is still on its way.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The seed tells the runs of a test apart and is what the server's received body is checked
    // for. Signing comes last, once the fields are filled in, and uses a fresh device key for each
    // call.
    static RunSubmission Run(int seed) {
        RunSubmission run;
        run.build = "test";
        run.contentId = std::string(64, 'c');
        run.song = 0;
        run.seed = static_cast<std::uint64_t>(seed);
        run.input = "{\"frame\":2,\"action\":\"press\",\"x\":1,\"y\":1}\n";
        run.claimed = {{"score", 90}};
        SignSubmission(run, DeviceKey::Generate());
        return run;
    }
};

TEST_F(LeaderboardClientTest, ARunWaitsOnDiskWhileTheServerIsAwayAndGoesOnceWhenItAnswers) {
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    StandInServer server;
    std::string error;
    {
        // The client is a plain pointer to an object living in the frame loop's world. The inner
        // scope ends its name before the loop is reset, so the later client cannot be confused
        // with it.
        LeaderboardClient* client = LeaderboardClient::Connect(server.Address(), &error);
        ASSERT_NE(client, nullptr) << error;
        client->Submit(Run(1));
        // Nothing listens on the port yet, so the attempt fails. A failure must leave the run in
        // the waiting state and in the queue.
        ASSERT_TRUE(FramesUntil([&] { return client->Failures() > 0; }));
        EXPECT_EQ(client->LatestRun().state, LeaderboardClient::RunStatus::State::Waiting);
        EXPECT_EQ(client->Waiting().size(), 1U);
    }
    // Quit and start again: the run is read back from the journal.
    engine::FrameLoop::Reset();
    server.Listen();
    LeaderboardClient* client = LeaderboardClient::Connect(server.Address(), &error);
    ASSERT_NE(client, nullptr) << error;
    // Checked straight after connecting, before another frame runs, so the one waiting run can
    // only have come from disk.
    ASSERT_EQ(client->Waiting().size(), 1U);
    ASSERT_TRUE(FramesUntil([&] { return client->Waiting().empty(); }));
    // The attempts made while the server was away never reached a handler, so the count starts
    // with the first delivery after the restart.
    EXPECT_EQ(server.runs_, 1);
    EXPECT_EQ(ParseRunSubmission(server.lastBody_, "sent").seed, 1U);
    engine::FrameLoop::RunFrames(30);
    EXPECT_EQ(server.runs_, 1) << "an answered run is not sent again";

    // A run of this session shows its rank and the song's best once they come back.
    client->Submit(Run(2));
    // The board is a second request, so an empty queue would be too early a signal. BoardOf()
    // gives null until that answer is in.
    ASSERT_TRUE(FramesUntil([&] { return client->BoardOf(std::string(64, 'c')) != nullptr; }));
    EXPECT_EQ(client->LatestRun().state, LeaderboardClient::RunStatus::State::Ranked);
    EXPECT_EQ(client->LatestRun().rank, 2);
    EXPECT_EQ(ResultBoard::TopLine(client->BoardOf(std::string(64, 'c'))->rows, client->key().playerId()), "1 Ann 120");
    engine::FrameLoop::Reset();
    // A second restart reads the journal again. Both answered runs must be gone from it, or they
    // would be sent once more.
    EXPECT_TRUE(LeaderboardClient::Connect(server.Address(), &error)->Waiting().empty()) << "nothing left on disk";
}

TEST_F(LeaderboardClientTest, ABusyServerIsAskedAgainLaterAndNothingIsSentWhileALevelIsPlayed) {
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    StandInServer server;
    // Set before the server listens, so its very first answer is already the 503.
    server.busy_ = true;
    server.Listen();
    std::string error;
    LeaderboardClient* client = LeaderboardClient::Connect(server.Address(), &error);
    ASSERT_NE(client, nullptr) << error;
    engine::GameObject& level = engine::GameObject::Create("GameManager");
    GameManager& game = level.AddComponent<GameManager>();
    // The hold follows the game's outcome: while it is empty the level counts as being played, and
    // setting it to "complete" below lets the waiting run go.
    client->HoldWhilePlaying(game);
    client->Submit(Run(3));
    engine::FrameLoop::RunFrames(120);
    EXPECT_EQ(server.runs_, 0) << "held while the level's run goes on";
    game.outcome = "complete";
    // Both conditions are needed. The server counts the post before the client has read the
    // answer, and the client's failure count shows that the 503 has been dealt with.
    ASSERT_TRUE(FramesUntil([&] { return server.runs_ >= 1 && client->Failures() > 0; }));
    EXPECT_EQ(client->Waiting().size(), 1U) << "a busy server keeps the run waiting";
    server.busy_ = false;
    // The retry waits out a back-off of seconds, which fits into the 20 seconds that FramesUntil
    // allows.
    ASSERT_TRUE(FramesUntil([&] { return client->Waiting().empty(); }));
    EXPECT_EQ(server.runs_, 2);
}

TEST_F(LeaderboardClientTest, TheJournalKeepsWhatIsNotAnsweredAndSkipsDamagedLines) {
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    const RunSubmission answered = Run(5);
    const RunSubmission waiting = Run(6);
    // In order: a run later marked done, a well-formed line whose payload is no run, a line that
    // is not JSON, the waiting run twice, and the done mark for the first. What should remain is
    // the waiting run, once.
    const std::string journal =
        RunJournal::AddLine({RunId(answered), ToJson(answered)}) + "\n{\"add\":\"{not a run\"}\n" + "half a line\n" +
        RunJournal::AddLine({RunId(waiting), ToJson(waiting)}) + "\n" +
        RunJournal::AddLine({RunId(waiting), ToJson(waiting)}) + "\n{\"done\":\"" + RunId(answered) + "\"}\n";
    ASSERT_TRUE(engine::WriteFileAtomic(folder_ / RunJournal::kFileName, journal));
    std::string error;
    LeaderboardClient* client = LeaderboardClient::Connect("http://127.0.0.1:9", &error);
    ASSERT_NE(client, nullptr) << error;
    ASSERT_EQ(client->Waiting().size(), 1U);
    EXPECT_EQ(client->Waiting().front().runId, RunId(waiting));
    std::string rewritten;
    // Connecting has already rewritten the file, so it holds one add line, without the done mark,
    // the damaged lines or the duplicate.
    ASSERT_TRUE(engine::ReadFile(folder_ / RunJournal::kFileName, rewritten));
    EXPECT_EQ(rewritten, RunJournal::AddLine({RunId(waiting), ToJson(waiting)}) + "\n") << "compacted on opening";
}

// The wait is two to the power of the failure count: 1 gives 2, 2 gives 4, 5 gives 32. At 30
// failures that would be over a billion seconds, so the cap applies. A longer wait asked for by
// the server wins, as 60 does over 2.
TEST(LeaderboardClientBackOff, DoublesFromTwoSecondsToFiveMinutesAndHonoursRetryAfter) {
    EXPECT_EQ(LeaderboardClient::BackOffSeconds(1, 0), 2);
    EXPECT_EQ(LeaderboardClient::BackOffSeconds(2, 0), 4);
    EXPECT_EQ(LeaderboardClient::BackOffSeconds(5, 0), 32);
    EXPECT_EQ(LeaderboardClient::BackOffSeconds(30, 0), LeaderboardClient::kMostBackOffSeconds);
    EXPECT_EQ(LeaderboardClient::BackOffSeconds(1, 60), 60);
}

}  // namespace
}  // namespace starhop
