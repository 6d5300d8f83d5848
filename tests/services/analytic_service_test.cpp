/*
 * Sends events through AnalyticService and reads back what the three back-ends recorded. The
 * module value of an event picks its back-ends: engine analytics takes it at once, while the cloud
 * service and attribution keep it in a queue until they are ready. What waits is also kept in a
 * journal file, from which the next start refills the queues. Tests about content call AllReady
 * first; tests about waiting leave it out, and FrameLoop::Shutdown plays the part of a quit. The
 * journal is also read alone, from a file written by hand.
 */
#include <gtest/gtest.h>

#include "services/analytic_service.h"

#include <algorithm>

#include "engine/files.h"
#include "services/analytics_event_const.h"
#include "services/send_event_firebase.h"
#include "services/waiting_event_journal.h"
#include "tests/services/service_fixture.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

using testing::Calls;
using M = ANALYTIC_MODULE;

class AnalyticServiceTest : public testing::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Debug lines would be captured along with the warnings and errors, and a test that
        // expects exactly one log line would then fail.
        analytics().isShowDebugLog = false;
    }
    static AnalyticService& analytics() { return AnalyticService::Instance(); }

    // Both back-ends that need readiness made ready.
    static void AllReady() {
        // The cloud service becomes ready by being started with analytics on, attribution by a
        // flag set on the service. Setting that flag also sends what was waiting for attribution.
        StartFirebase(/*analytics=*/true);
        analytics().SetIsInitAppFlyerSuccess(true);
    }
    static std::vector<std::string> Names(const std::vector<nlohmann::json>& lines) {
        std::vector<std::string> names;
        for (const auto& line : lines) names.push_back(line["name"]);
        return names;
    }
    static std::vector<std::string> EngineEvents() { return Names(Calls(EngineRecord(), "custom_event")); }
    static std::vector<std::string> CloudEvents() { return Names(Calls(CloudRecord(), "log_event")); }
    static std::vector<std::string> AttributionEvents() {
        auto lines = Calls(AttributionRecord(), "track_rich_event");
        // Attribution records this session event besides the ones a test sends, so it is taken out
        // before names are compared.
        std::erase_if(lines, [](const auto& line) { return line["name"] == "af_open_session"; });
        return Names(lines);
    }
};

TEST(TypeSong, NamesReadBothWays) {
    for (const TypeSong type : {TypeSong::Default, TypeSong::Ad, TypeSong::Currency_Soft}) {
        EXPECT_EQ(ParseTypeSong(TypeSongName(type)), type);
    }
    EXPECT_EQ(TypeSongName(TypeSong::Currency_Soft), "Currency_Soft");
    // Unknown text gives an empty result and not Default, so a caller can tell bad input from a
    // real kind. The match is case-sensitive.
    EXPECT_EQ(ParseTypeSong("ad"), std::nullopt);
    EXPECT_EQ(ParseTypeSong(""), std::nullopt);
}

TEST_F(AnalyticServiceTest, RoutingTableReachesExactlyTheNamedBackEnds) {
    struct Row {
        int value;
        AnalyticRoute route;
    };
    // -1 and 1000 reach all three back-ends, so a number nobody expects is sent everywhere and not
    // lost. 7 is the one row that reaches none.
    const Row rows[] = {
        {0, {true, true, true}},  {1, {true, false, false}}, {2, {false, true, false}},  {3, {false, false, true}},
        {4, {true, true, true}},  {5, {true, true, false}},  {6, {true, false, true}},   {7, {false, false, false}},
        {8, {true, true, true}},  {9, {true, false, true}},  {10, {true, true, false}},  {11, {true, true, false}},
        {12, {true, true, true}}, {-1, {true, true, true}},  {1000, {true, true, true}},
    };
    AllReady();
    std::vector<std::string> engine, cloud, attribution;
    for (const Row& row : rows) {
        // A name with -1 in it would reach the cloud service with its hyphen turned into an
        // underscore and no longer match the list, so 99 stands in for it.
        const std::string name = "route_" + std::to_string(row.value < 0 ? 99 : row.value);
        // The route is checked twice, as the table's answer and by delivery. The names collected
        // here are compared after the loop, which also checks their order.
        EXPECT_EQ(RouteOf(static_cast<M>(row.value)), row.route) << row.value;
        analytics().LogEvent(name, nullptr, static_cast<M>(row.value));
        if (row.route.engine) engine.push_back(name);
        if (row.route.firebase) cloud.push_back(name);
        if (row.route.appsflyer) attribution.push_back(name);
    }
    EXPECT_EQ(EngineEvents(), engine);
    EXPECT_EQ(CloudEvents(), cloud);
    EXPECT_EQ(AttributionEvents(), attribution);
}

