// The network provider over the stand-in SDK, without the mediator.
#include "ads/ads_iron_source.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/component.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui_ad_overlay.h"
#include "tests/ads/ads_fixture.h"

namespace starhop::testing {
namespace {

// Has no behaviour of its own; it is there because a routine needs a component to run on.
class RoutineHost : public engine::Component {};

class ProviderTest : public AdsTest {
protected:
    AdsIronSource& Start() {
        provider = std::make_unique<AdsIronSource>(std::make_unique<standin::AdNetworkSdk>(network));
        // The listeners are added before Initialize runs, because OnInitialized is raised while
        // Start is still executing.
        provider->OnInitialized += [this] {
            ++initialized;
            // Taken at the very moment of the notification, since afterwards it can no longer be
            // told whether rewarded videos started before or after it.
            rewardedInitialisedBeforeReady = provider->sdk().IsInitialized(standin::AdUnit::REWARDED_VIDEO);
        };
        provider->OnInterstitialRequestFailed += [this] { ++requestFailed; };
        provider->OnInterstitialRequestSuccess += [this] { ++requestSuccess; };
        provider->OnInterstitialShowSuccess += [this] { ++showSuccess; };
        provider->OnInterstitialClosed += [this] { ++closed; };
        provider->OnRewardedVideoAdShowFailed += [this] { ++rewardedShowFailed; };
        host = &engine::GameObject::Create("Host").AddComponent<RoutineHost>();
        host->StartRoutine(provider->Initialize("app-key", nullptr));
        return *provider;
    }

