// Stories of the mediator driven through the stand-in ad network on the fixed clock.
#include "ads/ad_helper.h"

#include <gmock/gmock.h>

#include <functional>

#include "engine/files.h"
#include "services/startup_hooks.h"
#include "tests/ads/ads_fixture.h"

namespace starhop::testing {
namespace {

using ::testing::ElementsAre;

// Builds the expected parameters from name and value pairs. An event's own parameters are
// optional, so comparing them with this map also fails when the event was sent with no map at all.
AdEventParams Params(std::initializer_list<std::pair<std::string, std::string>> entries) {
    return AdEventParams(entries);
}

// The provider refuses inside ShowRewardVideo, so the whole chain from videoads_enter to
// fullads_user_all_show is there before any time has run. The player still gets the reward,
// because the success callback is carried over to the interstitial and called when that closes.
TEST_F(AdsTest, UnavailableRewardedVideoIsReplacedByAnInterstitialThatStillRewards) {
    network.rewardedVideo.fillRate = 0.0;  // never available
    AdHelper& ads = StartMediator();
    int watched = 0;
    int failed = 0;
    ads.ShowRewardVideo(
        RewardType::MultiplyRewards, [&] { ++watched; }, [&] { ++failed; });

    // The provider failed inside the call; the fallback interstitial request has begun.
    EXPECT_THAT(EventNames(), ElementsAre("videoads_enter", "videoads_click", "videoads_fail_load", "fullads_enter",
                                          "fullads_click", "fullads_request", "fullads_user_all_show"));
    // The click event carries the text of the requested reward, and the request is no longer
    // marked as loading once the fallback has taken over.
    EXPECT_EQ(FindEvent("videoads_click")->params, Params({{"reward", "MultiplyRewards"}}));
    EXPECT_FALSE(ads.LoadingRewardVideo());
    EXPECT_TRUE(log.Contains("Ads - Cannot open rewarded video from IronSource"));

    RunSeconds(0.5);
    EXPECT_TRUE(engine::FrameLoop::IsSuspended()) << "the interstitial covers the game";
    RunSeconds(5.0);
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
    // The click type tells an interstitial shown in place of a video from one that was asked for
    // directly, which reports "Intertitial" instead.
    EXPECT_EQ(FindEvent("fullads_show")->params, Params({{"ClickType", "NoRewardCallIntertitial"}}));
    EXPECT_EQ(FindEvent("fullads_finish")->params, Params({{"ClickType", "NoRewardCallIntertitial"}}));
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(failed, 0);

    // The rewarded time-out wakes 3 s of game time later, finds the request over, only reports.
    RunSeconds(3.0);
    // This event comes from the rewarded time-out, despite its fullads prefix. It is sent even
    // though the request is over, so a count of one here does not mean that the interstitial
    // failed.
    EXPECT_EQ(CountEvent("fullads_request_fail"), 1);
    EXPECT_EQ(FindEvent("fullads_request_fail")->params, Params({{"Error", "Time out"}}));
    EXPECT_EQ(CountEvent("fullads_enter"), 1) << "no second fallback";
    // The line is matched with the list's own description in it. "AdEvent(1 listener)" shows that
    // the callback is still stored after the interstitial has paid, so the time-out must not take
    // a filled list for a waiting request.
    EXPECT_TRUE(log.Contains("Ads - Loading rewarded video time out False isOpen False callback AdEvent(1 listener)"));

    // The click on the video counts although no video came, while its show counter stays at zero.
    // The interstitial counts its own click, show and finish once each.
    EXPECT_EQ(Count(AdCounter::RewardVideoClick), 1);
    EXPECT_EQ(Count(AdCounter::InterstitialClick), 1);
    EXPECT_EQ(Count(AdCounter::InterstitialShow), 1);
    EXPECT_EQ(Count(AdCounter::InterstitialFinish), 1);
    EXPECT_EQ(Count(AdCounter::RewardVideoShow), 0);
}

// One order of the network's two last notifications. finishEvents is the expected number both of
// videoads_finish events and of RewardVideoFinish counts: 1 when the reward comes before the
// close, 0 when it comes after.
struct RewardOrder {
    bool rewardBeforeClose;
    int finishEvents;
};

class RewardedVideoOpensInTime : public AdsTest, public ::testing::WithParamInterface<RewardOrder> {};

// The video opens after 1 s, well inside the 3 s time-out, so no fallback may start. The success
// callback hangs on the close and not on the reward, which is why it runs once in both orders.
TEST_P(RewardedVideoOpensInTime, CallsSuccessOnceWhicheverNotificationComesFirst) {
    network.rewardedVideo.openLatency = 1.0;
    network.rewardedVideo.rewardBeforeClose = GetParam().rewardBeforeClose;
    AdHelper& ads = StartMediator();
    ASSERT_TRUE(ads.RewardVideoAvailable());
    int watched = 0;
    int failed = 0;
    ads.ShowRewardVideo(
        RewardType::MultiplyRewards, [&] { ++watched; }, [&] { ++failed; });
    EXPECT_TRUE(ads.LoadingRewardVideo());

    // At 1.5 s the video, which opens at 1.0 s, is on screen and the game stands still.
    RunSeconds(1.5);
    EXPECT_TRUE(engine::FrameLoop::IsSuspended());
    EXPECT_EQ(CountEvent("videoads_show"), 2) << "opened and started each report the show";
    EXPECT_EQ(FindEvent("videoads_show")->params, Params({{"reward", "MultiplyRewards"}, {"ClickType", "RewardAds"}}));
    RunSeconds(10.0);

    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(ads.LoadingRewardVideo());
    EXPECT_EQ(CountEvent("videoads_end"), 1);
    EXPECT_EQ(CountEvent("videoads_finish"), GetParam().finishEvents);
    EXPECT_EQ(CountEvent("fullads_request_fail"), 0) << "the time-out was stopped when the video opened";
    EXPECT_EQ(CountEvent("fullads_enter"), 0);
    EXPECT_EQ(Count(AdCounter::RewardVideoClick), 1);
    // The counter follows the events: it rises for the opened and for the started notification, so
    // one video counts as two shows.
    EXPECT_EQ(Count(AdCounter::RewardVideoShow), 2);
    EXPECT_EQ(Count(AdCounter::RewardVideoFinish), GetParam().finishEvents);
    // Only the order with the reward first sends a finish event, so only there are parameters to
    // compare.
    if (GetParam().finishEvents == 1) {
        EXPECT_EQ(FindEvent("videoads_finish")->params,
                  Params({{"reward", "MultiplyRewards"}, {"ClickType", "RewardAds"}}));
    }
}

// Closed before rewarded: the late reward is ignored (no finish event).
INSTANTIATE_TEST_SUITE_P(Orders, RewardedVideoOpensInTime,
                         ::testing::Values(RewardOrder{true, 1}, RewardOrder{false, 0}));

// While one request is opening, a second one adds a videoads_enter event and nothing else: no
// click, no new callbacks and no time-out of its own. The first request keeps its callbacks until
// its late video closes.
TEST_F(AdsTest, SecondRequestWhileOpeningOnlyReportsEnterAndKeepsTheFirstCallbacks) {
    network.rewardedVideo.openLatency = 5.0;  // not open within the 3 s time-out
    AdHelper& ads = StartMediator();
    int firstWatched = 0;
    int firstFailed = 0;
    // Both callbacks of the second request raise this one counter, so zero at the end rules out a
    // success as well as a failure.
    int secondCalls = 0;
    ads.ShowRewardVideo(
        RewardType::Continue, [&] { ++firstWatched; }, [&] { ++firstFailed; });
    RunSeconds(1.0);
    ads.ShowRewardVideo(
        RewardType::Ruby, [&] { ++secondCalls; }, [&] { ++secondCalls; });
    EXPECT_EQ(CountEvent("videoads_enter"), 2);
    EXPECT_EQ(CountEvent("videoads_click"), 1);

    // With the 1.0 s already run this makes 3.1 s since the first request, just past its 3 s
    // time-out, while the video is not due before 5.0 s.
    RunSeconds(2.1);  // the first request's time-out acts: an interstitial in the video's place
    EXPECT_EQ(CountEvent("fullads_request_fail"), 1);
    EXPECT_EQ(CountEvent("videoads_fail_load"), 1);
    EXPECT_EQ(CountEvent("fullads_enter"), 1);
    EXPECT_FALSE(ads.LoadingRewardVideo());

    // Long enough for the video to open at 5 s and to close. A time-out started by the second
    // request would have been due at 4 s and would show up here as a second fullads_request_fail.
    RunSeconds(30.0);
    EXPECT_EQ(CountEvent("fullads_request_fail"), 1) << "only one time-out acts";
    EXPECT_EQ(firstWatched, 1) << "the first request's late video pays when it closes";
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(CountEvent("fullads_show"), 0) << "the interstitial in its place was withdrawn";
}

// A rewarded video that opens before or after the 3 s time-out, and a player who declines (No
// thanks: the request is withdrawn) before it opens or while it plays.
struct LateVideoCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    double openLatency;
    double declineAt;  // seconds after the request; 0: never declines
    int watched;       // payments
    bool videoOnScreen;
};

// Each case runs one request through opening, time-out and decline, then makes a second request to
// show that nothing of the first is left behind.
class LateVideo : public AdsTest, public ::testing::WithParamInterface<LateVideoCase> {};

TEST_P(LateVideo, PaysOnceOnItsCloseUnlessDeclinedAndNoInterstitialFollows) {
    const LateVideoCase& c = GetParam();
    network.rewardedVideo.openLatency = c.openLatency;
    AdHelper& ads = StartMediator();
    standin::AdNetworkSdk& sdk = Provider(ads)->sdk();
    int watched = 0;
    int failed = 0;
    ads.ShowRewardVideo(
        RewardType::Continue, [&] { ++watched; }, [&] { ++failed; });
    bool seen = false;
    // Runs 40 s in quarter-second steps, so that a video which opens and closes again within the
    // run is still noticed.
    for (double t = 0; t < 40; t += 0.25) {
        // True in exactly one step, the one that reaches declineAt. For 4.0 that is t = 3.75, as
        // 3.75 < 4.0 and 3.75 + 0.25 >= 4.0, so the cancel comes just before that step is run.
        // Quarters are exact in a double, so rounding cannot skip or repeat it.
        if (c.declineAt > 0 && t < c.declineAt && t + 0.25 >= c.declineAt) ads.CancelRewardVideo();
        RunSeconds(0.25);
        // Stays true once set. Looking only after the loop would miss the video, which has closed
        // by then.
        seen = seen || sdk.IsShowingAd();
    }
    EXPECT_EQ(watched, c.watched);
    EXPECT_EQ(seen, c.videoOnScreen) << "a withdrawn video does not open";
    EXPECT_EQ(CountEvent("fullads_show"), 0) << "no interstitial after or over the video";
    // With a latency of 5.0 the time-out at 3 s asks for an interstitial, which the network
    // refuses because the video is still waiting to open, so failed becomes 1. With 1.0 the
    // time-out never acts and failed stays 0.
    EXPECT_EQ(failed, c.openLatency > 3 ? 1 : 0) << "only the refused stand-in interstitial reports a failure";
    EXPECT_FALSE(ads.LoadingRewardVideo());
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
    // The earlier payments differ from case to case, so the second request is measured against the
    // count before it.
    const int watchedBefore = watched;
    ads.ShowRewardVideo(
        RewardType::Continue, [&] { ++watched; }, [] {});
    // Leaves 8 s beyond the opening for the video to play and close. With a latency of 5.0 the
    // second video is late again and must still pay.
    RunSeconds(c.openLatency + 8);
    EXPECT_EQ(watched, watchedBefore + 1) << "the next request is served as usual";
}

// The latencies lie on either side of the 3 s time-out. A decline at 4.0 falls between the
// time-out and the opening at 5.0, one at 6.0 falls after that opening, and one at 2.0 falls after
// the opening at 1.0. A video that is already on screen stays visible when declined but does not
// pay.
INSTANTIATE_TEST_SUITE_P(Table, LateVideo,
                         ::testing::Values(LateVideoCase{"OpensInTime", 1.0, 0, 1, true},
                                           LateVideoCase{"OpensAfterTheTimeOut", 5.0, 0, 1, true},
                                           LateVideoCase{"DeclinedBeforeItOpens", 5.0, 4.0, 0, false},
                                           LateVideoCase{"DeclinedWhileItPlays", 5.0, 6.0, 0, true},
                                           LateVideoCase{"OpensInTimeDeclinedWhileItPlays", 1.0, 2.0, 0, true}),
                         [](const ::testing::TestParamInfo<LateVideoCase>& param) {
                             // Replaces the default numbering, so that a failing case is listed
                             // under its own name.
                             return std::string(param.param.name);
                         });

// Both kinds of ad share one mediator, so an interstitial failure must not end the wait of a
// rewarded request. If it stopped that time-out, a video that never opens would leave the request
// loading for good and later requests would be turned away.
TEST_F(AdsTest, InterstitialFailureLeavesAWaitingRewardedRequestItsTimeOut) {
    network.rewardedVideo.openLatency = 1000.0;  // the video never opens
    AdHelper& ads = StartMediator();
    ads.ShowRewardVideo(
        RewardType::Continue, [] {}, [] {});
    RunSeconds(1.0);
    // Raised straight on the provider, as no interstitial has been asked for at this point.
    ads.GetAdsProvider("IronSource")->OnInterstitialRequestFailed.Raise();
    // Reaches 3.1 s after the request, so the time-out must have acted in spite of the failure
    // raised at 1.0 s.
    RunSeconds(2.1);
    EXPECT_EQ(CountEvent("fullads_request_fail"), 1);
    EXPECT_EQ(CountEvent("videoads_fail_load"), 1);
    EXPECT_FALSE(ads.LoadingRewardVideo());

    ads.ShowRewardVideo(
        RewardType::Continue, [] {}, [] {});
    EXPECT_EQ(CountEvent("videoads_click"), 2) << "a new request is served again";
}

// A network with one ad on its way counts as busy before anything is visible. The interstitial is
// refused during the wait, and the video still opens on time.
TEST_F(AdsTest, NetworkRefusesASecondAdWhileOneIsWaitingToOpen) {
    network.rewardedVideo.openLatency = 1.0;
    AdHelper& ads = StartMediator();
    standin::AdNetworkSdk& sdk = Provider(ads)->sdk();
    ads.ShowRewardVideo(
        RewardType::Continue, [] {}, [] {});
    // The refusal is only meaningful while the video is waiting, so the test stops here if it is
    // already on screen.
    ASSERT_FALSE(sdk.IsShowingAd());
    int interstitialFailed = 0;
    ads.ShowInterstitial(
        nullptr, [&] { ++interstitialFailed; }, ClickShowAdsType::IntertitialAds);
    // The refusal arrives within 0.1 s, long before the video opens at 1.0 s.
    RunSeconds(0.1);
    EXPECT_EQ(interstitialFailed, 1);
    EXPECT_TRUE(
        log.Contains("Ads - IronSource interstitial not shown, code :  520, description : Another ad is showing"));
    RunSeconds(1.0);
    EXPECT_TRUE(sdk.IsShowingAd());
    EXPECT_EQ(CountEvent("fullads_show"), 0) << "only the video is on screen";
}

// One request and the trace it must leave. The expected piece is searched for as plain text and
// may span several fields, so it fixes the order in which the network writes them as well as their
// values.
struct NetworkRequestCase {
    const char* name;
    // The mediator and the counter are handed in, because each row gets a new mediator and a
    // counter of its own.
    std::function<void(AdHelper&, int& failed)> request;
    const char* recorded;  // a piece of the network's record
    // How often the failure callback must have run one second after the request.
    int failed;
};

// What the mediator and the provider ask of the network, read back from the network's record.
TEST_F(AdsTest, RequestsReachTheNetworkAsAsked) {
    const std::vector<NetworkRequestCase> table = {
        {"banner at the bottom",
         [](AdHelper& ads, int& failed) {
             // Without a placement the network is still sent the field, with an empty text. The
             // size of 350 by 100 comes from the mediator, as the caller names only the position.
             ads.ShowBannerAds(RewardType::Ruby, AdsBannerPosition::BOTTOM, nullptr, [&failed] { ++failed; });
         },
         R"("call":"LoadBanner","width":350,"height":100,"position":"BOTTOM","placement":"")", 0},
        {"banner placement at the top",
         [](AdHelper& ads, int& failed) {
             ads.ShowBannerAdsPlacement(
                 RewardType::Ruby, AdsBannerPosition::TOP, nullptr, [&failed] { ++failed; }, "menu");
         },
         R"("call":"LoadBanner","width":350,"height":100,"position":"TOP","placement":"menu")", 0},
        {"interstitial the network cannot show",
         [this](AdHelper& ads, int& failed) {
             // Set on the running network after the mediator has started, so the load still
             // succeeds and only the showing fails.
             Provider(ads)->sdk().mutableConfig().interstitial.showFailRate = 1.0;
             ads.ShowInterstitial(
                 nullptr, [&failed] { ++failed; }, ClickShowAdsType::IntertitialAds);
         },
         R"("notification":"InterstitialAdShowFailed")", 1},
    };
    for (const NetworkRequestCase& row : table) {
        // Every row starts from a fresh frame loop and mediator, so an ad asked for by the row
        // before cannot get in the way.
        engine::FrameLoop::Reset();
        AdHelper& ads = StartMediator();
        int failed = 0;
        row.request(ads, failed);
        RunSeconds(1.0);
        AdsIronSource* provider = Provider(ads);
        // The record is read back from disk, so what the network still holds in memory has to be
        // written first.
        provider->sdk().FlushRecord();
        std::string record;
        ASSERT_TRUE(engine::ReadFile(provider->sdk().RecordPath(), record));
        EXPECT_NE(record.find(row.recorded), std::string::npos) << row.name << "\n" << record;
        EXPECT_EQ(failed, row.failed) << row.name;
    }
}

// With nobody to ask, the request is not refused at once: it waits for a provider and gives up
// after 12 s. The checks at 11.9 s and 12.1 s enclose that moment.
TEST_F(AdsTest, InterstitialWithoutProvidersGivesUpAfterTwelveSeconds) {
    network.failInitialization = true;  // the provider stays out of both lists
    AdHelper& ads = StartMediator();
    ASSERT_EQ(ads.InterstitialProviderCount(), 0);
    int watched = 0;
    int failed = 0;
    ads.ShowInterstitial([&] { ++watched; }, [&] { ++failed; }, ClickShowAdsType::IntertitialAds);
    EXPECT_TRUE(log.Contains("Ads - There is no interstitial provider"));
    // Only the enter event is sent. The click event and its counter need a provider that takes the
    // request.
    EXPECT_THAT(EventNames(), ElementsAre("fullads_enter"));

    RunSeconds(11.9);
    EXPECT_EQ(failed, 0);
    RunSeconds(0.2);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(CountEvent("fullads_fail_load"), 1);
    // Another 20 s show that giving up ends the waiting, so the failure callback is not called a
    // second time.
    RunSeconds(20.0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(watched, 0);
    EXPECT_EQ(CountEvent("fullads_fail_load"), 1);
    EXPECT_EQ(Count(AdCounter::InterstitialClick), 0);
}

// The plain course of an interstitial, with each of its events once and in order. The success
// callback belongs to the close of the ad.
TEST_F(AdsTest, InterstitialRequestShowsAndCallsSuccessOnClose) {
    AdHelper& ads = StartMediator();
    int watched = 0;
    ads.ShowInterstitial([&] { ++watched; }, nullptr, ClickShowAdsType::IntertitialAds);
    RunSeconds(5.0);
    EXPECT_THAT(EventNames(), ElementsAre("fullads_enter", "fullads_click", "fullads_request", "fullads_user_all_show",
                                          "fullads_show", "fullads_finish", "fullads_request_finish"));
    EXPECT_EQ(FindEvent("fullads_show")->params, Params({{"ClickType", "Intertitial"}}));
    EXPECT_EQ(watched, 1);
    // Brings the run to 20 s, past the 12 s after which a request without a show gives up.
    RunSeconds(15.0);
    EXPECT_EQ(CountEvent("fullads_fail_load"), 0) << "the time-out chain ended at the show";
}

// The failure callback stays stored after a failed load, so it is called once for each of the
// provider's three attempts and not once for the request. A caller must be able to bear repeated
// calls.
TEST_F(AdsTest, FailedInterstitialLoadsCallTheFailureCallbackForEachReport) {
    network.interstitial.fillRate = 0.0;
    AdHelper& ads = StartMediator();
    int failed = 0;
    ads.ShowInterstitial(
        nullptr, [&] { ++failed; }, ClickShowAdsType::IntertitialAds);
    RunSeconds(2.0);  // three load attempts, each reported
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(CountEvent("fullads_fail_load"), 3);
    EXPECT_TRUE(log.Contains("Ads - Opening interstitial completely failed"));
}

// A second Initialize is ignored, even with another key: the first key stays in use and neither
// provider list gains a second entry.
TEST_F(AdsTest, InitializeTwiceCreatesTheProviderOnce) {
    AdHelper& ads = StartMediator();
    ads.Initialize("other-key", nullptr);
    RunSeconds(3.0);
    EXPECT_EQ(log.Count("Ads - Initializing IronSource:app-key"), 1);
    EXPECT_FALSE(log.Contains("Ads - Initializing IronSource:other-key"));
    EXPECT_EQ(ads.InterstitialProviderCount(), 1);
    EXPECT_EQ(ads.RewardVideoProviderCount(), 1);
}

TEST_F(AdsTest, UnknownProviderNameIsLoggedAsUnused) {
    AdHelper& ads = StartMediator({"IronSource", "OtherNetwork"});
    EXPECT_TRUE(log.Contains("Ads - Ads provider OtherNetwork won't be used"));
    EXPECT_EQ(ads.GetAdsProvider("OtherNetwork"), nullptr);
    EXPECT_TRUE(ads.IsAdsProviderInitialized("IronSource"));
}

// The first banner loads and is counted as a show. The second fails because the fill rate is
// changed on the running network in between, and only that one reaches the failure callback.
TEST_F(AdsTest, BannerLoadReportsShowAndFailureReachesCallback) {
    AdHelper& ads = StartMediator();
    int watched = 0;
    int failed = 0;
    ads.ShowBannerAds(
        RewardType::Ruby, AdsBannerPosition::BOTTOM, [&] { ++watched; }, [&] { ++failed; });
    RunSeconds(0.5);
    EXPECT_EQ(CountEvent("bannerads_show"), 1);
    EXPECT_EQ(Count(AdCounter::BannerAdsShow), 1);

    Provider(ads)->sdk().mutableConfig().banner.fillRate = 0.0;
    ads.ShowBannerAds(
        RewardType::Ruby, AdsBannerPosition::TOP, [&] { ++watched; }, [&] { ++failed; });
    RunSeconds(0.5);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(watched, 0) << "no provider raises the banner-watched slot";
}

// Asking before there is a mediator gives null and a log line. With two of them in the scene the
// first one created stays the instance.
TEST_F(AdsTest, InstanceIsTheFirstMediatorAndLogsWhenMissing) {
    EXPECT_EQ(AdHelper::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("Adhelper instance is null, is this an error?"));
    AdHelper& first = engine::GameObject::Create("A").AddComponent<AdHelper>();
    engine::GameObject::Create("B").AddComponent<AdHelper>();
    // One frame runs with both mediators present, so the second has had its chance to take the
    // place of the first.
    engine::FrameLoop::Tick();
    EXPECT_EQ(AdHelper::Instance(), &first);
    EXPECT_EQ(engine::FindFirstObjectByType<AdHelper>(), &first);
}

// The numbers 5 and 3 have no name in their enumerations. Their texts are empty, but the keys are
// still sent, so the event keeps its shape.
TEST_F(AdsTest, EventTextsForValuesOutsideTheEnumerationsAreEmpty) {
    AdHelper& ads = engine::GameObject::Create("Ads").AddComponent<AdHelper>();
    ads.EventVideoAds_Show(static_cast<RewardType>(5), static_cast<ClickShowAdsType>(3));
    ads.EventVideoAds_Finish(RewardType::Energy, ClickShowAdsType::RewardVideoAds);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].params, Params({{"reward", ""}, {"ClickType", ""}}));
    EXPECT_EQ(events[1].params, Params({{"reward", "Energy"}, {"ClickType", "RewardAds"}}));
    ads.EventFullAds_Enter();
    EXPECT_FALSE(events.back().params.has_value()) << "events without parameters pass no map";
}

