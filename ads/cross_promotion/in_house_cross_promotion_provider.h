/*
 * Connects the manager and a provider in both directions: the manager calls the virtual
 * operations, and the provider answers by raising its event slots. At start-up the manager passes
 * the activation string to its first provider, subscribes to the slots of each one and then starts
 * its Initialize routine.
 */
#pragma once
// The cross-promotion module's provider contract: 16 notification slots and the operations the
// cross-promotion manager drives.
#include <string>

#include "ads/ad_event.h"
#include "engine/routine.h"

namespace starhop {

class InHouseCrossPromotionProvider {
public:
    InHouseCrossPromotionProvider() = default;
    // Virtual because the manager destroys providers through a std::unique_ptr to this base.
    virtual ~InHouseCrossPromotionProvider() = default;
    InHouseCrossPromotionProvider(const InHouseCrossPromotionProvider&) = delete;
    InHouseCrossPromotionProvider& operator=(const InHouseCrossPromotionProvider&) = delete;

    AdEvent OnInitIntertitialAds;
    AdEvent OnInterstitialRequest;
    AdEvent OnInterstitialRequestFailed;
    AdEvent OnInterstitialRequestSuccess;
    AdEvent OnInterstitialShowSuccess;
    // The manager treats this and OnInterstitialEnd alike: whichever comes first completes the
    // pending request with true.
    AdEvent OnInterstitialClosed;
    AdEvent OnInterstitialEnd;
    AdEvent OnInterstitialClicked;
    AdEvent OnInitRewardAds;
    AdEvent OnRewardVideoRequest;
    AdEvent OnRewardVideoShowSuccess;
    AdEvent OnRewardVideoClosed;
    AdEvent OnRewardedVideoAdsRequestSuccess;
    AdEvent OnRewardedVideoAdEnded;
    AdEvent OnRewardedVideoAdRequestFailed;
    AdEvent OnRewardedVideoAdClicked;

    [[nodiscard]] virtual std::string Name() const = 0;
    // `parmas` is the activation string; `loggable` the same without its secret-key field.
    virtual void ActiveEngine(const std::string& parmas, const std::string& loggable) = 0;
    virtual engine::Routine Initialize() = 0;
    virtual void OnApplicationPaused(bool isPaused) = 0;
    virtual void OnEnabled() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowRewardVideo() = 0;
    virtual void ShowBanner() = 0;
    // The manager's IsAdsProviderInitialized relies on this answer alone.
    [[nodiscard]] virtual bool IsInterstitialReady() const = 0;
    [[nodiscard]] virtual bool IsRewardVideoReady() const = 0;
};

}  // namespace starhop
