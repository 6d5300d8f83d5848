/*
 * Runs downloads against a local test server and checks what the caller is told, how many attempts
 * the server saw and how long a failure took. OnDownloadFile reports through callbacks held by an
 * Outcome, while the tests turn frames until a result is in. A finished transfer hands over its
 * request, a failed one a request with its error set, and a timeout a null request once the
 * allowed retries are used up. Kept successes go to ResourceLoaderManager and answer later calls
 * for the same address.
 */
#include "resources/download_file_util.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "tests/resources/picture_server_fixture.h"
#include "tests/support/unused_port.h"

namespace {

using engine::WebRequest;
using starhop::DownloadFileUtil;
using starhop::ResourceLoaderManager;

// What one download reported.
struct Outcome {
    // A count, not a flag, so that a second answer for one download shows up.
    int results = 0;
    std::shared_ptr<WebRequest> request;
    std::vector<float> progress;
    std::vector<std::int64_t> progressFrames;

    starhop::DownloadResult Result() {
        // The callbacks hold a pointer to this Outcome, so it has to stay where it is until the
        // download has answered.
        return [this](std::shared_ptr<WebRequest> r) {
            ++results;
            request = std::move(r);
        };
    }
    starhop::DownloadProgress Progress() {
        return [this](float p) {
            progress.push_back(p);
            progressFrames.push_back(engine::Time::frameCount());
        };
    }
};

class DownloadFileUtilTest : public starhop::testing::PictureServerTest {
protected:
    // secondTimeout is in seconds, maxRetry counts attempts after the first, and wait delays the
    // first one.
    void Download(Outcome& outcome, const std::string& path, float secondTimeout, int maxRetry, bool keep = true,
                  float wait = 0) {
        DownloadFileUtil::Instance().OnDownloadFile(Url(path), outcome.Result(), outcome.Progress(), secondTimeout,
                                                    keep, maxRetry, wait);
    }
};

TEST_F(DownloadFileUtilTest, AnEmptyAddressAnswersNoneAtOnce) {
    Outcome outcome;
    // No address means no transfer: the answer is a null request, given before the call returns.
    DownloadFileUtil::Instance().OnDownloadFile("", outcome.Result(), outcome.Progress(), 5, true, 3, 0);
    EXPECT_EQ(outcome.results, 1);
    EXPECT_EQ(outcome.request, nullptr);
    EXPECT_EQ(DownloadFileUtil::Instance().gameObject().name(), "[@DownloadFileUtil]");
}

TEST_F(DownloadFileUtilTest, ASuccessIsKeptAndAnswersTheNextDownloadAtOnce) {
    Outcome first;
    Download(first, "/pic/3x2/a.png", 20, 3, true, 0.5F);
    RunFrames(10);
    EXPECT_EQ(Hits("/pic/3x2/a.png"), 0) << "the initial wait is game time";
    ASSERT_TRUE(RunUntil([&] { return first.results > 0; }));
    ASSERT_NE(first.request, nullptr);
    EXPECT_EQ(first.request->error(), "");
    EXPECT_EQ(first.request->texture()->width, 3);
    EXPECT_FALSE(first.progress.empty());
    EXPECT_EQ(ResourceLoaderManager::Instance().GetLoadedRequest(Url("/pic/3x2/a.png")), first.request);

    Outcome second;
    Download(second, "/pic/3x2/a.png", 20, 3);
    EXPECT_EQ(second.results, 1) << "answered before OnDownloadFile returns";
    EXPECT_EQ(second.request, first.request);
    // A kept answer still reports progress, once, as complete.
    EXPECT_EQ(second.progress, std::vector<float>{1.0F});
    EXPECT_EQ(Hits("/pic/3x2/a.png"), 1);

    Outcome unkept;
    Download(unkept, "/pic/2x2/b.png", 20, 3, false);
    ASSERT_TRUE(RunUntil([&] { return unkept.results > 0; }));
    EXPECT_EQ(ResourceLoaderManager::Instance().GetLoadedRequest(Url("/pic/2x2/b.png")), nullptr);
}

TEST_F(DownloadFileUtilTest, ErrorsReachTheCallerInsideTheRequestWithoutRetries) {
    // Nothing listens on this port, so the connection itself fails; the other two addresses cover
    // a server's error answer and a local file.
    const std::string refused = "http://127.0.0.1:" + std::to_string(engine::testing::UnusedLoopbackPort()) + "/x.png";

    for (const std::string& url : {Url("/missing"), refused, std::string("file:///etc/hostname")}) {
        Outcome outcome;
        DownloadFileUtil::Instance().OnDownloadFile(url, outcome.Result(), outcome.Progress(), 20, true, 3, 0);
        ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; })) << url;
        RunFrames(5);
        EXPECT_EQ(outcome.results, 1) << url;
        ASSERT_NE(outcome.request, nullptr) << url;
        EXPECT_FALSE(outcome.request->error().empty()) << url;
        EXPECT_EQ(ResourceLoaderManager::Instance().GetLoadedRequest(url), nullptr) << url;
    }
    // Three retries were allowed, yet the server was asked once: an error is final, unlike a
    // stall.
    EXPECT_EQ(Hits("/missing"), 1);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Time limits are seconds, whatever the frame rate: these frames come a millisecond apart, so a
