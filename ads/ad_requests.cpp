/*
 * Connects the scenes to the ad mediator and to the pacing that decides on requests.
 * EnsureAdObjects puts both in place, and the other functions look them up at each call and do
 * nothing, or report failure, when one is missing.
 */
#include "ads/ad_requests.h"

#include "ads/ad_helper.h"
#include "ads/ads_setting_manager.h"
#include "engine/game_object.h"

namespace starhop {

AdHelper& EnsureAdObjects() {
    if (AdHelper* live = engine::FindFirstObjectByType<AdHelper>()) {
        // A living mediator may come without pacing; adding it to the same object gives both one
        // lifetime.
        if (AdsSettingManager::Instance() == nullptr) live->gameObject().AddComponent<AdsSettingManager>();
        return *live;
    }
    engine::GameObject& holder = engine::GameObject::Create("AdHelper");
    AdHelper& ads = holder.AddComponent<AdHelper>();
    // Pacing may already live on another object, so it is added only when none is found.
    if (AdsSettingManager::Instance() == nullptr) holder.AddComponent<AdsSettingManager>();
    engine::DontDestroyOnLoad(holder);
    return ads;
}

RewardedVideoRequest RewardedVideoThroughPacing() {
    return [](std::function<void()> onWatched, std::function<void()> onFailed) {
        // Looked up when the request is made, not when the function is built, so a stored request
        // never holds an outdated pointer.
        AdsSettingManager* pacing = AdsSettingManager::Instance();
        if (pacing == nullptr) {
            if (onFailed) onFailed();
            return;
        }
        pacing->ShowRewardVideoAds(RewardType::MultiplyRewards, std::move(onWatched), std::move(onFailed));
    };
}

void CancelRewardedVideo() {
    if (AdHelper* ads = AdHelper::Instance()) ads->CancelRewardVideo();
}

bool RewardedVideoCanBeShown() {
    const AdHelper* ads = AdHelper::Instance();
    return AdsSettingManager::Instance() != nullptr && ads != nullptr && ads->RewardVideoAvailable();
}

void OnSongListOpened() {
    if (AdsSettingManager* pacing = AdsSettingManager::Instance()) pacing->TimerShowFSBeforFirst();
}

void OfferFullScreenAfterRun(std::int32_t beatPointsPassed) {
    if (AdsSettingManager* pacing = AdsSettingManager::Instance()) {
        pacing->ShowFullScreenVideoAds(beatPointsPassed, nullptr, nullptr, ClickShowAdsType::IntertitialAds);
    }
}

}  // namespace starhop