TEST_F(AnalyticServiceTest, SongFailReachesTheCloudServiceAsTextsAndEngineAnalyticsTyped) {
    AllReady();
    SendEventFirebase::song_fail("Space Walk", 4, TypeSong::Ad, 120, 0);

    const auto cloud = Calls(CloudRecord(), "log_event");
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0]["name"], "song_fail");
    // Level 4 and score 120 arrive as texts, because the cloud path keeps numbers just for 64-bit
    // integers and doubles; engine analytics gets the same two as numbers further down. The
    // progress, challenge and obstacle entries are not passed in the call above, yet the event
    // carries them.
    const auto expected = nlohmann::json::parse(R"([
        {"name":"name","string":"Space Walk"}, {"name":"level","string":"4"}, {"name":"unlock","string":"Ad"},
        {"name":"progress","string":"%"}, {"name":"score","string":"120"}, {"name":"currency","string":"0"},
        {"name":"challenge","string":"null"}, {"name":"obstacle","string":"platfrom_name"}])");
    EXPECT_EQ(cloud[0]["params"], expected);

    const auto engine = Calls(EngineRecord(), "custom_event");
    ASSERT_EQ(engine.size(), 1u);
    EXPECT_EQ(engine[0]["params"]["level"], 4);
    EXPECT_EQ(engine[0]["params"]["unlock"], "Ad");
    EXPECT_EQ(engine[0]["params"]["score"], 120);
    EXPECT_TRUE(AttributionEvents().empty()) << "gameplay events never reach attribution";
}

TEST_F(AnalyticServiceTest, GameplayAndButtonEventsCarryTheirParametersInOrder) {
    AllReady();
    SendEventFirebase::song_start("Intro", 0, TypeSong::Default);
    SendEventFirebase::song_end("Intro", 2, TypeSong::Currency_Soft);
    SendEventFirebase::sendEvent1Param(AnalyticsEventConst::ubutton_clickid, "btnPlayMusicClick_idsong_3",
                                       std::string("success"));
    SendEventFirebase::sendEvent1Param(AnalyticsEventConst::tutorial_finish, "start music", std::string("success"));

    const auto cloud = Calls(CloudRecord(), "log_event");
    ASSERT_EQ(cloud.size(), 4u);
    EXPECT_EQ(cloud[0]["params"], nlohmann::json::parse(R"([{"name":"name","string":"Intro"},
        {"name":"level","string":"0"},{"name":"unlock","string":"Default"}])"));
    EXPECT_EQ(cloud[1]["name"], "song_end");
    EXPECT_EQ(cloud[1]["params"][2]["string"], "Currency_Soft");
    EXPECT_EQ(cloud[2]["name"], "button_click");
    // The text with the button and the song id is the parameter's name, and "success" is its
    // value.
    EXPECT_EQ(cloud[2]["params"],
              nlohmann::json::parse(R"([{"name":"btnPlayMusicClick_idsong_3","string":"success"}])"));
    EXPECT_EQ(cloud[3]["params"][0]["name"], "start_music") << "parameter names are validated too";
}

