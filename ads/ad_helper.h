#pragma once
// The ad mediator: the one place through which the game asks for ads. It keeps the providers in
// priority order, asks them in turn, re-asks on fixed time-outs, falls back from a failed
// rewarded video to an interstitial that still grants the reward, calls the caller back and
// reports every step as an analytics event.
//
// Sections: lifecycle and queries; requests; notification handlers; analytics events.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_event.h"
#include "ads/ad_services.h"
#include "ads/ads_provider.h"
#include "ads/ads_types.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "services/live_instance.h"

namespace starhop {

class AdHelper : public engine::Component {
public:
    static constexpr int NumberRetryIntertitial = 3;

    // Editor-set.
    std::vector<std::string> adsProviders{"IronSource"};
    bool adsEnabled = false;

    // Callbacks of the current requests; each request replaces their content.
    AdEvent onRewardVideoFailed;
    AdEvent onRewardVideoWatched;
    AdEvent onIntertitialFailed;
    AdEvent onIntertitialWatched;

    // The live instance; logs an error and returns null when there is none.
    [[nodiscard]] static AdHelper* Instance();
    [[nodiscard]] static bool CanShowInterstitial();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void Initialize(const std::string& keyIronsource, UserPropertiesTracker* userPropertiesTracker);
    void ShowInterstitial(AdEvent::Listener successCallback, AdEvent::Listener failCallback,
                          ClickShowAdsType clickShowAdsType);
    void ShowRewardVideo(RewardType type, AdEvent::Listener onWatched, AdEvent::Listener onFailed);
    // The player no longer wants the video (declined the offer it was for): nothing is paid or
    // called back for it any more, and a video not on screen yet is withdrawn from the network.
    void CancelRewardVideo();
    void ShowBannerAds(RewardType type, AdsBannerPosition position, AdEvent::Listener onWatched,
                       AdEvent::Listener onFailed);
    void ShowBannerAdsPlacement(RewardType type, AdsBannerPosition position, AdEvent::Listener onWatched,
                                AdEvent::Listener onFailed, const std::string& placement);
    void HideBannerAds();
    void DestroyBannerAds() {}
    void TestInterstitial();

    [[nodiscard]] bool isAdsEnabled() const { return adsEnabled; }
    void SetAdsEnabled(bool enabled) { adsEnabled = enabled; }
    void SetNoAds(bool isNoAds) { adsEnabled = !isNoAds; }
    [[nodiscard]] int RewardVideoProviderCount() const { return static_cast<int>(rewardVideoProviders.size()); }
    [[nodiscard]] bool LoadingRewardVideo() const { return openingRewardVideo; }
    [[nodiscard]] bool RewardVideoAvailable() const;
    [[nodiscard]] AdsProvider* GetAdsProvider(const std::string& name) const;
    [[nodiscard]] bool IsAdsProviderInitialized(const std::string& adsProviderName) const;
    [[nodiscard]] bool IsBannerReady() const { return true; }
    [[nodiscard]] int InterstitialProviderCount() const { return static_cast<int>(interstitialProviders.size()); }

    // Analytics texts.
    [[nodiscard]] static std::string ConvertTypeReward(RewardType rewardType) {
        return std::string(RewardTypeText(rewardType));
    }
    [[nodiscard]] static std::string ConvertTypeClick(ClickShowAdsType type) {
        return std::string(ClickShowAdsTypeText(type));
    }

    // Analytics events of the ad steps.
    void EventFullAds_Enter();
    void EventFullAds_Click();
    void EventFullAds_Request();
    void EventFullAds_User_All_Show();
    void EventFullAds_Request_Fail(const std::string& error);
    void EventFullAds_Request_Finish();
    void EventFullAds_Show(ClickShowAdsType type);
    void EventFullAds_Finish(ClickShowAdsType type);
    void EventFullAds_Fail_Load();
    void EventVideoAds_Enter();
    void EventVideoAds_Click(RewardType rewardType);
    void EventVideoAds_Show(RewardType rewardType, ClickShowAdsType type);
    void EventVideoAds_End();
    void EventVideoAds_Finish(RewardType rewardType, ClickShowAdsType type);
    void EventVideoAds_Fail_Load();
    void EventBannerAds_Show();
    void EventBannerAds_Click();

private:
    void Subscribe(AdsProvider& provider);
    void RequestInterstitial(AdEvent successCallback, AdEvent failCallback, ClickShowAdsType type);
    [[nodiscard]] std::string RewardProviderName() const;
    void ShowVideoRewardAdsProgress();
    void WithdrawFallbackInterstitial();
    void CheckShowIntertitial();
    engine::Routine TimeOutIntertitial();
    engine::Routine TimeOutVideoReward(std::int32_t countIndex);
    engine::Routine TimeLoadingRewardAds();
    void StopRoutineIfAny(engine::RoutineHandle& handle);

    void OnAdsProviderInitialized();
    void OnInterstitialRequest();
    void OnInterstitialFailed();
    void OnInterstitialRequestSuccess();
    void OnInterstitialShowSuccess();
    void OnInterstitialShowFailed();
    void OnInterstitialClosed();
    void OnInterstitialRewareded();
    void OnInterstitialClicked();
    void OnRewardVideoOpened();
    void OnRewardVideoClosed();
    void OnRewardedVideoAvailabilityChanged();
    void OnRewardedVideoAdStarted();
    void OnRewardedVideoAdEnded();
    void OnRewardVideoWatched();
    void OnRewardedVideoAdShowFailed();
    void OnRewardVideoClicked();
    // The banner's open, left-application and screen notifications need nothing from the mediator.
    void OnBannerOpen() {}
    void OnBannerWatched();
    void OnBannerAdLoaded();
    void OnBannerAdClicked();
    void OnBannerAdLoadFailed();
    void OnBannerAdLeftAppApplication() {}
    void OnBannerAdScreenDismissed() {}
    void OnBannerAdScreenPresented() {}

    static inline LiveInstance<AdHelper> instance;

    // Providers are plain objects owned here; the lists point into the map and never outlive it.
    std::map<std::string, std::unique_ptr<AdsProvider>> adsProvidersMap;
    std::int32_t nInitializedAdsProviders = 0;
    std::vector<AdsProvider*> interstitialProviders;
    std::int32_t iInterstitalProvider = 0;
    std::vector<AdsProvider*> rewardVideoProviders;
    std::int32_t iRewardVideoProvider = 0;
    RewardType typeReward = RewardType::Ruby;
    bool openingRewardVideo = false;
    // A rewarded request has started and neither paid nor been handed to an interstitial yet.
    bool rewardRequestLive = false;
    // The time-out put an interstitial in the place of a video that may still open; a late open
    // withdraws it, so the player is not shown an ad nobody asked for after the video.
    bool fallbackForLateVideo = false;
    std::int32_t indexTimeout = 0;
    ClickShowAdsType clickShowAdsType = ClickShowAdsType::RewardVideoAds;
    AdEvent onBannerFailed;
    AdEvent onBannerWatched;
    engine::RoutineHandle TimeOutIntertitialRoutine;
    engine::RoutineHandle TimeOutRewardAdsRoutine;
    engine::RoutineHandle TimeLoadingRewardAdsRoutine;
    bool initialized = false;
    std::int32_t indexIntertitialAdsRetry = 0;
    AdEventParams allParamsDics;
};

}  // namespace starhop
