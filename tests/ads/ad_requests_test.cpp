// The game's entry points: a continue paid by a rewarded video through the pacing, and the
// full-screen offer after a run.
#include "ads/ad_requests.h"

#include <gtest/gtest.h>

#include "ads/ads_setting_manager.h"
#include "engine/scene_manager.h"
#include "tests/ads/ads_fixture.h"

namespace starhop::testing {
namespace {

TEST_F(AdsTest, ContinueVideoGoesThroughPacingAndTheObjectsSurviveSceneLoads) {
    engine::SceneManager::Register("One", 0, [] {});
    engine::SceneManager::Register("Two", 1, [] {});
    ASSERT_TRUE(engine::FrameLoop::Boot());
    AdsIronSource::SetStandInConfigOverride(network);
    AdHelper& ads = EnsureAdObjects();
    EXPECT_EQ(&EnsureAdObjects(), &ads) << "one holder";
    ads.Initialize("app-key", nullptr);
    RunSeconds(3.0);
    engine::SceneManager::LoadScene("Two");
    // One frame runs before the check, so a teardown that comes with the scene change would
    // already show as a different or null instance.
    engine::FrameLoop::Tick();
    ASSERT_EQ(AdHelper::Instance(), &ads);

    int watched = 0;
    int failed = 0;
    RewardedVideoThroughPacing()([&] { ++watched; }, [&] { ++failed; });
    EXPECT_FALSE(AdsSettingManager::Instance()->IsShowDelayBetweenRVAndFS()) << "the pacing saw the request";
    RunSeconds(8.0);
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(FindEvent("videoads_click")->params, (AdEventParams{{"reward", "MultiplyRewards"}}));
}

// No ad objects are created here and no frame runs after the call, so the failure callback has to
// come from inside it.
TEST_F(AdsTest, WithoutPacingTheContinueVideoFailsAtOnce) {
    int failed = 0;
    RewardedVideoThroughPacing()(nullptr, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
}

TEST_F(AdsTest, FullScreenAfterRunWaitsForTheSongListTimer) {
    network.failInitialization = true;
    EnsureAdObjects().Initialize("app-key", nullptr);
    RunSeconds(1.0);
    // The same offer is made twice with the same argument. Only the song list opening and the 30 s
    // after it lie between them, so these are what let the second one through.
    OfferFullScreenAfterRun(10);
    EXPECT_EQ(CountEvent("fullads_enter"), 0);
    OnSongListOpened();
    RunSeconds(30.0);
    OfferFullScreenAfterRun(10);
    EXPECT_EQ(CountEvent("fullads_enter"), 1);
}

}  // namespace
}  // namespace starhop::testing