TEST_F(AnalyticServiceTest, SpacesAndHyphensBecomeUnderscoresOnlyForTheCloudService) {
    AllReady();
    AnalyticParams params;
    params.Add("my key-1", std::string("v a-l"));
    // This route takes in engine analytics and the cloud service, so one call shows the name both
    // untouched and rewritten.
    analytics().LogEvent("my event-name x", params, M::ALL_EXCLUDE_APPSFLYER);
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"my event-name x"});
    const auto cloud = Calls(CloudRecord(), "log_event");
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0]["name"], "my_event_name_x");
    EXPECT_EQ(cloud[0]["params"][0]["name"], "my_key_1");
    EXPECT_EQ(cloud[0]["params"][0]["string"], "v a-l") << "values are sent as they stand";
}

TEST_F(AnalyticServiceTest, OnlyLongsAndDoublesStayNumbers) {
    AllReady();
    AnalyticParams params;
    // The same 7 goes in twice, so nothing but its C++ type explains the difference: the 32-bit
    // one arrives as the text "7", the 64-bit one as a number.
    params.Add("i32", std::int32_t{7});
    params.Add("i64", std::int64_t{7});
    params.Add("real", 0.5);
    params.Add("kind", TypeSong::Default);
    analytics().LogEvent("typed", params, M::FIREBASE);
    // An empty map still makes an event; it arrives with an empty parameter list.
    analytics().LogEvent("empty", AnalyticParams{}, M::FIREBASE);
    const auto cloud = Calls(CloudRecord(), "log_event");
    ASSERT_EQ(cloud.size(), 2u);
    EXPECT_EQ(cloud[0]["params"], nlohmann::json::parse(R"([{"name":"i32","string":"7"},{"name":"i64","long":7},
        {"name":"real","double":0.5},{"name":"kind","string":"Default"}])"));
    EXPECT_TRUE(cloud[1]["params"].empty());
}

TEST_F(AnalyticServiceTest, DebugLinesFollowTheSwitches) {
    AllReady();
    AnalyticParams params;
    params.Add("level", std::int32_t{4});
    params.Add("unlock", TypeSong::Ad);
    const std::string stars(72, '*');
    struct Case {
        bool debug;
        bool enabled;
        const AnalyticParams* params;
        std::vector<std::string> lines;
        bool sent;
    };
    // The cases in turn: a map is printed between two rows of stars; without a map the name line
    // stands alone; with debug off the event is sent silently; with analytics off there is neither
    // a line nor an event, even though debug is on.
    const Case cases[] = {
        {true,
         true,
         &params,
         {"==========EVENT NAME: ev=========", stars, "PARA NAME: level - PARA VALUE: 4",
          "PARA NAME: unlock - PARA VALUE: Ad", stars},
         true},
        {true, true, nullptr, {"==========EVENT NAME: ev========="}, true},
        {false, true, &params, {}, true},
        {true, false, &params, {}, false},
    };
    for (const Case& c : cases) {
        analytics().isShowDebugLog = c.debug;
        analytics().isEnableAnalytics = c.enabled;
        // Events from earlier cases stay in the record, so each case is judged by how much the
        // count grows: by one if sent, by zero if not.
        const auto before = EngineEvents().size();
        engine::LogCapture capture;
        analytics().LogEvent("ev", c.params, M::ENGINE);
        EXPECT_EQ(capture.Texts(), c.lines);
        EXPECT_EQ(EngineEvents().size() - before, c.sent ? 1u : 0u);
    }
}

TEST_F(AnalyticServiceTest, EventsBeforeReadinessWaitAndGoOutInOrderOnceReady) {
    analytics().LogEvent("early_1", nullptr, M::ALL);
    analytics().LogEvent("early_2", nullptr, M::ALL);
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"early_1", "early_2"}))
        << "engine analytics needs no readiness";
    EXPECT_TRUE(CloudEvents().empty());
    EXPECT_TRUE(AttributionEvents().empty());
    // Nothing is lost or reported as failed here: the events wait in the queue of the back-end
    // that was not ready.
    EXPECT_EQ(analytics().FailedEvents(M::FIREBASE).size(), 2u);

    StartFirebase(true);
    // This event is logged after the service became ready, and the two that waited must still come
    // out ahead of it.
    analytics().LogEvent("late", nullptr, M::FIREBASE);
    EXPECT_EQ(CloudEvents(), (std::vector<std::string>{"early_1", "early_2", "late"}));
    EXPECT_TRUE(analytics().FailedEvents(M::FIREBASE).empty());

    // Each back-end has a queue of its own, so attribution still holds both events after the cloud
    // service has sent its copies.
    analytics().SetIsInitAppFlyerSuccess(true);
    EXPECT_EQ(AttributionEvents(), (std::vector<std::string>{"early_1", "early_2"}));
}