    // Reads the network's record back from disk, one JSON value per line. A line that is not valid
    // JSON throws and so fails the test.
    [[nodiscard]] std::vector<nlohmann::json> Record() const {
        provider->sdk().FlushRecord();
        std::string text;
        EXPECT_TRUE(engine::ReadFile(provider->sdk().RecordPath(), text));
        std::vector<nlohmann::json> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Counts the lines whose field kind, "call" or "notification", equals the name. Lines without
    // that field read as empty text and do not match. The file is read anew on each call, so the
    // count is up to date.
    [[nodiscard]] int RecordCount(const std::string& kind, const std::string& name) const {
        int n = 0;
        for (const auto& line : Record()) n += line.value(kind, "") == name ? 1 : 0;
        return n;
    }

    std::unique_ptr<AdsIronSource> provider;
    RoutineHost* host = nullptr;
    int initialized = 0;
    bool rewardedInitialisedBeforeReady = false;
    int requestFailed = 0;
    int requestSuccess = 0;
    int showSuccess = 0;
    int closed = 0;
    int rewardedShowFailed = 0;
};

// One request means at most three loads, each failure being reported. After the third the provider
// rests until somebody asks again, and then it has three new attempts.
TEST_F(ProviderTest, ThreeFailedLoadsReportEachAndLeaveTheProviderIdleUntilTheNextRequest) {
    network.interstitial.fillRate = 0.0;
    network.interstitial.failures = {{509, "No fill"}};
    AdsIronSource& ads = Start();
    EXPECT_EQ(initialized, 1);
    // The preload starts 1 s after initialisation and each of the three loads takes 0.5 s, which
    // makes 2.5 s; the last 0.1 s is margin.
    RunSeconds(1.0 + 3 * 0.5 + 0.1);  // the preload and its two retries
    EXPECT_EQ(requestFailed, 3);
    EXPECT_FALSE(ads.isRequestingInterstitial());
    EXPECT_TRUE(log.Contains("Ads - IronSource interstitial not loaded, code: 509, description : No fill"));

    RunSeconds(5.0);
    EXPECT_EQ(requestFailed, 3) << "no retry beyond the third attempt";
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.isRequestingInterstitial());
    EXPECT_EQ(ads.interstitialAttempts(), 0);
    RunSeconds(2.0);
    EXPECT_EQ(requestFailed, 6);
    EXPECT_EQ(RecordCount("call", "LoadInterstitial"), 6);
}

// A show request that meets a running preload is dropped and not remembered. The ad arrives
// without being shown, and it takes another request to put it on screen.
TEST_F(ProviderTest, ShowWhilePreloadRunsDoesNothingAndThePreloadIsNotShown) {
    AdsIronSource& ads = Start();
    RunSeconds(1.1);  // preload under way
    ASSERT_TRUE(ads.isRequestingInterstitial());
    ads.ShowInterstitial();
    RunSeconds(1.0);
    EXPECT_EQ(requestSuccess, 1);
    EXPECT_EQ(showSuccess, 0);
    EXPECT_EQ(RecordCount("call", "ShowInterstitial"), 0);

    ads.ShowInterstitial();  // loaded now: shown at once, and a preload follows the close
    RunSeconds(3.0);
    EXPECT_EQ(showSuccess, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Contains("Ads - IronSource interstitial closed"));
    // The second success is the preload that started after the close.
    EXPECT_EQ(requestSuccess, 2);
}

// When neither an ad nor a load is there, the request starts a load and marks it to be shown as
// soon as it arrives.
TEST_F(ProviderTest, ShowWithNothingLoadedLoadsAndShowsOnArrival) {
    network.interstitial.fillRate = 0.0;
    AdsIronSource& ads = Start();
    // Three failed preload attempts are over after about 2.5 s, so nothing is loading by now.
    RunSeconds(3.0);  // the preload gave up
    ads.sdk().mutableConfig().interstitial.fillRate = 1.0;
    ads.ShowInterstitial();
    // This mark sets the load apart from a preload, which would be kept and not shown.
    EXPECT_TRUE(ads.showingInterstitial);
    RunSeconds(1.0);
    EXPECT_EQ(showSuccess, 1);
    EXPECT_TRUE(engine::FrameLoop::IsSuspended());
    RunSeconds(3.0);
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
}

// Switching off is_intertitial_reward_active moves the start of rewarded videos into the first
// step, ahead of OnInitialized. Switching off banners leaves that unit unstarted, yet a banner
// request is still passed to the network.
TEST_F(ProviderTest, BuildSettingsDecideWhichKindsStartWhen) {
    buildSettings.is_banner_active = false;
    buildSettings.is_intertitial_reward_active = false;
    AdsIronSource& ads = Start();
    EXPECT_TRUE(rewardedInitialisedBeforeReady) << "rewarded videos start in the first step";
    EXPECT_FALSE(ads.sdk().IsInitialized(standin::AdUnit::BANNER));
    EXPECT_FALSE(log.Contains("Ads init notthing"));
    ads.ShowbannerAds(AdsBannerSize(350, 100), AdsBannerPosition::TOP);
    EXPECT_TRUE(log.Contains("[AdsIronSource] show banner"));
    const auto record = Record();
    EXPECT_EQ(RecordCount("call", "LoadBanner"), 1);
    EXPECT_FALSE(ads.sdk().IsInitialized(standin::AdUnit::BANNER));
}

// With the default settings rewarded videos wait for 2 s. The checks at 1.9 s and 2.1 s enclose
// that start.
TEST_F(ProviderTest, RewardedVideosStartTwoSecondsLaterWhenDeferred) {
    AdsIronSource& ads = Start();
    EXPECT_FALSE(rewardedInitialisedBeforeReady);
    EXPECT_TRUE(log.Contains("Ads init notthing"));
    RunSeconds(1.9);
    EXPECT_FALSE(ads.sdk().IsInitialized(standin::AdUnit::REWARDED_VIDEO));
    RunSeconds(0.2);
    EXPECT_TRUE(ads.sdk().IsInitialized(standin::AdUnit::REWARDED_VIDEO));
    EXPECT_TRUE(ads.sdk().IsInitialized(standin::AdUnit::BANNER));
    RunSeconds(1.0);
    EXPECT_TRUE(ads.IsRewardVideoAvailable());
    EXPECT_TRUE(log.Contains("Ads - IronSource rewarded video ready = True"));
}

TEST_F(ProviderTest, UnavailableRewardedVideoFailsInsideTheCall) {
    network.rewardedVideo.availability = {{0.0, false}};
    AdsIronSource& ads = Start();
    // Goes past the 2 s start, so the refusal comes from the missing video and not from a unit
    // that has not begun.
    RunSeconds(3.0);
    ads.ShowRewardVideo();
    // No time has run since the request, so the failure was raised within the call, and the
    // network was never asked to show anything.
    EXPECT_EQ(rewardedShowFailed, 1);
    EXPECT_EQ(RecordCount("call", "ShowRewardedVideo"), 0);
}

// A rewarded video with a close button, available at once, opening after 0.5 s and counting
// down 2 s; a player input source for the presses.
class RewardedCloseTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        network.rewardedVideo.availability = {{0.0, true}};
        network.rewardedVideo.openLatency = 0.5;
        network.rewardedVideo.showLength = 2.0;
        network.rewardedVideo.closeButton = true;
        network.rewardedVideo.closeButtonTimeout = 10.0;
        engine::Input::SetSource(&input);
        // A fixed size, the same one from which the tests compute where the close button lies.
        engine::Screen::SetSize(540, 960);
    }
    void TearDown() override {
        // The input source is a member of this fixture, so the engine must not keep pointing at it
        // after the test.
        engine::Input::SetSource(nullptr);
        ProviderTest::TearDown();
    }
    // Shows a video and runs until its countdown is over.
    void ShowToTheEndOfItsCountdown() {
        Start();
        RunSeconds(2.5);  // rewarded videos start 2 s after initialisation
        // Added only now, because Start creates the provider.
        provider->OnRewardVideoClosed += [this] { ++rewardedClosed; };
        provider->ShowRewardVideo();
        // Latency, countdown and a margin of 0.1 s, 2.6 s in all, so the countdown has just ended.
        RunSeconds(0.5 + 2.0 + 0.1);
    }
    // Tells what closed the last video in the record. Later lines replace earlier ones, and the
    // text is empty if none was closed.
    std::string ClosedBy() const {
        std::string by;
        for (const auto& line : Record()) {
            if (line.value("notification", "") == "RewardedVideoAdClosed") by = line.value("closedBy", "");
        }
        return by;
    }
    engine::ScriptedInput input;
    int rewardedClosed = 0;
};

