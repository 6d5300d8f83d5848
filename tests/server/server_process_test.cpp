// The real program: kill -9 while it writes loses no run it said it accepted (SQLite, and
// PostgreSQL shared by two server processes); SIGTERM lets the run being verified finish.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

#include "leaderboard/run_submission.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/run_fixture.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

using testing::PostgresCluster;
using testing::RunFixture;
using testing::ServerProcess;

std::vector<std::string> GenuineSubmissions(int count) {
    std::vector<std::string> bodies;
    for (int i = 0; i < count; ++i) bodies.push_back(ToJson(RunFixture::Get().Genuine(DeviceKey::Generate())));
    return bodies;
}

struct Posted {
    std::mutex mutex;
    std::set<std::string> accepted;  // run ids the server answered accepted
    std::atomic<int> answered = 0;
};

// Posts `bodies` from several clients spread over `ports`, as fast as the servers take them.
void PostAll(const std::vector<std::string>& bodies, const std::vector<int>& ports, Posted& posted) {
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
            client.set_read_timeout(20, 0);
            for (std::size_t i = next++; i < bodies.size(); i = next++) {
                const auto answer = client.Post("/v1/runs", bodies[i], "application/json");
                if (!answer) continue;  // the server was killed under it
                const nlohmann::json body = nlohmann::json::parse(answer->body, nullptr, false);
                if (answer->status == 200 && body.value("accepted", false)) {
                    std::lock_guard lock(posted.mutex);
                    posted.accepted.insert(body.value("runId", ""));
                }
                ++posted.answered;
            }
        });
    }
    for (std::thread& client : clients) client.join();
}

// Kills every server with SIGKILL once a few runs are answered, starts them again and checks
// that each run answered accepted is still stored.
void KillDuringWrites(const std::function<std::string()>& db, int processes) {
    engine::testing::TempFolder folder;
    const std::vector<std::string> bodies = GenuineSubmissions(30);
    Posted posted;
    {
        std::vector<std::unique_ptr<ServerProcess>> servers;
        std::vector<int> ports;
        for (int i = 0; i < processes; ++i) {
            servers.push_back(std::make_unique<ServerProcess>(db(), folder.path() / ("log" + std::to_string(i))));
            ASSERT_TRUE(servers.back()->WaitUntilReady());
            ports.push_back(servers.back()->port());
        }
        std::thread load([&] { PostAll(bodies, ports, posted); });
        while (posted.answered < 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (auto& server : servers) EXPECT_EQ(server->Stop(SIGKILL), 128 + SIGKILL);
        load.join();
    }
    ASSERT_GE(posted.accepted.size(), 8u);
    ServerProcess again(db(), folder.path() / "log-again");
    ASSERT_TRUE(again.WaitUntilReady());
    httplib::Client client("127.0.0.1", again.port());
    client.set_read_timeout(20, 0);
    int found = 0;
    for (const std::string& body : bodies) {
        const RunSubmission submission = ParseRunSubmission(body, "test");
        if (posted.accepted.count(RunId(submission)) == 0) continue;
        const auto answer = client.Post("/v1/runs", body, "application/json");
        ASSERT_TRUE(answer);
        const nlohmann::json verdict = nlohmann::json::parse(answer->body);
        EXPECT_TRUE(verdict.value("accepted", false)) << answer->body;
        EXPECT_TRUE(verdict.value("duplicate", false)) << "an accepted run must be stored before it is answered";
        ++found;
    }
    EXPECT_EQ(found, static_cast<int>(posted.accepted.size()));
}

TEST(ServerProcess, KillNineDuringWritesLosesNoAcceptedRunOnSqlite) {
    engine::testing::TempFolder folder;
    const std::string db = (folder.path() / "scores.db").string();
    KillDuringWrites([&] { return db; }, 1);
}

TEST(ServerProcess, KillNineDuringWritesLosesNoAcceptedRunOnPostgresSharedByTwoServers) {
    PostgresCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.whyNot();
    KillDuringWrites([&] { return cluster.address(); }, 2);
}

// What the server had in flight when SIGTERM came: it stops taking runs, so a run that arrives
// after the signal is refused ("shutting down") or finds no listener, but every run it had taken
// is verified, answered and stored.
TEST(ServerProcess, SigtermLetsTheRunsBeingVerifiedFinish) {
    engine::testing::TempFolder folder;
    const std::string db = (folder.path() / "scores.db").string();
    std::vector<std::string> bodies;
    std::vector<std::string> answers;
    int inFlightAtStop = 0;
    {
        ServerProcess server(db, folder.path() / "log", 1);
        ASSERT_TRUE(server.WaitUntilReady());
        httplib::Client health("127.0.0.1", server.port());
        // One verifier, a batch of runs sent at once: stop as soon as two are taken. A batch the
        // machine was too slow to overlap is followed by another, so nothing hangs on timing.
        for (int batch = 0; batch < 20 && inFlightAtStop < 2; ++batch) {
            const std::vector<std::string> sent = GenuineSubmissions(6);
            const std::size_t first = bodies.size();
            bodies.insert(bodies.end(), sent.begin(), sent.end());
            answers.resize(bodies.size());
            std::atomic<int> done = 0;
            std::vector<std::thread> clients;
            for (std::size_t i = first; i < bodies.size(); ++i) {
                clients.emplace_back([&, i] {
                    httplib::Client http("127.0.0.1", server.port());
                    http.set_read_timeout(120, 0);
                    if (const auto reply = http.Post("/v1/runs", bodies[i], "application/json"))
                        answers[i] = reply->body;
                    ++done;
                });
            }
            while (done < static_cast<int>(sent.size())) {
                const auto reply = health.Get("/healthz");
                const int inFlight = reply ? nlohmann::json::parse(reply->body).value("inFlight", 0) : 0;
                if (inFlight >= 2) {
                    inFlightAtStop = inFlight;
                    EXPECT_EQ(server.Stop(SIGTERM), 0);
                    break;
                }
            }
            for (std::thread& client : clients) client.join();
        }
        ASSERT_GE(inFlightAtStop, 2) << "the server never had two runs in flight";
    }
    // Runs it had taken finished (a run done between the last look and the signal counts too);
    // none was answered with anything but a verdict or a clean refusal.
    std::vector<std::string> accepted;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].empty()) continue;  // sent after the listener closed
        const nlohmann::json answer = nlohmann::json::parse(answers[i]);
        if (answer.value("accepted", false)) {
            accepted.push_back(bodies[i]);
        } else {
            EXPECT_EQ(answer.value("reason", ""), "shutting down") << answers[i];
        }
    }
    EXPECT_GE(static_cast<int>(accepted.size()), inFlightAtStop);
    ServerProcess again(db, folder.path() / "log-again", 1);
    ASSERT_TRUE(again.WaitUntilReady());
    httplib::Client client("127.0.0.1", again.port());
    client.set_read_timeout(60, 0);
    for (const std::string& body : accepted) {
        const auto answer = client.Post("/v1/runs", body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_TRUE(nlohmann::json::parse(answer->body).value("duplicate", false)) << answer->body;
    }
}

}  // namespace
}  // namespace starhop