TEST_F(AnalyticServiceTest, AnUnreadyBackEndKeepsTheNewestThousandEventsAndWarnsOnce) {
    engine::LogCapture capture;
    // 1005 events against a limit of 1000: the five oldest, e0 to e4, fall out at the front, and
    // e5 to e1004 remain.
    for (int i = 0; i < 1005; ++i) analytics().LogEvent("e" + std::to_string(i), nullptr, M::FIREBASE);
    const auto& queue = analytics().FailedEvents(M::FIREBASE);
    ASSERT_EQ(queue.size(), AnalyticService::kFailedEventQueueLimit);
    EXPECT_EQ(queue.front().eventName, "e5");
    int warnings = 0;
    for (const auto& line : capture.Lines()) warnings += line.severity == engine::LogSeverity::Warning ? 1 : 0;
    // Five events were dropped but one warning is logged, so a back-end that stays unready does
    // not fill the log.
    EXPECT_EQ(warnings, 1);

    StartFirebase(true);
    const auto cloud = CloudEvents();
    ASSERT_EQ(cloud.size(), 1000u);
    EXPECT_EQ(cloud.front(), "e5");
    EXPECT_EQ(cloud.back(), "e1004");
    // The line with the total is looked for after the queue has gone out, since a warning at the
    // first drop could not know how many would follow.
    EXPECT_TRUE(capture.Contains("AnalyticService: 5 waiting FIREBASE events were dropped, over the limit of 1000"));
}

TEST_F(AnalyticServiceTest, EventsWaitingAtAQuitGoOutAfterTheNextStart) {
    AnalyticParams params;
    // The semicolon and the quotes would break a journal that did not escape its texts.
    params.Add("song", std::string("Neon;\"Drive\""));
    params.Add("level", std::int32_t{3});
    // 1 << 40 is 1099511627776, which does not fit in 32 bits, so a value narrowed on its way
    // through the file would show.
    params.Add("time", std::int64_t{1} << 40);
    params.Add("ratio", 0.25);
    params.Add("kind", TypeSong::Ad);
    analytics().LogEvent("song_start", params, M::FIREBASE);
    analytics().LogEvent("song_end", nullptr, M::FIREBASE);
    engine::FrameLoop::Shutdown();  // a quit before the service was ready

    // This call after the shutdown brings the service back, with its queue filled from the
    // journal.
    const auto& waiting = analytics().FailedEvents(M::FIREBASE);  // a new start
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].eventName, "song_start");
    ASSERT_TRUE(waiting[0].eventData.has_value());
    std::vector<std::string> texts;
    for (const auto& [name, value] : *waiting[0].eventData) texts.push_back(name + "=" + ValueText(value));
    EXPECT_EQ(texts, (std::vector<std::string>{"song=Neon;\"Drive\"", "level=3", "time=1099511627776", "ratio=0.25",
                                               "kind=Ad"}));
    // The text of a number does not show its width, so the stored alternative is checked as well:
    // a 64-bit integer must stay one, or the cloud service would get it as text.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(waiting[0].eventData->Find("time")[0]));
    EXPECT_FALSE(waiting[1].eventData.has_value()) << "no map stays no map";

    StartFirebase(true);
    EXPECT_EQ(CloudEvents(), (std::vector<std::string>{"song_start", "song_end"}));
    // A second quit and start shows that the sending was written to the journal too; without that,
    // both events would be read back and sent again.
    engine::FrameLoop::Shutdown();
    EXPECT_TRUE(analytics().FailedEvents(M::FIREBASE).empty()) << "sent once, not again at the start after";
}