// The end of the countdown does not close the video. A tap on the button, Escape, Return or the
// button's own time limit does, and the reward is given at that moment.
TEST_F(RewardedCloseTest, AfterItsCountdownTheVideoWaitsForItsCloseButton) {
    enum class Close { TapOnTheButton, Escape, Enter, NobodyThere };
    for (const Close how : {Close::TapOnTheButton, Close::Escape, Close::Enter, Close::NobodyThere}) {
        engine::FrameLoop::Reset();
        engine::Input::SetSource(&input);
        rewardedClosed = 0;
        ShowToTheEndOfItsCountdown();
        // Taken before the close, so the check below measures the reward that this close brings.
        const int rewardedBefore = RecordCount("notification", "RewardedVideoAdRewarded");
        ASSERT_TRUE(engine::FullScreenAdOverlay::closeButtonShown());
        EXPECT_TRUE(engine::FrameLoop::IsSuspended()) << "the video still covers the game";
        // A tap beside the button closes nothing.
        input.Tap(engine::Time::frameCount() + 1, {270, 480});
        // The button gives up after 10 s, so one second without a close shows that the tap beside
        // it had no effect.
        RunSeconds(1.0);
        ASSERT_EQ(rewardedClosed, 0);
        const engine::Rect button = engine::FullScreenAdOverlay::CloseButtonRect(540, 960);
        // Scripted input is tied to a frame number, so it is set for the next frame to come.
        const std::int64_t next = engine::Time::frameCount() + 1;
        switch (how) {
            case Close::TapOnTheButton: input.Tap(next, button.center()); break;
            case Close::Escape: input.Key(next, engine::KeyCode::Escape); break;
            case Close::Enter: input.Key(next, engine::KeyCode::Return); break;
            // Together with the second already spent this passes the 10 s limit of the button.
            case Close::NobodyThere: RunSeconds(10.0); break;
        }
        RunSeconds(0.1);
        EXPECT_EQ(rewardedClosed, 1) << static_cast<int>(how);
        EXPECT_FALSE(engine::FrameLoop::IsSuspended());
        EXPECT_FALSE(engine::FullScreenAdOverlay::shown());
        EXPECT_EQ(ClosedBy(), how == Close::NobodyThere ? "timeout" : "player");
        EXPECT_EQ(RecordCount("notification", "RewardedVideoAdRewarded"), rewardedBefore + 1)
            << "rewarded as it closes";
    }
}

