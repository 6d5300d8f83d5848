// Pacing of full-screen ads, with a mediator that has no provider: an offered interstitial shows
// up as one "fullads_enter" event.
#include "ads/ads_setting_manager.h"

#include <gtest/gtest.h>

#include "tests/ads/ads_fixture.h"

namespace starhop::testing {
namespace {

class PacingTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Has to be set before StartMediator, so that the mediator starts against a network that
        // refuses to initialise.
        network.failInitialization = true;
        StartMediator();
        pacing = &engine::GameObject::Create("Pacing").AddComponent<AdsSettingManager>();
    }

    // True when the call offered an interstitial to the mediator.
    bool Offer(int nodes) {
        // Only the difference counts, so events left by earlier offers do not matter. No frame
        // runs between the two counts, so the event has to be logged inside the call itself.
        const int before = CountEvent("fullads_enter");
        pacing->ShowFullScreenVideoAds(
            nodes, [this] { ++watched; }, [this] { ++failed; }, ClickShowAdsType::IntertitialAds);
        return CountEvent("fullads_enter") > before;
    }

    void OpenFirstAdGate() {
        pacing->TimerShowFSBeforFirst();
        RunSeconds(30.0);
    }

    AdsSettingManager* pacing = nullptr;
    int watched = 0;
    int failed = 0;
};

// The first-ad timer is not started here, so even a run of 10 nodes is refused. The offers of 3
// nodes still move the count through 2, 3 and back to 1.
TEST_F(PacingTest, NothingBeforeTheFirstAdDelayButTheEarlyDeathCountMoves) {
    EXPECT_FALSE(Offer(3));
    EXPECT_EQ(pacing->CountDieEarly(), 2);
    EXPECT_FALSE(Offer(3));
    EXPECT_EQ(pacing->CountDieEarly(), 3);
    EXPECT_FALSE(Offer(3));
    EXPECT_EQ(pacing->CountDieEarly(), 1) << "the third early death qualified and reset the count";
    EXPECT_FALSE(Offer(10));
    EXPECT_EQ(watched + failed, 0);
}

TEST_F(PacingTest, FirstAdGateOpensThirtySecondsAfterTheTimerStarts) {
    pacing->TimerShowFSBeforFirst();
    RunSeconds(29.9);
    EXPECT_FALSE(pacing->IsShowBeforeFirstFS());
    RunSeconds(0.2);
    EXPECT_TRUE(pacing->IsShowBeforeFirstFS());
    pacing->TimerShowFSBeforFirst();  // the song list opening again does not close it
    EXPECT_TRUE(pacing->IsShowBeforeFirstFS());
}

TEST_F(PacingTest, EarlyDeathsQualifyEveryThirdTimeAndALongRunAtOnce) {
    OpenFirstAdGate();
    EXPECT_FALSE(Offer(3));
    EXPECT_FALSE(Offer(3));
    EXPECT_TRUE(Offer(3));
    EXPECT_EQ(pacing->CountDieEarly(), 1);
    // Gets past the spacing after the ad just offered, so that the next offer depends on the run
    // length alone.
    RunSeconds(30.0);
    EXPECT_TRUE(Offer(6));
    EXPECT_EQ(pacing->CountDieEarly(), 1);
}

// The refused offer at 20 s must not restart the spacing: the last one comes 30.1 s after the
// shown ad but only 10.1 s after the refusal.
TEST_F(PacingTest, FullScreenAdsAreThirtySecondsApart) {
    OpenFirstAdGate();
    EXPECT_TRUE(Offer(6));
    RunSeconds(20.0);
    EXPECT_FALSE(Offer(6));
    RunSeconds(10.1);
    EXPECT_TRUE(Offer(6));
}

TEST_F(PacingTest, RewardedRequestClosesTheGateForFifteenSecondsFromTheLatest) {
    OpenFirstAdGate();
    pacing->ShowRewardVideoAds(RewardType::MultiplyRewards, nullptr, nullptr);
    EXPECT_EQ(CountEvent("videoads_enter"), 1) << "the request reaches the mediator";
    RunSeconds(10.0);
    pacing->ShowRewardVideoAds(RewardType::MultiplyRewards, nullptr, nullptr);
    // Now 24.9 s after the first request but 14.9 s after the second. The gate would already be
    // open if the second request had not restarted the wait.
    RunSeconds(14.9);
    EXPECT_FALSE(pacing->IsShowDelayBetweenRVAndFS());
    EXPECT_FALSE(Offer(6));
    RunSeconds(0.2);
    EXPECT_TRUE(pacing->IsShowDelayBetweenRVAndFS());
    EXPECT_TRUE(Offer(6));
}

TEST_F(PacingTest, TimersCountRealTimeWhileTheGameIsSuspended) {
    pacing->TimerShowFSBeforFirst();
    engine::FrameLoop::SetSuspended(true);
    RunSeconds(31.0);
    engine::FrameLoop::SetSuspended(false);
    // A few frames after resuming let the timer notice that its time is up; a timer that stood
    // still while suspended would need 30 s more.
    RunSeconds(0.05);
    EXPECT_TRUE(pacing->IsShowBeforeFirstFS());
}

TEST_F(PacingTest, ASecondPacingComponentRemovesItsObject) {
    engine::GameObject& second = engine::GameObject::Create("Pacing2");
    second.AddComponent<AdsSettingManager>();
    // The duplicate's object is gone only after a frame has run, so the lookup by name comes after
    // this tick.
    engine::FrameLoop::Tick();
    EXPECT_EQ(AdsSettingManager::Instance(), pacing);
    EXPECT_EQ(engine::GameObject::Find("Pacing2"), nullptr);
}

}  // namespace
}  // namespace starhop::testing