TEST_F(AnalyticServiceTest, WhatWaitsIsOnDiskWhileTheGameRuns) {
    for (int i = 0; i < 5; ++i) analytics().LogEvent("e" + std::to_string(i), nullptr, M::APPSFLYER);
    // The file is read while the service is still running, so what waits has to be written out
    // first.
    analytics().FlushWaitingEvents();
    // What a start after a crash at this moment reads.
    WaitingEventJournal next;
    const auto path = folder_.path() / WaitingEventJournal::kFileName;
    std::vector<std::string> names;
    // A second journal opens the same file under the same limit, as a new start would, and must
    // find the events in the order they were logged.
    for (const WaitingEvent& event : next.Open(path, AnalyticService::kFailedEventQueueLimit)) {
        EXPECT_EQ(event.backEnd, "APPSFLYER");
        names.push_back(event.eventName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}));
}

TEST(WaitingEventJournal, BadLinesAreSkippedAndNamedAndTheRestIsRead) {
    const engine::testing::TempFolder folder;
    const auto path = folder.path() / "waiting.jsonl";
    // Line by line: 1 adds a; 2 is not JSON; 3 names an unknown back-end; 4 holds a number too big
    // for 32 bits; 5 is both a sent and an add entry; 6 adds d; 7 marks the oldest waiting
    // FIREBASE event, a, as sent; 8 adds e. That leaves d and e.
    ASSERT_TRUE(engine::WriteFileAtomic(path, R"({"add":"FIREBASE","name":"a"}
not json
{"add":"ELSEWHERE","name":"b"}
{"add":"FIREBASE","name":"c","params":[["n",["i",99999999999]]]}
{"sent":"FIREBASE","add":"FIREBASE"}
{"add":"FIREBASE","name":"d"}
{"sent":"FIREBASE"}
{"add":"APPSFLYER","name":"e","params":[["x",["t",1]]]}
)"));
    engine::LogCapture capture;
    WaitingEventJournal journal;
    std::vector<std::string> names;
    for (const WaitingEvent& event : journal.Open(path, 1000)) names.push_back(event.backEnd + ":" + event.eventName);
    EXPECT_EQ(names, (std::vector<std::string>{"FIREBASE:d", "APPSFLYER:e"}));
    // Line numbers count from 1, and every skipped line must be named with the file's path, so
    // that a damaged journal can be looked up by hand.
    for (int line : {2, 3, 4, 5}) {
        bool named = false;
        for (const std::string& text : capture.Texts())
            named |= text.starts_with(path.string() + ":" + std::to_string(line) + ": skipped");
        EXPECT_TRUE(named) << "line " << line;
    }
    journal.Close();
    std::string compacted;
    ASSERT_TRUE(engine::ReadFile(path, compacted));
    // After closing, the file holds one line for each event still waiting, two in place of the
    // eight that were read, so it does not keep growing with entries already settled.
    EXPECT_EQ(std::count(compacted.begin(), compacted.end(), '\n'), 2) << compacted;
}

TEST_F(AnalyticServiceTest, AnalyticsSwitchedOffInTheServiceKeepsEventsWaiting) {
    StartFirebase(/*analytics=*/false);
    // The cloud service has been started, but with its analytics off it counts as not ready, so
    // the event is queued and not dropped.
    analytics().LogEvent("kept", nullptr, M::FIREBASE);
    EXPECT_TRUE(CloudEvents().empty());
    EXPECT_EQ(analytics().FailedEvents(M::FIREBASE).size(), 1u);
}

TEST_F(AnalyticServiceTest, AttributionGetsTextsAndATestPairWithoutAMap) {
    AllReady();
    AnalyticParams params;
    params.Add("level", std::int32_t{3});
    params.Add("kind", TypeSong::Ad);
    analytics().LogEvent("with map", params, M::APPSFLYER);
    analytics().LogEvent("no map", nullptr, M::APPSFLYER);
    analytics().LogEvent("excluded", nullptr, M::ALL_EXCLUDE_APPSFLYER);
    auto lines = Calls(AttributionRecord(), "track_rich_event");
    std::erase_if(lines, [](const auto& line) { return line["name"] == "af_open_session"; });
    // Three calls give two lines, as the last one is routed past attribution. In the first line
    // the integer and the kind both arrive as texts; the second gets a fixed pair in place of the
    // missing map.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "with map") << "attribution names are not validated";
    EXPECT_EQ(lines[0]["params"], nlohmann::json::parse(R"({"level":"3","kind":"Ad"})"));
    EXPECT_EQ(lines[1]["params"], nlohmann::json::parse(R"({"test":"test"})"));
}

TEST_F(AnalyticServiceTest, AParameterWithoutAValueIsReportedAndNotSent) {
    AllReady();
    AnalyticParams params;
    params.Add("missing", NoValue{});
    engine::LogCapture capture;
    analytics().LogEvent("broken", params, M::ALL);
    // Engine analytics accepts the event although its parameter has no value. The other two each
    // refuse it on their own, and a failure in one does not keep the event from being tried in the
    // next.
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"broken"});
    EXPECT_TRUE(CloudEvents().empty());
    EXPECT_TRUE(AttributionEvents().empty());
    int firebase = 0, attribution = 0;
    for (const auto& line : capture.Lines()) {
        // Other severities are passed over, and the errors are told apart by their opening words,
        // as each back-end logs its own text.
        if (line.severity != engine::LogSeverity::Error) continue;
        firebase += line.text.starts_with("Firebase LogEvent Exception:") ? 1 : 0;
        attribution += line.text.starts_with("AF TrackRichEvent messageError: ") ? 1 : 0;
    }
    EXPECT_EQ(firebase, 1);
    EXPECT_EQ(attribution, 1);
}