// Suspending the frame loop is enough to reach the network through the mediator and its provider;
// the test calls neither of them directly.
TEST_F(AdsTest, PauseIsForwardedToTheNetwork) {
    AdHelper& ads = StartMediator();
    engine::FrameLoop::SetSuspended(true);
    engine::FrameLoop::SetSuspended(false);
    AdsIronSource* provider = Provider(ads);
    provider->sdk().FlushRecord();
    std::string record;
    ASSERT_TRUE(engine::ReadFile(provider->sdk().RecordPath(), record));
    EXPECT_NE(record.find(R"("call":"OnApplicationPause","paused":true)"), std::string::npos) << record;
}

}  // namespace
}  // namespace starhop::testing

namespace starhop::testing {
namespace {

// Start-up code knows the mediator only as a stored function. This checks that registering fills
// that hook and that calling it passes the key on to the provider.
TEST_F(AdsTest, StartUpInitialisesTheMediatorThroughItsHook) {
    RegisterAdStartupHooks();
    ASSERT_TRUE(StartupHooks::adMediator());
    // The hook is given a key but no mediator, so one has to exist before the call for the key to
    // arrive anywhere.
    AdHelper& ads = engine::GameObject::Create("Ads").AddComponent<AdHelper>();
    StartupHooks::adMediator()("startup-key", nullptr);
    // The hooks are shared by the whole program and would otherwise stay set for the tests that
    // follow.
    StartupHooks::Clear();
    EXPECT_EQ(Provider(ads)->appKey(), "startup-key");
}

}  // namespace
}  // namespace starhop::testing

