// Without hooks, ad events and counters reach the game's own services.
#include "ads/ad_services.h"

#include <gtest/gtest.h>

#include "ads/ad_helper.h"
#include "engine/player_prefs.h"
#include "services/analytic_service.h"
#include "services/privacy_consent.h"
#include "services/user_properties_tracker.h"
#include "tests/ads/ads_fixture.h"

namespace starhop::testing {
namespace {

// Takes away the hooks that the base fixture works with, so events and counters go the way they
// take in the game. Settings are kept in the test's own folder.
class AdServicesDefaultTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Has to follow the base set-up, which would otherwise put its hooks back in place.
        AdServices::Uninstall();
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_.path() / "settings.db"));
        PrivacyConsent::Record(true, true);  // a player who accepted
    }
    void TearDown() override {
        // The settings are let go before the base class tears down, in the reverse order of the
        // set-up.
        engine::PlayerPrefs::Reset();
        AdsTest::TearDown();
    }
};

TEST_F(AdServicesDefaultTest, EventsGoToTheDispatcherAndCountersToTheTracker) {
    // Counting needs a tracker in the scene; the test below shows that without one the count is
    // lost.
    engine::GameObject::Create("Tracker").AddComponent<UserPropertiesTracker>();
    AnalyticService& analytics = AnalyticService::Instance();
    AdHelper& ads = engine::GameObject::Create("Ads").AddComponent<AdHelper>();

    ads.EventVideoAds_Show(RewardType::MultiplyRewards, ClickShowAdsType::RewardVideoAds);
    ads.EventFullAds_Enter();

    // The remote-config back-end is not ready in a test, so it keeps what it was sent.
    const auto& kept = analytics.FailedEvents(ANALYTIC_MODULE::FIREBASE);
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_EQ(kept[0].eventName, "videoads_show");
    ASSERT_TRUE(kept[0].eventData.has_value());
    EXPECT_EQ(ValueText(*kept[0].eventData->Find("reward")), "MultiplyRewards");
    EXPECT_EQ(ValueText(*kept[0].eventData->Find("ClickType")), "RewardAds");
    EXPECT_EQ(kept[1].eventName, "fullads_enter");
    EXPECT_FALSE(kept[1].eventData.has_value()) << "no map at all for an event without parameters";
    // The counter is stored under the same name as the event.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("videoads_show"), 1);
}

TEST_F(AdServicesDefaultTest, WithoutTrackerNothingIsCountedAndBuildSettingsKeepDefaults) {
    // A count with no tracker is dropped without an error and leaves the stored value at zero.
    AdServices::AddCount(AdCounter::BannerAdsClick);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("bannerads_click"), 0);
    EXPECT_TRUE(AdServices::BuildSettings().is_banner_active);
    EXPECT_TRUE(AdServices::BuildSettings().ironsrc_android_key.empty());
}

}  // namespace
}  // namespace starhop::testing
