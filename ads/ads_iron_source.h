#pragma once
// The ad-network provider: the mediator's requests become SDK calls, the SDK's notifications
// become the contract's notifications, each with its log line. It also preloads interstitials,
// retries failed interstitial loads and initialises each ad kind once.
#include <memory>
#include <optional>
#include <string>

#include "ads/ads_provider.h"
#include "ads/standin/ad_network_sdk.h"

namespace starhop {

class AdsIronSource final : public AdsProvider {
public:
    static constexpr const char* NAME = "IronSource";
    // Counts loads, not retries: one first load and at most two more before the request is given
    // up.
    static constexpr int MAX_INTERSTITIAL_ATTEMPTS = 3;

    // Uses the stand-in SDK configured from the game's assets, or from the override if one is set.
    AdsIronSource();
    // Takes ownership of an SDK built elsewhere; it must not be null.
    explicit AdsIronSource(std::unique_ptr<standin::AdNetworkSdk> sdk);
    ~AdsIronSource() override;

    // Tests and tools: the configuration every later-created provider's SDK uses.
    static void SetStandInConfigOverride(std::optional<standin::AdNetworkConfig> config);

    [[nodiscard]] std::string Name() const override { return NAME; }
    engine::Routine Initialize(std::string keyIronsource, UserPropertiesTracker* userPropertiesTracker) override;
    void OnApplicationPaused(bool isPaused) override;
    void OnEnabled() override {}
    void ShowInterstitial() override;
    void ShowRewardVideo() override;
    void CancelRewardVideo() override;
    void ShowbannerAds(const AdsBannerSize& size, AdsBannerPosition position) override;
    void ShowBannerAdsPlacement(const AdsBannerSize& size, AdsBannerPosition position,
                                const std::string& placementName) override;
    void HideBannerAds() override;
    void DestroyBannerAds() override;
    [[nodiscard]] bool IsInterstitialReady() const override { return initialized; }
    [[nodiscard]] bool IsRewardVideoReady() const override { return initialized; }
    // Not supported by this provider: throws std::logic_error.
    [[nodiscard]] bool IsBannerReady() const override;
    [[nodiscard]] bool IsRewardVideoAvailable() const override;

    // The reference is valid only as long as the provider lives.
    [[nodiscard]] standin::AdNetworkSdk& sdk() { return *sdk_; }
    [[nodiscard]] const std::string& appKey() const { return APP_KEY; }
    [[nodiscard]] int interstitialAttempts() const { return nInterstitialAttempts; }
    [[nodiscard]] bool isRequestingInterstitial() const { return requestingInterstitial; }

    // Means that the pending load should end in a show, not that an ad is on screen: it is cleared
    // just before the SDK is asked to show.
    bool showingInterstitial = false;

private:
    // Tells the network the player's personalised-ads choice when it differs from the last told.
    void PassConsent();
    enum class AdKind { Interstitial, RewardedVideo, Banner };
    void InitAdKind(AdKind kind);
    void SubscribeInterstitial();
    void SubscribeRewardedVideo();
    void SubscribeBanner();
    void RequestInterstial(bool thenShow);
    void ShowReadyInterstitial();
    void LoadBanner(const AdsBannerSize& size, AdsBannerPosition position, const std::string& placementName);

    void OnCallbackInterstitialAdReadyEvent();
    void OnCallbackInterstitialAdLoadFailedEvent(const standin::AdNetworkError& error);
    void OnCallbackInterstitialAdShowFailEvent(const standin::AdNetworkError& error);
    void OnCallbackInterstitialAdShowSucceededEvent();
    void OnCallbackInterstitialAdClickedEvent();
    void OnCallbackInterstitialAdOpenedEvent();
    void OnCallbackInterstitialAdClosedEvent();
    void OnCallbackInterstitialAdRewardedEvent();
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool canShowAd);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const standin::AdNetworkPlacement& placement);
    void RewardedVideoAdShowFailedEvent(const standin::AdNetworkError& error);
    void RewardedVideoAdClickedEvent(const standin::AdNetworkPlacement& placement);
    void OnBannerAdLoadedEvent();
    void OnBannerAdLoadFailedEvent(const standin::AdNetworkError& error);
    void OnBannerAdClickEvent();
    void OnBannerAdLeftApplicationEvent();
    void OnBannerAdScreenDismissedEvent();
    void OnBannerAdScreenPresentedEvent();

    std::unique_ptr<standin::AdNetworkSdk> sdk_;
    std::optional<bool> consentPassed_;  // the personalised-ads consent the network was told last
    std::string APP_KEY;
    // Set when the SDK start went through without an exception. IsInterstitialReady and
    // IsRewardVideoReady return it, so they tell about the start-up and not about a loaded ad.
    bool initialized = false;
    // Failed loads since the last RequestInterstial. A successful load does not reset it; the next
    // request does.
    int nInterstitialAttempts = 0;
    // True from a load request until the ad is ready or the last attempt has failed, thus also
    // between retries.
    bool requestingInterstitial = false;
    // These three flags are set once per ad kind and not cleared again, which keeps a kind from
    // being initialised and subscribed twice.
    bool isIniBannerAds = false;
    bool isInitInterstitialAds = false;
    bool isInitRewardVideoAds = false;
};

}  // namespace starhop