namespace starhop::testing {
namespace {

// A failure does not disarm the success callback: a close that follows it still pays, only without
// a finish event.
TEST_F(AdsTest, CloseAfterTheFailureHandlerPassedTheListStillCallsSuccessWithoutFinishEvent) {
    network.interstitial.loadLatency = 100.0;  // the network stays quiet; the test raises the slots
    AdHelper& ads = StartMediator();
    int watched = 0;
    int failed = 0;
    ads.ShowInterstitial([&] { ++watched; }, [&] { ++failed; }, ClickShowAdsType::IntertitialAds);
    AdsProvider* provider = ads.GetAdsProvider("IronSource");
    provider->OnInterstitialRequestFailed.Raise();
    EXPECT_EQ(failed, 1);
    provider->OnInterstitialClosed.Raise();
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(CountEvent("fullads_finish"), 0);
    // Nothing is cleared by the first close, so a second one without a new request calls the
    // success callback again.
    provider->OnInterstitialClosed.Raise();
    EXPECT_EQ(watched, 2) << "interstitial callbacks are not one-shot";
}

// The whole video takes place inside the raise of the click slot, so the handlers run nested in
// one another. The success callback must still run once and the request must be over when the
// outer raise returns.
TEST_F(AdsTest, NotificationsRaisedFromInsideAnotherNotificationAreHandledOnce) {
    AdHelper& ads = StartMediator();
    AdsProvider* provider = ads.GetAdsProvider("IronSource");
    int watched = 0;
    // A provider that answers inside one notification with the rest of the video at once.
    provider->OnRewardedVideoAdClicked += [provider] {
        // The reward comes before the close, which is the order that yields a finish event.
        provider->OnRewardVideoOpened.Raise();
        provider->OnRewardedVideoAdRewarded.Raise();
        provider->OnRewardVideoClosed.Raise();
    };
    ads.ShowRewardVideo(
        RewardType::Ruby, [&] { ++watched; }, nullptr);
    provider->OnRewardedVideoAdClicked.Raise();
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(CountEvent("videoads_finish"), 1);
    EXPECT_FALSE(ads.LoadingRewardVideo());
}

}  // namespace
}  // namespace starhop::testing