TEST_F(RewardedCloseTest, AVideoTakenBackBeforeItOpensNeverOpensButOneOnScreenPlaysOn) {
    Start();
    RunSeconds(2.5);
    int opened = 0;
    provider->OnRewardVideoOpened += [&opened] { ++opened; };
    provider->ShowRewardVideo();
    RunSeconds(0.2);
    provider->CancelRewardVideo();
    RunSeconds(3.0);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());

    // Availability is switched on again by hand before the second request.
    provider->sdk().SetRewardedVideoAvailable(true);
    provider->ShowRewardVideo();
    RunSeconds(0.6);
    ASSERT_EQ(opened, 1);
    provider->CancelRewardVideo();
    RunSeconds(0.1);
    EXPECT_TRUE(engine::FrameLoop::IsSuspended()) << "a video on screen plays on";
}

// OnInitialized means that the attempt is over, not that it succeeded, so a caller has to ask for
// readiness as well.
TEST_F(ProviderTest, FailedInitialisationStillReportsButStaysUnready) {
    network.failInitialization = true;
    AdsIronSource& ads = Start();
    EXPECT_EQ(initialized, 1);
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsRewardVideoReady());
    EXPECT_EQ(ads.appKey(), "app-key");

    // The deferred start of rewarded videos fails too; that error is swallowed like the others.
    RunSeconds(3.0);
    // A routine that ends through an error leaves such a line in the log; none may be there.
    for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("routine ended"), std::string::npos) << line;
    EXPECT_FALSE(ads.IsRewardVideoReady());
}

TEST_F(ProviderTest, AvailabilityFollowsTheConfiguredChanges) {
    network.rewardedVideo.availability = {{2.5, true}, {4.0, false}};
    AdsIronSource& ads = Start();
    RunSeconds(2.0 + 2.4);  // rewarded videos start at 2 s
    EXPECT_FALSE(ads.IsRewardVideoAvailable());
    RunSeconds(0.2);
    EXPECT_TRUE(ads.IsRewardVideoAvailable());
    RunSeconds(1.5);
    EXPECT_FALSE(ads.IsRewardVideoAvailable());
}

TEST_F(ProviderTest, RecordHoldsEveryCallAndNotificationAsJsonLines) {
    AdsIronSource& ads = Start();
    RunSeconds(2.0);
    ads.ShowInterstitial();
    RunSeconds(3.0);
    const auto record = Record();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.front().value("call", ""), "SetClientSideCallbacks");
    for (const auto& line : record) {
        EXPECT_TRUE(line.contains("t"));
        // Each line is either a call or a notification, never both and never neither.
        EXPECT_TRUE(line.contains("call") != line.contains("notification")) << line.dump();
    }
    EXPECT_EQ(RecordCount("notification", "InterstitialAdShowSucceeded"), 1);
    EXPECT_EQ(RecordCount("notification", "InterstitialAdClosed"), 1);
}

// Half of the loads fail at random, so two equal sessions show that chance depends on the seed
// alone.
TEST_F(ProviderTest, SameSeedReplaysTheSameSession) {
    network.interstitial.fillRate = 0.5;
    network.seed = 42;
    auto session = [this] {
        // The frame loop is reset before the provider goes, because it has been running that
        // provider's routine.
        engine::FrameLoop::Reset();
        provider.reset();
        requestFailed = requestSuccess = 0;
        AdsIronSource& ads = Start();
        std::string outcome;
        for (int i = 0; i < 8; ++i) {
            RunSeconds(3.0);
            ads.ShowInterstitial();
            // Adds the running totals after each round, for instance "1/0 " for one failure and no
            // success, so a difference in any round shows.
            outcome += std::to_string(requestFailed) + "/" + std::to_string(requestSuccess) + " ";
        }
        return outcome;
    };
    const std::string first = session();
    EXPECT_EQ(session(), first);
    // Rules out two sessions that are equal only because nothing happened in either.
    EXPECT_NE(first.find('1'), std::string::npos);
}

// Asking whether a banner is ready throws instead of answering no, so callers must not use it as a
// query.
TEST_F(ProviderTest, BannerReadinessIsNotSupported) {
    AdsIronSource& ads = Start();
    EXPECT_THROW((void)ads.IsBannerReady(), std::logic_error);
}

}  // namespace
}  // namespace starhop::testing