TEST_F(AnalyticServiceTest, AnEventTheServiceRefusesIsCaughtAndLogged) {
    AllReady();
    engine::LogCapture capture;
    // A name must not begin with a digit, and the rewriting of spaces and hyphens does not change
    // that. The refusal is caught inside LogEvent, so the caller sees no exception, just the one
    // error line.
    analytics().LogEvent("9lives", nullptr, M::FIREBASE);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Lines()[0].text.starts_with("Firebase LogEvent Exception:"));
    EXPECT_TRUE(CloudEvents().empty());
}

TEST_F(AnalyticServiceTest, CustomEventsGoToEngineAndCloudService) {
    AllReady();
    analytics().OnAnalyticLogEvent(CustomEvent("share", "where", "list"));
    // A null value stands for an event without parameters; it takes the same route as the one that
    // has a pair.
    analytics().OnAnalyticLogEvent(CustomEvent("plain", nullptr));
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"share", "plain"}));
    EXPECT_EQ(CloudEvents(), (std::vector<std::string>{"share", "plain"}));
    EXPECT_TRUE(AttributionEvents().empty());
}

TEST_F(AnalyticServiceTest, AQuitLeavesEveryEventOnDisk) {
    // Three times the limit of the waiting queues, to show that events for engine analytics are
    // not cut off at 1000.
    constexpr int kEvents = 3000;
    for (int i = 0; i < kEvents; ++i) analytics().LogEvent("e" + std::to_string(i), nullptr, M::ENGINE);
    // The quit itself must write out whatever is still buffered; the test does not ask for it.
    engine::FrameLoop::Shutdown();
    std::ifstream in(EngineRecord().Path());  // read as it is, without asking for a flush
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        // The line number doubles as the event number, so a missing, repeated or misplaced line
        // stops the test at once. The count after the loop catches a file that ends too early.
        ASSERT_EQ(nlohmann::json::parse(line)["name"], "e" + std::to_string(lines));
    }
    EXPECT_EQ(lines, kEvents);
}

}  // namespace
}  // namespace starhop
