// The ad callback lists as ad requests use them (built from one callback, replaced whole,
// described for log lines), and the records that travel with ad requests. The re-entrancy rules
// they share with every listener list are checked in tests/engine/listener_list_test.cpp.
#include "ads/ad_event.h"

#include <gtest/gtest.h>

#include "ads/ads_types.h"

namespace starhop {
namespace {

TEST(AdEvent, EmptyRaiseDoesNothingAndListenersRunInOrder) {
    AdEvent event;
    event.Raise();
    std::string order;
    event += [&] { order += "a"; };
    event += [&] { order += "b"; };
    event += nullptr;  // an empty function adds nothing
    EXPECT_EQ(event.Count(), 2U);
    EXPECT_EQ(event.Describe(), "AdEvent(2 listeners)");
    event.Raise();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(AdEvent(nullptr).Describe(), "");
    EXPECT_EQ(AdEvent([] {}).Describe(), "AdEvent(1 listener)");
}

TEST(AdEvent, ClearOrReplaceDuringARaiseStopsItWithoutDoubleCalls) {
    AdEvent event;
    int later = 0;
    int replacement = 0;
    event += [&] { event.Replace(AdEvent([&] { ++replacement; })); };
    event += [&] { ++later; };
    event.Raise();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(replacement, 0);
    event.Raise();
    EXPECT_EQ(replacement, 1);
}

TEST(AdEvent, RaiseOnceKeepsListenersStoredFromInsideTheCall) {
    AdEvent event;
    int first = 0;
    int second = 0;
    event += [&] {
        ++first;
        event.Replace(AdEvent([&] { ++second; }));
    };
    event.RaiseOnce();
    EXPECT_EQ(first, 1);
    ASSERT_TRUE(event.HasListeners()) << "the new request's callback survives";
    event.RaiseOnce();
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(event.HasListeners());
}

TEST(AdsTypes, TextsAndBannerSizes) {
    EXPECT_EQ(RewardTypeText(RewardType::MultiplyRewards), "MultiplyRewards");
    EXPECT_EQ(RewardTypeText(static_cast<RewardType>(5)), "");
    EXPECT_EQ(ClickShowAdsTypeText(ClickShowAdsType::IntertitialAds), "Intertitial");
    EXPECT_EQ(ClickShowAdsTypeText(ClickShowAdsType::RewardVideoAds), "RewardAds");
    EXPECT_EQ(ClickShowAdsTypeText(static_cast<ClickShowAdsType>(3)), "");
    const AdsBannerSize custom(350, 100);
    EXPECT_EQ(custom.Width(), 350);
    EXPECT_EQ(custom.Height(), 100);
    EXPECT_EQ(custom.Description(), "CUSTOM");
    EXPECT_EQ(AdsBannerSize::BANNER.Width(), 0);
    EXPECT_EQ(AdsBannerSize::BANNER.Height(), 0);
    EXPECT_EQ(AdsBannerSize::BANNER.Description(), "BANNER");
    EXPECT_EQ(AdsBannerSize::SMART.Description(), "SMART");
    EXPECT_EQ(static_cast<int>(AdsBannerPosition::TOP), 1);
    EXPECT_EQ(static_cast<int>(AdsBannerPosition::BOTTOM), 2);
}

}  // namespace
}  // namespace starhop