namespace starhop::testing {
namespace {

// Ties one provider slot to the single log line and the events that raising it must cause.
struct SlotReport {
    // A pointer to a member, so the table names the slots without needing a provider object.
    AdEvent AdsProvider::*slot;
    const char* logLine;  // null: the mediator logs nothing
    std::vector<std::string> events;
};

// The handlers that only log and report, each driven by raising its slot on the provider.
TEST_F(AdsTest, EachSlotLogsAndReportsWhatItsHandlerStands) {
    // Without this the network's own interstitial notifications could add lines and events to a
    // row.
    network.interstitial.loadLatency = 100.0;  // the network stays quiet; the test raises the slots
    const std::vector<SlotReport> table = {
        {&AdsProvider::OnInterstitialRequest, "Ads - OnInterstitialRequest", {"fullads_request_fail"}},
        {&AdsProvider::OnInterstitialRequestSuccess, "Ads - OnInterstitialRequestSuccess", {"fullads_request_finish"}},
        {&AdsProvider::OnInterstitialShowFailed, "Ads - OnInterstitialShowFailed", {"fullads_fail_load"}},
        {&AdsProvider::OnInterstitialRewareded, "Ads - OnInterstitialRewareded", {}},
        {&AdsProvider::OnInterstitialClicked, "Ads - OnInterstitialClicked", {}},
        {&AdsProvider::OnRewardedVideoAvailabilityChanged, "Ads - OnRewardedVideoAvailabilityChanged", {}},
        {&AdsProvider::OnRewardedVideoAdEnded, "Ads - OnRewardedVideoAdEnded", {"videoads_end"}},
        {&AdsProvider::OnRewardedVideoAdClicked, "Ads - OnRewardVideoClicked", {"videoads_click"}},
        {&AdsProvider::OnBannerAdClicked, "Ads - OnBannerAdClicked", {"bannerads_click"}},
        {&AdsProvider::OnBannerOpen, nullptr, {}},
        {&AdsProvider::OnBannerAdLeftApplication, nullptr, {}},
        {&AdsProvider::OnBannerAdScreenDismissed, nullptr, {}},
        {&AdsProvider::OnBannerAdScreenPresented, nullptr, {}},
    };
    AdHelper& ads = StartMediator();
    AdsProvider* provider = ads.GetAdsProvider("IronSource");
    for (const SlotReport& row : table) {
        // Emptied for each row, which also removes what starting the mediator left behind. The
        // checks below compare whole lists, so any extra line or event fails the row.
        log.Clear();
        events.clear();
        (provider->*row.slot).Raise();
        const std::vector<std::string> lines = log.Texts();
        if (row.logLine != nullptr) {
            EXPECT_THAT(lines, ElementsAre(row.logLine));
        } else {
            // The message is built only when the check fails, so front() is never called on an
            // empty list.
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        EXPECT_EQ(EventNames(), row.events) << (row.logLine != nullptr ? row.logLine : "silent slot");
    }
}

}  // namespace
}  // namespace starhop::testing
