#include <gtest/gtest.h>

#include <limits>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "services/user_properties_tracker.h"
#include "tests/services/service_fixture.h"

namespace starhop {
namespace {

using testing::Calls;

class UserPropertiesTrackerTest : public testing::ServiceTest {
protected:
    static UserPropertiesTracker& NewTracker(const std::string& holder = "Tracker") {
        return engine::GameObject::Create(holder).AddComponent<UserPropertiesTracker>();
    }
    // (name, value) of every user property reported so far.
    static std::vector<std::pair<std::string, std::string>> Reported() {
        // Keeps the order of the record, so back() is the latest report.
        std::vector<std::pair<std::string, std::string>> reported;
        for (const auto& line : Calls(CloudRecord(), "user_property"))
            reported.emplace_back(line["name"], line["value"]);
        return reported;
    }
    using Reports = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(UserPropertiesTrackerTest, CountersStartAtOneAndGoOnInTheNextRun) {
    NewTracker().AddInterstitialShowCount();
    EXPECT_EQ(Reported(), (Reports{{"fullads_show", "1"}}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("fullads_show"), 1);

    // A new process: the store is opened again from its file, the scene is built anew.
    engine::PlayerPrefs::Reset();
    engine::FrameLoop::Reset();
    // The store was reset before the same path is bound again, so the 1 that counting goes on from
    // has to come out of the file.
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "settings.db"));
    NewTracker().AddInterstitialShowCount();
    EXPECT_EQ(Reported().back(), (std::pair<std::string, std::string>{"fullads_show", "2"}));
}

TEST_F(UserPropertiesTrackerTest, AStepIsOnDiskOnceTheNextFrameRan) {
    UserPropertiesTracker& tracker = NewTracker();
    engine::FrameLoop::Tick();
    for (int step = 1; step <= 4; ++step) {
        tracker.AddRewardVideoClickCount();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("videoads_click"), step) << "read at once";
        engine::FrameLoop::Tick();
        // What a process killed now would find: the file, read through a connection of its own.
        engine::SettingsStore other;
        ASSERT_TRUE(other.Open(folder_ / "settings.db"));
        EXPECT_EQ(other.GetInt("videoads_click"), step);
    }
}

TEST_F(UserPropertiesTrackerTest, EveryCounterAdvancesItsOwnKey) {
    using Op = void (UserPropertiesTracker::*)();
    const std::pair<Op, const char*> counters[] = {
        {&UserPropertiesTracker::AddInterstitialClickCount, "fullads_click"},
        {&UserPropertiesTracker::AddInterstitialShowCount, "fullads_show"},
        {&UserPropertiesTracker::AddInterstitialFinishCount, "fullads_finish"},
        {&UserPropertiesTracker::AddRewardVideoClickCount, "videoads_click"},
        {&UserPropertiesTracker::AddRewardVideoShowCount, "videoads_show"},
        {&UserPropertiesTracker::AddRewardVideoFinishCount, "videoads_finish"},
        {&UserPropertiesTracker::AddBannerAdsClickCount, "bannerads_click"},
        {&UserPropertiesTracker::AddBannerAdsShowCount, "bannerads_show"},
        {&UserPropertiesTracker::AddSessionCount, "session"},
        {&UserPropertiesTracker::AddSongBuy, "song_buy"},
        {&UserPropertiesTracker::AddSongStart, "song_start"},
        {&UserPropertiesTracker::AddSownCount, "sown"},
    };
    UserPropertiesTracker& tracker = NewTracker();
    // A stored 41 shows that counting goes on from the store: session ends at 42, while the other
    // keys start absent and end at 1.
    engine::PlayerPrefs::SetInt("session", 41);
    // The operations run on one tracker and one store, so two of them sharing a key would give 2
    // where 1 is expected.
    for (const auto& [op, key] : counters) {
        (tracker.*op)();
        const int expected = std::string_view(key) == "session" ? 42 : 1;
        EXPECT_EQ(Reported().back(), (std::pair<std::string, std::string>{key, std::to_string(expected)}));
        EXPECT_EQ(engine::PlayerPrefs::GetInt(key), expected) << key;
    }
}

TEST_F(UserPropertiesTrackerTest, ACounterAtTheLargestValueStaysThere) {
    // One more would overflow int, so the count is held at the maximum; it is still reported.
    engine::PlayerPrefs::SetInt("session", std::numeric_limits<int>::max());
    NewTracker().AddSessionCount();
    EXPECT_EQ(Reported().back().second, std::to_string(std::numeric_limits<int>::max()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("session"), std::numeric_limits<int>::max());
}

TEST_F(UserPropertiesTrackerTest, ValuesAreReportedButNotStored) {
    UserPropertiesTracker& tracker = NewTracker();
    tracker.SetUID("ad-id-1");
    tracker.SetLevel(12);
    tracker.AddScreen("ListSong");
    tracker.AddSessionDuration(300);
    EXPECT_EQ(Reported(),
              (Reports{{"uid", "ad-id-1"}, {"lvl", "12"}, {"screen", "ListSong"}, {"session_duration", "300"}}));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("uid"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("lvl"));
}

TEST_F(UserPropertiesTrackerTest, SongEndAddsThePlayTimeSinceTheSongStarted) {
    UserPropertiesTracker& tracker = NewTracker();
    tracker.AddPlayTimePass(5.0F);
    tracker.AddSongStart();  // forgets the 5 s before it
    tracker.AddPlayTimePass(2.5F);
    tracker.AddPlayTimePass(1.0F);
    tracker.AddSongEnd();
    const Reports reported = Reported();
    // The three reports are song_start, song_end and play_time. The play time is 2.5 + 1.0 = 3.5,
    // since the start dropped the 5 s.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[1], (std::pair<std::string, std::string>{"song_end", "1"}));
    EXPECT_EQ(reported[2], (std::pair<std::string, std::string>{"play_time", "3.5"}));
    // No time passes between the song end and this call, yet the stored total goes from 3.5 to 7:
    // the 3.5 s since the start are still held and are added again. A whole number is reported
    // without a fraction.
    tracker.UpdateTotalTimeSP();
    EXPECT_EQ(Reported().back().second, "7");
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("play_time"), 7.0F);
}

TEST_F(UserPropertiesTrackerTest, TotalTimeCountsFromResumeToPause) {
    UserPropertiesTracker& tracker = NewTracker();
    engine::FrameLoop::SetSuspended(true);  // at once after start-up: only sets the mark
    EXPECT_EQ(Reported(), (Reports{{"total_time", "0"}}));
    // Frames advance 60 to the second here, so 600 are 10 s, 1800 are 30 s and 60 are 1 s.
    engine::FrameLoop::RunFrames(600);  // 10 s covered: not counted
    engine::FrameLoop::SetSuspended(false);
    engine::FrameLoop::RunFrames(1800);  // 30 s of play
    engine::FrameLoop::SetSuspended(true);
    // Only the stretch since the resume counts; the tolerance of 0.1 s leaves room for a few
    // frames at either end.
    EXPECT_NEAR(engine::PlayerPrefs::GetFloat("total_time"), 30.0F, 0.1F);
    engine::FrameLoop::SetSuspended(false);
    engine::FrameLoop::RunFrames(60);
    // Quitting closes the running stretch as a pause does: 30 s + 1 s = 31 s.
    tracker.OnApplicationQuit();
    EXPECT_NEAR(engine::PlayerPrefs::GetFloat("total_time"), 31.0F, 0.1F);
}

TEST_F(UserPropertiesTrackerTest, ASecondTrackerRemovesItselfAndTheFirstKeepsCounting) {
    UserPropertiesTracker& first = NewTracker("First");
    engine::GameObject& holder = engine::GameObject::Create("Second");
    holder.AddComponent<UserPropertiesTracker>();
    // Gives the second component's removal a frame to take effect before it is looked up.
    engine::FrameLoop::Tick();
    EXPECT_EQ(holder.GetComponent<UserPropertiesTracker>(), nullptr);
    EXPECT_NE(engine::GameObject::Find("Second"), nullptr) << "only the component goes";
    EXPECT_EQ(UserPropertiesTracker::Instance(), &first);
    first.AddSongBuy();
    first.AddSongBuy();
    EXPECT_EQ(Reported().back().second, "2");
}

TEST_F(UserPropertiesTrackerTest, LinesForReportsUnknownKeysAndAMissingTracker) {
    {
        // This has to run before a tracker exists; the block ends its capture before the next one
        // starts.
        engine::LogCapture capture;
        EXPECT_EQ(UserPropertiesTracker::Instance(), nullptr);
        EXPECT_TRUE(capture.Contains("InterstitialManager instance is null, is this an error?"));
    }
    UserPropertiesTracker& tracker = NewTracker("[Trackers]");
    engine::LogCapture capture;
    // The unknown key coins is refused with false, and the log line starts with the holder's name;
    // ccol below is a known key and gets true.
    EXPECT_FALSE(tracker.SetProperty("coins", "3"));
    EXPECT_TRUE(capture.Contains("[Trackers] you are not init for this key, and it not be tracked!"));
    EXPECT_TRUE(tracker.SetProperty("ccol", "3"));
    EXPECT_TRUE(capture.Contains("UserPropertiesTracker [ccol] : 3"));
    // The switch is static and outlives the test body, so the fixture turns it on again in SetUp
    // and TearDown. Clear() then drops the lines logged so far, leaving only what AddSongBuy would
    // write.
    Development::SetActiveLog(false);
    capture.Clear();
    tracker.AddSongBuy();
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(Reported().back(), (std::pair<std::string, std::string>{"song_buy", "1"})) << "still reported";
}

}  // namespace
}  // namespace starhop
