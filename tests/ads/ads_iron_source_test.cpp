// The network provider over the stand-in SDK, without the mediator.
#include "ads/ads_iron_source.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/component.h"
#include "engine/files.h"
#include "tests/ads/ads_fixture.h"

namespace starhop::testing {
namespace {

// The provider is not a component, so its start-up routine needs one to run on.
class RoutineHost : public engine::Component {};

class ProviderTest : public AdsTest {
protected:
    // The SDK is built from network here, so a test must edit network before calling Start; later
    // changes go through the SDK's own mutable config. Handlers are attached before the routine
    // starts because the initialised event can fire in its first step: tests find initialized at 1
    // right after Start, with no frame run in between.
    AdsIronSource& Start() {
        provider = std::make_unique<AdsIronSource>(std::make_unique<standin::AdNetworkSdk>(network));
        provider->OnInitialized += [this] {
            ++initialized;
            // Sampled inside the handler, because only at that moment can it be told whether
            // rewarded videos started before or after the provider reported itself initialised.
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

    // Flushes first so that the file holds everything recorded so far, then parses each line as a
    // JSON value of its own. The read is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    [[nodiscard]] std::vector<nlohmann::json> Record() const {
        provider->sdk().FlushRecord();
        std::string text;
        EXPECT_TRUE(engine::ReadFile(provider->sdk().RecordPath(), text));
        std::vector<nlohmann::json> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    [[nodiscard]] int RecordCount(const std::string& kind, const std::string& name) const {
        int n = 0;
        // A line holds either a call or a notification, so lines of the other kind lack the key
        // and are not counted.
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

TEST_F(ProviderTest, ThreeFailedLoadsReportEachAndLeaveTheProviderIdleUntilTheNextRequest) {
    network.interstitial.fillRate = 0.0;
    network.interstitial.failures = {{509, "No fill"}};
    AdsIronSource& ads = Start();
    EXPECT_EQ(initialized, 1);
    // The preload starts at 1 s and each load takes 0.5 s, so the failures arrive at 1.5, 2.0 and
    // 2.5 s; the last 0.1 s is slack.
    RunSeconds(1.0 + 3 * 0.5 + 0.1);  // the preload and its two retries
    EXPECT_EQ(requestFailed, 3);
    EXPECT_FALSE(ads.isRequestingInterstitial());
    EXPECT_TRUE(log.Contains("Ads - IronSource interstitial not loaded, code: 509, description : No fill"));

    RunSeconds(5.0);
    EXPECT_EQ(requestFailed, 3) << "no retry beyond the third attempt";
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.isRequestingInterstitial());
    // A new request starts counting from zero and so gets three tries of its own, which brings the
    // totals below to 3 + 3 = 6.
    EXPECT_EQ(ads.interstitialAttempts(), 0);
    RunSeconds(2.0);
    EXPECT_EQ(requestFailed, 6);
    EXPECT_EQ(RecordCount("call", "LoadInterstitial"), 6);
}

TEST_F(ProviderTest, ShowWhilePreloadRunsDoesNothingAndThePreloadIsNotShown) {
    AdsIronSource& ads = Start();
    // 1.1 s falls between the start of the preload at 1 s and its answer at 1.5 s.
    RunSeconds(1.1);  // preload under way
    ASSERT_TRUE(ads.isRequestingInterstitial());
    // A request made during a running load is dropped, not queued: the ad arrives and stays
    // loaded, but is not shown.
    ads.ShowInterstitial();
    RunSeconds(1.0);
    EXPECT_EQ(requestSuccess, 1);
    EXPECT_EQ(showSuccess, 0);
    EXPECT_EQ(RecordCount("call", "ShowInterstitial"), 0);

    ads.ShowInterstitial();  // loaded now: shown at once, and a preload follows the close
    // Opening takes 0.1 s, the ad 2 s and the next preload 0.5 s, 2.6 s in all, so the second load
    // success falls within these 3 s.
    RunSeconds(3.0);
    EXPECT_EQ(showSuccess, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Contains("Ads - IronSource interstitial closed"));
    EXPECT_EQ(requestSuccess, 2);
}

TEST_F(ProviderTest, ShowWithNothingLoadedLoadsAndShowsOnArrival) {
    network.interstitial.fillRate = 0.0;
    AdsIronSource& ads = Start();
    RunSeconds(3.0);  // the preload gave up
    // The SDK already exists, so its live configuration is changed, not the fixture's network.
    ads.sdk().mutableConfig().interstitial.fillRate = 1.0;
    ads.ShowInterstitial();
    // The flag is set by the request itself, before an ad has been loaded.
    EXPECT_TRUE(ads.showingInterstitial);
    RunSeconds(1.0);
    EXPECT_EQ(showSuccess, 1);
    // The ad opens about 0.6 s after the request and closes at about 2.6 s. The loop is therefore
    // suspended at 1 s and running again at 4 s, while the real-time clock that RunSeconds follows
    // keeps moving throughout.
    EXPECT_TRUE(engine::FrameLoop::IsSuspended());
    RunSeconds(3.0);
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
}

TEST_F(ProviderTest, BuildSettingsDecideWhichKindsStartWhen) {
    buildSettings.is_banner_active = false;
    buildSettings.is_intertitial_reward_active = false;
    AdsIronSource& ads = Start();
    EXPECT_TRUE(rewardedInitialisedBeforeReady) << "rewarded videos start in the first step";
    EXPECT_FALSE(ads.sdk().IsInitialized(standin::AdUnit::BANNER));
    EXPECT_FALSE(log.Contains("Ads init notthing"));
    // The inactive banner setting only keeps the unit from being initialised. An explicit show
    // still reaches the SDK as a LoadBanner call and leaves the unit uninitialised.
    ads.ShowbannerAds(AdsBannerSize(350, 100), AdsBannerPosition::TOP);
    EXPECT_TRUE(log.Contains("[AdsIronSource] show banner"));
    const auto record = Record();
    EXPECT_EQ(RecordCount("call", "LoadBanner"), 1);
    EXPECT_FALSE(ads.sdk().IsInitialized(standin::AdUnit::BANNER));
}

TEST_F(ProviderTest, RewardedVideosStartTwoSecondsLaterWhenDeferred) {
    AdsIronSource& ads = Start();
    EXPECT_FALSE(rewardedInitialisedBeforeReady);
    EXPECT_TRUE(log.Contains("Ads init notthing"));
    // The checks at 1.9 s and 2.1 s lie on either side of the 2 s delay. The further second covers
    // the 0.5 s load before availability is expected.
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
    RunSeconds(3.0);
    // No frame runs between the call and the check, so the failure event is raised before
    // ShowRewardVideo returns, and the SDK is never asked to show anything.
    ads.ShowRewardVideo();
    EXPECT_EQ(rewardedShowFailed, 1);
    EXPECT_EQ(RecordCount("call", "ShowRewardedVideo"), 0);
}

TEST_F(ProviderTest, FailedInitialisationStillReportsButStaysUnready) {
    network.failInitialization = true;
    AdsIronSource& ads = Start();
    // The initialised event also fires after a failure, so it means that the attempt is over, not
    // that ads can be shown. Readiness has to be asked for separately.
    EXPECT_EQ(initialized, 1);
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsRewardVideoReady());
    EXPECT_EQ(ads.appKey(), "app-key");

    // The deferred start of rewarded videos fails too; that error is swallowed like the others.
    RunSeconds(3.0);
    for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("routine ended"), std::string::npos) << line;
    EXPECT_FALSE(ads.IsRewardVideoReady());
}

TEST_F(ProviderTest, AvailabilityFollowsTheConfiguredChanges) {
    // These times count from the start of the rewarded videos at 2 s, so the changes fall at 4.5 s
    // and 6.0 s. The checks come at 4.4, 4.6 and 6.1 s, and before the first entry takes effect no
    // video is available.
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
    // The preload was answered at 1.5 s, so this shows the ad at once, and its 2.1 s of opening
    // and playing end within the next 3 s.
    ads.ShowInterstitial();
    RunSeconds(3.0);
    const auto record = Record();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.front().value("call", ""), "SetClientSideCallbacks");
    for (const auto& line : record) {
        EXPECT_TRUE(line.contains("t"));
        // Comparing the two booleans for inequality demands exactly one of the keys, so a line
        // with both or neither fails.
        EXPECT_TRUE(line.contains("call") != line.contains("notification")) << line.dump();
    }
    EXPECT_EQ(RecordCount("notification", "InterstitialAdShowSucceeded"), 1);
    EXPECT_EQ(RecordCount("notification", "InterstitialAdClosed"), 1);
}

TEST_F(ProviderTest, SameSeedReplaysTheSameSession) {
    network.interstitial.fillRate = 0.5;
    network.seed = 42;
    auto session = [this] {
        // The loop is reset before the old provider is dropped, so that a routine left over from
        // the last session cannot run into a destroyed object. Start then builds a fresh SDK from
        // the same seed, and the totals begin at zero again.
        engine::FrameLoop::Reset();
        provider.reset();
        requestFailed = requestSuccess = 0;
        AdsIronSource& ads = Start();
        std::string outcome;
        for (int i = 0; i < 8; ++i) {
            RunSeconds(3.0);
            ads.ShowInterstitial();
            // Adds the running totals of failed and successful loads after each round, so two
            // sessions match only if they agree at every step, not just at the end.
            outcome += std::to_string(requestFailed) + "/" + std::to_string(requestSuccess) + " ";
        }
        return outcome;
    };
    const std::string first = session();
    EXPECT_EQ(session(), first);
    // Without this check, two sessions in which no load was ever answered would also compare
    // equal.
    EXPECT_NE(first.find('1'), std::string::npos);
}

TEST_F(ProviderTest, BannerReadinessIsNotSupported) {
    AdsIronSource& ads = Start();
    // The query throws even after a normal start instead of returning false, so callers must not
    // poll it.
    EXPECT_THROW((void)ads.IsBannerReady(), std::logic_error);
}

}  // namespace
}  // namespace starhop::testing
