/*
 * Runs the Firebase wrapper against a cloud service whose dependency status, fetch outcomes,
 * remote values and messages can be configured. Where a test configures the service, it does so
 * before the wrapper starts; work then runs on worker threads, and the events reach their
 * listeners while the main thread ticks frames. The events are static and outlive a single run, so
 * listeners from one run have to be cleared before a later fetch can notify them. Results are read
 * from the event arguments, the captured log and the cloud service's record file.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "services/firebase_manager.h"
#include "tests/services/service_fixture.h"

namespace starhop {
namespace {

using standin::CloudServiceConfig;
using standin::FetchOutcome;
using testing::Calls;

// "<prefix>YYYY-MM-DD HH:MM:SS<suffix>"
bool HasTimestamp(std::string_view text, std::string_view prefix, std::string_view suffix) {
    // Each d matches one digit and other characters match themselves. Only the form is checked, so
    // 9999-99-99 99:99:99 would pass too.
    constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd";
    if (!text.starts_with(prefix) || !text.ends_with(suffix)) return false;
    // starts_with has shown that the prefix fits, so the start position is within the text and
    // substr cannot throw.
    const std::string_view time = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    if (time.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold.
        if (shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(time[i])) == 0 : time[i] != shape[i])
            return false;
    }
    return true;
}

// Adds a complete start with a first fetch, and a builder for fetch outcomes, to the common
// service fixture. Tests that need a wrapper with active remote values begin with StartAndFetch
// and go on from there.
class FirebaseManagerTest : public testing::ServiceTest {
protected:
    // Starts the service with remote configuration on and waits for the first fetch's result.
    struct FetchRun {
        // Counts notifications instead of noting that one came, so that a repeated one shows up as
        // 2.
        int completions = 0;
        bool result = false;
        bool onMainThread = false;
    };
    // Call it on the main thread, because the listener compares its own thread with the caller's.
    // The listener stays registered and refers to this call's local run, so the event must be
    // cleared before another fetch can complete.
    FetchRun StartAndFetch(FirebaseManager& firebase) {
        FetchRun run;
        const auto mainThread = std::this_thread::get_id();
        FirebaseManager::onRemoteConfigFetchComplete.Add([&run, mainThread](bool result) {
            ++run.completions;
            run.result = result;
            run.onMainThread = std::this_thread::get_id() == mainThread;
        });
        // Set before Init, because the first fetch is started as part of the initialisation and
        // not by a call from here.
        firebase.enableFirebaseRemoteConfig = true;
        DoOnMainThread::Instance().Initial();
        firebase.Init();
        // A fatal assertion can only be used in a function returning void, hence EXPECT. After a
        // timeout the caller gets the defaults: no completions and a false result.
        EXPECT_TRUE(RunUntil([&] { return run.completions > 0; }));
        // Three more frames give a second notification the chance to arrive and be counted before
        // the result is returned.
        engine::FrameLoop::RunFrames(3);
        return run;
    }
    // The outcomes are used up one per fetch, in the order given. The greeting becomes readable
    // only after a successful fetch, which lets a test tell whether the values were activated.
    static CloudServiceConfig WithOutcomes(std::vector<FetchOutcome> outcomes) {
        CloudServiceConfig config;
        config.fetch_outcomes = std::move(outcomes);
        config.remote_values = {{"greeting", "hello"}};
        return config;
    }
};

TEST_F(FirebaseManagerTest, MissingDependenciesLeaveEverythingOff) {
    CloudServiceConfig config;
    config.dependency_status = standin::DependencyStatus::UnavailableMissing;
    ConfigureStandins(config);
    FirebaseManager& firebase = FirebaseManager::Instance();
    // All three features are switched on, so the empty records below are due to the dependency
    // status and not to a feature being off.
    firebase.enableFirebaseAnalytic = firebase.enableFirebaseRemoteConfig = firebase.enableFirebaseCloudMessage = true;
    int notified = 0;
    FirebaseManager::onCheckFirebaseDependencyFinish.Add([&](bool) { ++notified; });
    engine::LogCapture capture;
    firebase.Init();
    const std::string line = "Could not resolve all Firebase dependencies: UnavailableMissing";
    ASSERT_TRUE(RunUntil([&] { return capture.Contains(line); }));
    engine::FrameLoop::RunFrames(5);
    // Comparing the whole list also shows that no other line was written, neither by the start nor
    // during the five extra frames.
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{line});
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(firebase.IsFirebaseAnalyticInitSuccess());
    EXPECT_EQ(firebase.dependencyStatus(), standin::DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(Calls(CloudRecord(), "analytics_collection").empty());
    EXPECT_TRUE(Calls(CloudRecord(), "fetch").empty());
}

TEST_F(FirebaseManagerTest, InitialisesOnAWorkerAndNotifiesOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    // A default-made id belongs to no running thread. It therefore stands for "line not seen",
    // which is checked before the comparison with the main thread.
    std::thread::id initThread;
    const int listener = engine::AddLogListener([&](engine::LogSeverity, std::string_view text) {
        if (text == "Velmora InitializeFirebase") initThread = std::this_thread::get_id();
    });
    bool notifiedOnMain = false;
    FirebaseManager::onCheckFirebaseDependencyFinish.Add(
        [&](bool ready) { notifiedOnMain = ready && std::this_thread::get_id() == mainThread; });
    engine::LogCapture capture;
    FirebaseManager& firebase = StartFirebase(true, true, true);
    // The listener writes to a local variable, so it is removed before the test goes on and that
    // variable goes out of scope.
    engine::RemoveLogListener(listener);

    EXPECT_NE(initThread, std::thread::id{});
    EXPECT_NE(initThread, mainThread);
    EXPECT_TRUE(notifiedOnMain);
    EXPECT_TRUE(firebase.IsFirebaseAnalyticInitSuccess());
    const auto texts = capture.Texts();
    // A text that was not logged gets the index texts.size(). In the chain below each index must
    // be less than the next, and the last less than the size, so the final check proves that all
    // four lines are present as well as in order.
    const auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(at("Velmora InitializeFirebase"), at("Firebase Messaging Initialized"));
    EXPECT_LT(at("Firebase Messaging Initialized"), at("RemoteConfig Fetching data..."));
    EXPECT_LT(at("RemoteConfig Fetching data..."), at("RemoteConfig configured and ready!"));
    EXPECT_LT(at("RemoteConfig configured and ready!"), static_cast<std::ptrdiff_t>(texts.size()));

    EXPECT_EQ(Calls(CloudRecord(), "analytics_collection").at(0)["enabled"], true);
    EXPECT_EQ(Calls(CloudRecord(), "subscribe").at(0)["topic"], "TestTopic");
    EXPECT_EQ(Calls(CloudRecord(), "remote_config_settings").at(0)["developer_mode"], true);
}

TEST_F(FirebaseManagerTest, FetchOutcomesAndTheirLines) {
    const std::string completed =
        "Firebase RemoteConfig Fetch completed successfully!, Developer to do with Firebase Remote Config Here";
    struct Case {
        FetchOutcome outcome;
        bool result;
        std::vector<std::string> lines;  // in order, among the others
        std::string greeting;            // the active value afterwards
    };
    // The result tells whether the fetch ended without being cancelled or faulted, not whether new
    // values arrived. Pending, Failure and Throttled therefore report true while the greeting
    // stays empty; only Success reports true and yields "hello".
    const Case cases[] = {
        {FetchOutcome::Success,
         true,
         {completed, "RemoteConfig Remote data loaded and ready (last fetch time "},
         "hello"},
        {FetchOutcome::Pending, true, {completed, "RemoteConfig Latest Fetch call still pending."}, ""},
        {FetchOutcome::Failure, true, {completed, "RemoteConfig Fetch failed for unknown reason"}, ""},
        {FetchOutcome::Throttled, true, {completed, "RemoteConfig Fetch throttled until "}, ""},
        {FetchOutcome::Cancelled, false, {"RemoteConfig Fetch canceled.", "Firebase RemoteConfig Fetch Error"}, ""},
        {FetchOutcome::Faulted,
         false,
         {"RemoteConfig Fetch encountered an error.", "Firebase RemoteConfig Fetch Error"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(standin::FetchOutcomeName(c.outcome)));
        engine::FrameLoop::Reset();
        // Removes the previous case's listener, which refers to a result that no longer exists,
        // before this case starts a fetch of its own.
        FirebaseManager::onRemoteConfigFetchComplete.Clear();
        ConfigureStandins(WithOutcomes({c.outcome}));
        engine::LogCapture capture;
        FirebaseManager& firebase = FirebaseManager::Instance();
        const FetchRun run = StartAndFetch(firebase);
        EXPECT_EQ(run.completions, 1);
        EXPECT_EQ(run.result, c.result);
        EXPECT_TRUE(run.onMainThread);
        const auto texts = capture.Texts();
        // next carries over from one expected line to the following one, so a line that appears
        // too early is not found. Matching by prefix allows for the timestamps, whose value
        // changes from run to run, and for other lines in between.
        std::size_t next = 0;
        for (const std::string& expected : c.lines) {
            while (next < texts.size() && !texts[next].starts_with(expected)) ++next;
            EXPECT_LT(next, texts.size()) << "missing or out of order: " << expected;
        }
        EXPECT_EQ(firebase.GetStringValueRemoteConfig("greeting"), c.greeting);
        // The search above stops at the prefix, so the time that follows it is checked separately
        // for the two outcomes that write one.
        if (c.outcome == FetchOutcome::Throttled) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) {
                return HasTimestamp(t, "RemoteConfig Fetch throttled until ", "");
            }));
        }
        if (c.outcome == FetchOutcome::Success) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) {
                return HasTimestamp(t, "RemoteConfig Remote data loaded and ready (last fetch time ", ").");
            }));
        }
    }
}

TEST_F(FirebaseManagerTest, DelayedAnswersArriveAndAShutdownCutsLongDelaysShort) {
    CloudServiceConfig config = WithOutcomes({FetchOutcome::Success});
    config.dependency_delay_seconds = 0.01;
    config.fetch_delay_seconds = 0.01;
    ConfigureStandins(config);
    EXPECT_TRUE(StartAndFetch(FirebaseManager::Instance()).result);

    engine::FrameLoop::Reset();
    // An hour's delay can only end within the two seconds allowed below if Shutdown interrupts the
    // wait.
    config.dependency_delay_seconds = 3600;
    ConfigureStandins(config);
    engine::LogCapture capture;
    FirebaseManager::Instance().Init();
    // Taken after Init, so the measured time covers Shutdown alone.
    const auto started = std::chrono::steady_clock::now();
    standin::CloudService::Instance().Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(capture.Contains("Velmora InitializeFirebase"));
    // An empty queue shows that the interrupted check left no callback behind for a later frame.
    EXPECT_EQ(DoOnMainThread::PendingCount(), 0u);
}

TEST_F(FirebaseManagerTest, AFailedFetchKeepsTheValuesActiveBefore) {
    // The fetch made during start-up takes Success; the explicit one further down takes Faulted.
    ConfigureStandins(WithOutcomes({FetchOutcome::Success, FetchOutcome::Faulted}));
    FirebaseManager& firebase = FirebaseManager::Instance();
    ASSERT_EQ(StartAndFetch(firebase).result, true);
    // Starts as true so that the false expected later can only have come from the event.
    bool second = true;
    int calls = 0;
    // The listener added by StartAndFetch refers to a local of that finished call and must be gone
    // before the second fetch completes.
    FirebaseManager::onRemoteConfigFetchComplete.Clear();
    FirebaseManager::onRemoteConfigFetchComplete.Add([&](bool result) { second = result, ++calls; });
    firebase.FetchRemoteDataData(false);
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    EXPECT_FALSE(second);
    EXPECT_EQ(firebase.GetStringValueRemoteConfig("greeting"), "hello");
}

TEST_F(FirebaseManagerTest, TypedValuesAndKeys) {
    CloudServiceConfig config;
    // 4294967303 is 2^32 + 7, so cutting it to 32 bits leaves 7. The value "x" is no boolean and
    // reads as false, while keys that are absent read as 0 or an empty string.
    config.remote_values = {{"big", "4294967303"}, {"ratio", "0.25"}, {"flag", "true"}, {"name", "x"}};
    ConfigureStandins(config);
    FirebaseManager& firebase = FirebaseManager::Instance();
    ASSERT_TRUE(StartAndFetch(firebase).result);
    EXPECT_EQ(firebase.GetIntValueRemoteConfig("big"), 7) << "the low 32 bits";
    EXPECT_FLOAT_EQ(firebase.GetFloatValueRemoteConfig("ratio"), 0.25F);
    EXPECT_TRUE(firebase.GetBoolValueRemoteConfig("flag"));
    EXPECT_FALSE(firebase.GetBoolValueRemoteConfig("name"));
    EXPECT_EQ(firebase.GetIntValueRemoteConfig("absent"), 0);
    EXPECT_EQ(firebase.GetStringValueRemoteConfig("absent"), "");
    engine::LogCapture capture;
    firebase.DisplayAllKeys();
    // The keys come out in alphabetical order, not in the configured one, where ratio stands
    // second.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"RemoteConfig Current Keys:", "Firebase Remotes Key:big",
                                                         "Firebase Remotes Key:flag", "Firebase Remotes Key:name",
                                                         "Firebase Remotes Key:ratio"}));
}

TEST_F(FirebaseManagerTest, MessagesAreLoggedAndTheTokenNeverIs) {
    CloudServiceConfig config;
    config.token = "secret-token-123";
    config.messages = {{"/topics/TestTopic", "Hi", "There", "https://example.test/a", {{"screen", "ListSong"}}},
                       {"", "", "", "", {}}};
    ConfigureStandins(config);
    engine::LogCapture capture;
    StartFirebase(false, false, true);
    // Waits for the data entry of the first message, the last of its parts to be checked, before
    // the log is copied.
    ASSERT_TRUE(testing::WaitFor([&] { return capture.Contains("  screen: ListSong"); }));
    const auto texts = capture.Texts();
    for (const char* expected :
         {"title: Hi", "body: There", "from: /topics/TestTopic", "link: https://example.test/a", "data:"}) {
        EXPECT_TRUE(capture.Contains(expected)) << expected;
    }
    EXPECT_EQ(capture.Count("title: Hi"), 1) << "the empty message writes nothing";
    EXPECT_TRUE(capture.Contains("Received Registration Token"));
    // Searches every captured line, because the token could also turn up inside a longer text.
    for (const auto& text : texts) EXPECT_EQ(text.find("secret-token-123"), std::string::npos) << text;
}

TEST_F(FirebaseManagerTest, MessagingHandlersDetachWithTheComponent) {
    CloudServiceConfig config;
    config.messages = {{"sender", "late", "", "", {}}};
    ConfigureStandins(config);
    engine::LogCapture capture;
    FirebaseManager& firebase = StartFirebase(false, false, true);
    ASSERT_TRUE(testing::WaitFor([&] { return capture.Contains("title: late"); }));
    // The tick after Destroy lets the component go before the next subscription causes the
    // configured message to be delivered again.
    engine::Destroy(firebase.gameObject());
    engine::FrameLoop::Tick();
    standin::CloudService::Instance().SubscribeAsync("again");
    standin::CloudService::Instance().Shutdown();  // waits for the second delivery
    // Still 1: the first delivery was logged, and the second found no handler of the destroyed
    // component.
    EXPECT_EQ(capture.Count("title: late"), 1);
}

TEST_F(FirebaseManagerTest, RemoteValuesFromALoopbackAddress) {
    httplib::Server server;
    server.Get("/values", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"greeting":"from http","count":5})", "application/json");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{not json", "application/json");
    });
    // The system picks a free port, so the test does not depend on a fixed one; the addresses are
    // put together from the result.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    CloudServiceConfig config;
    // The same key has a different text in each source, which shows that the address wins over the
    // configured values; count exists only in the HTTP answer.
    config.remote_values = {{"greeting", "from the file"}};
    config.remote_values_url = "http://127.0.0.1:" + std::to_string(port) + "/values";
    ConfigureStandins(config);
    FirebaseManager& firebase = FirebaseManager::Instance();
    EXPECT_TRUE(StartAndFetch(firebase).result);
    EXPECT_EQ(firebase.GetStringValueRemoteConfig("greeting"), "from http");
    EXPECT_EQ(firebase.GetIntValueRemoteConfig("count"), 5);

    const std::string local = "http://127.0.0.1:" + std::to_string(port);
    // The flag tells whether the error text must mention a refusal. The first two are asked and
    // fail on their answer: one is not JSON, the other has no handler. The rest must be refused on
    // the address alone: what precedes an @ is not the host, and a host that merely begins with
    // "localhost" is a different one.
    const std::pair<std::string, bool> urls[] = {
        // address, refused without asking
        {local + "/broken", false},
        {local + "/missing", false},
        {"http://192.0.2.1/values", true},
        {"file:///etc/passwd", true},
        {local + "@192.0.2.1/values", true},  // user information: the host is 192.0.2.1
        {"http://127.0.0.1:@192.0.2.1/values", true},
        {"http://localhost.example/values", true},
    };
    for (const auto& [url, refused] : urls) {
        SCOPED_TRACE(url);
        engine::FrameLoop::Reset();
        FirebaseManager::onRemoteConfigFetchComplete.Clear();
        config.remote_values_url = url;
        ConfigureStandins(config);
        EXPECT_FALSE(StartAndFetch(FirebaseManager::Instance()).result);
        // The configured greeting is still set in config, so an empty value shows that a failed
        // address does not fall back to it.
        EXPECT_EQ(FirebaseManager::Instance().GetStringValueRemoteConfig("greeting"), "");
        const auto done = Calls(CloudRecord(), "fetch_completed");  // the record file grows across runs
        ASSERT_FALSE(done.empty());
        // The last entry belongs to this address; earlier ones come from previous passes.
        EXPECT_EQ(done.back()["outcome"], "faulted");
        const std::string error = done.back()["error"];
        EXPECT_EQ(error.find("refused") != std::string::npos, refused) << error;
    }
    // stop makes the listening call return, without which the join would wait for ever.
    server.stop();
    serving.join();
}

}  // namespace
}  // namespace starhop