// limit counted in passes would give up long before.
TEST_F(DownloadFileUtilTest, AStallFailsAfterSecondTimeoutSecondsWithAPauseEvery21stPass) {
    liveFrames = true;
    struct Case {
        float secondTimeout;
        double seconds;  // the limit in force
    };
    // A negative limit means neither an instant failure nor an endless wait: -3 is taken as 1 s.
    for (const Case c : {Case{0.3F, 0.3}, Case{-3, 1.0}}) {
        Outcome outcome;
        const auto start = std::chrono::steady_clock::now();
        Download(outcome, "/silent/" + std::to_string(c.secondTimeout), c.secondTimeout, 0);
        ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; }));
        const double took = SecondsSince(start);
        // A stall has no request to hand over, unlike a failed transfer, whose request carries the
        // error.
        EXPECT_EQ(outcome.request, nullptr);
        EXPECT_GE(took, c.seconds) << c.secondTimeout;
        EXPECT_LT(took, c.seconds + 1.0) << c.secondTimeout;
        // Index 42 is read below, so at least 43 reports are needed.
        ASSERT_GT(outcome.progress.size(), 42U);
        for (float p : outcome.progress) EXPECT_EQ(p, 0.0F);
        // One pass a frame, but a 0.05 s pause (3 frames at 60 a second) after the 21st and 42nd.
        for (std::size_t i : {21U, 42U}) {
            // Indexes start at 0, so the 21st pass is report 20 and its pause shows between
            // reports 20 and 21, the next one between 41 and 42.
            EXPECT_GE(outcome.progressFrames[i] - outcome.progressFrames[i - 1], 3) << i;
        }
        EXPECT_EQ(outcome.progressFrames[20] - outcome.progressFrames[19], 1);
    }
    EXPECT_EQ(engine::WebRequestSystem::ActiveCount(), 0) << "the stalled transfers were stopped";
}

TEST_F(DownloadFileUtilTest, AServerSlowToStartIsWaitedForAsLongAsTheLimitSays) {
    liveFrames = true;
    Outcome outcome;
    Download(outcome, "/slow-start/1500/cover", 2, 0);  // the first byte after 1.5 s, within 2 s
    ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; }));
    ASSERT_NE(outcome.request, nullptr);
    EXPECT_EQ(outcome.request->error(), "");
    EXPECT_EQ(outcome.request->texture()->width, 8);
    EXPECT_EQ(Hits("/slow-start/1500/cover"), 1) << "one attempt";
}

TEST_F(DownloadFileUtilTest, ATrickleThatNeverEndsFailsOnTheOverallLimit) {
    liveFrames = true;
    // The stall limit of 1 s does not fire with a byte every 0.3 s, so this limit has to end the
    // download.
    DownloadFileUtil::Instance().overallTimeout = 1.2F;
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    Download(outcome, "/trickle/forever", 1, 0);  // a byte every 0.3 s: never a stall
    ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; }));
    const double took = SecondsSince(start);
    EXPECT_EQ(outcome.request, nullptr);
    EXPECT_GE(took, 1.2);
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(Hits("/trickle/forever"), 1);
    EXPECT_EQ(engine::WebRequestSystem::ActiveCount(), 0);
}

