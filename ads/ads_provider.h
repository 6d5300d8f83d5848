#pragma once
// The contract between the ad mediator and an ad network. A provider never calls the mediator:
// it raises its notification slots, to which the mediator subscribes right after creating it.
// Slots may be raised at any time after Initialize has started, also from inside a show call.
#include <string>

#include "ads/ad_event.h"
#include "ads/ads_types.h"
#include "engine/routine.h"

namespace starhop {

class UserPropertiesTracker;

class AdsProvider {
public:
    AdsProvider() = default;
    virtual ~AdsProvider() = default;
    AdsProvider(const AdsProvider&) = delete;
    AdsProvider& operator=(const AdsProvider&) = delete;

    // Notification slots, in this order.
    AdEvent OnInitialized;
    AdEvent OnInterstitialRequest;
    AdEvent OnInterstitialRequestFailed;
    AdEvent OnInterstitialRequestSuccess;
    AdEvent OnInterstitialShowSuccess;
    AdEvent OnInterstitialShowFailed;
    AdEvent OnInterstitialClosed;
    AdEvent OnInterstitialRewareded;
    AdEvent OnInterstitialClicked;
    AdEvent OnRewardVideoOpened;
    AdEvent OnRewardVideoClosed;
    AdEvent OnRewardedVideoAvailabilityChanged;
    AdEvent OnRewardedVideoAdStarted;
    AdEvent OnRewardedVideoAdEnded;
    AdEvent OnRewardedVideoAdRewarded;
    AdEvent OnRewardedVideoAdShowFailed;
    AdEvent OnRewardedVideoAdClicked;
    AdEvent OnBannerOpen;
    AdEvent OnBannerWatched;
    AdEvent OnBannerAdLoaded;
    AdEvent OnBannerAdClicked;
    AdEvent OnBannerAdLoadFailed;
    AdEvent OnBannerAdLeftApplication;
    AdEvent OnBannerAdScreenDismissed;
    AdEvent OnBannerAdScreenPresented;

    [[nodiscard]] virtual std::string Name() const = 0;
    // The routine must raise OnInitialized exactly once, whether initialisation worked or not.
    // `userPropertiesTracker` may be null.
    virtual engine::Routine Initialize(std::string keyIronsource, UserPropertiesTracker* userPropertiesTracker) = 0;
    virtual void OnApplicationPaused(bool isPaused) = 0;
    virtual void OnEnabled() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowRewardVideo() = 0;
    // Withdraws a rewarded video asked for and not on screen yet; one on screen plays on.
    virtual void CancelRewardVideo() {}
    virtual void ShowbannerAds(const AdsBannerSize& size, AdsBannerPosition position) = 0;
    virtual void ShowBannerAdsPlacement(const AdsBannerSize& size, AdsBannerPosition position,
                                        const std::string& placementName) = 0;
    virtual void HideBannerAds() = 0;
    virtual void DestroyBannerAds() = 0;
    [[nodiscard]] virtual bool IsInterstitialReady() const = 0;
    [[nodiscard]] virtual bool IsRewardVideoReady() const = 0;
    [[nodiscard]] virtual bool IsBannerReady() const = 0;
    [[nodiscard]] virtual bool IsRewardVideoAvailable() const = 0;
};

}  // namespace starhop