TEST_F(DownloadFileUtilTest, BytesArrivingWithoutAnAnnouncedSizeAreProgress) {
    liveFrames = true;
    Outcome outcome;
    // 1.5 s of transfer, a piece every 25 ms: never 0.2 s without progress.
    Download(outcome, "/chunked/steady.png", 0.2F, 0);
    ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; }));
    // The whole transfer lasts more than seven times the limit, so one attempt is enough only if
    // each piece restarts the stall clock.
    EXPECT_EQ(Hits("/chunked/steady.png"), 1) << "one attempt, never stalled";
    ASSERT_NE(outcome.request, nullptr);
    // -1 stands for a size the server did not announce, which leaves the received bytes as the
    // sign of progress.
    EXPECT_EQ(outcome.request->expectedBytes(), -1);
    const auto texture = outcome.request->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 16);
}

TEST_F(DownloadFileUtilTest, AnAlwaysStallingAddressIsTriedMaxRetryPlusOneTimes) {
    liveFrames = true;
    Outcome outcome;
    Download(outcome, "/silent/always", 0.2F, 3);
    ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; }));
    EXPECT_EQ(outcome.request, nullptr);
    // The first attempt and three retries, each given 0.2 s, so the answer takes at least 0.8 s.
    ASSERT_TRUE(WaitForHits("/silent/always", 4));
    // Leaves time for a fifth attempt to show, if one were made.
    RunFrames(20);
    EXPECT_EQ(Hits("/silent/always"), 4);
    EXPECT_EQ(outcome.results, 1);
}

TEST_F(DownloadFileUtilTest, AStalledAttemptIsRetriedAndTheRetrySucceeds) {
    liveFrames = true;
    Outcome outcome;
    Download(outcome, "/stall-once/cover", 0.3F, 1);
    ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; }));
    ASSERT_NE(outcome.request, nullptr);
    EXPECT_EQ(outcome.request->error(), "");
    EXPECT_EQ(outcome.request->texture()->width, 4);
    // One stalled attempt and one retry, yet a single answer to the caller.
    EXPECT_EQ(Hits("/stall-once/cover"), 2);
    EXPECT_EQ(outcome.results, 1);
}

TEST_F(DownloadFileUtilTest, TheComponentAndItsDownloadsOutliveSceneLoads) {
    liveFrames = true;
    engine::SceneManager::Register("First", 0, [] {});
    engine::SceneManager::Register("Second", 1, [] {});
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Outcome outcome;
    Download(outcome, "/stall-once/across", 0.3F, 1);
    // A handle turns false when its object is destroyed, where a plain reference would dangle
    // after the scene load.
    engine::Handle<DownloadFileUtil> util(&DownloadFileUtil::Instance());
    RunFrames(2);  // Start has run: the object is kept
    // The first attempt is still stalling when the scene changes, so the retry has to start in the
    // second one.
    engine::SceneManager::LoadScene("Second");
    RunFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Second");
    ASSERT_TRUE(util);
    EXPECT_NE(util->GetComponent<starhop::GlobalData>(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return outcome.results > 0; }));
    ASSERT_NE(outcome.request, nullptr);
    EXPECT_EQ(outcome.request->error(), "");
}

TEST_F(DownloadFileUtilTest, GlobalDataKeepsOneObjectPerName) {
    engine::SceneManager::Register("First", 0, [] {});
    engine::SceneManager::Register("Second", 1, [] {});
    ASSERT_TRUE(engine::FrameLoop::Boot());
    engine::GameObject& kept = engine::GameObject::Create("Keeper");
    kept.AddComponent<starhop::GlobalData>();
    engine::GameObject& copy = engine::GameObject::Create("Keeper");
    // For a name that is already kept, the newcomer is given up at the scene load: the first
    // Keeper stays, this copy goes, and Other is unaffected.
    copy.AddComponent<starhop::GlobalData>();
    engine::GameObject& other = engine::GameObject::Create("Other");
    other.AddComponent<starhop::GlobalData>();
    engine::Handle<engine::GameObject> keptHandle(&kept);
    engine::Handle<engine::GameObject> copyHandle(&copy);
    engine::Handle<engine::GameObject> otherHandle(&other);
    engine::SceneManager::LoadScene("Second");
    engine::FrameLoop::Tick();
    EXPECT_TRUE(keptHandle);
    EXPECT_FALSE(copyHandle);
    EXPECT_TRUE(otherHandle);
}

}  // namespace
