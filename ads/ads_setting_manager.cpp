/*
 * Decides when a full-screen ad may interrupt the game and passes permitted requests on to
 * AdHelper. Timer routines open the time gates, while each ad request closes its own gate and
 * restarts its timer. One instance lives across scene changes and is reached through a static
 * handle.
 */
#include "ads/ads_setting_manager.h"

#include "ads/ad_helper.h"
#include "engine/game_object.h"

namespace starhop {

void AdsSettingManager::Awake() {
    AdsSettingManager* live = instance.Get();
    if (live != nullptr && live != this) {
        // A second manager removes itself, so the timers and the death counter of the first stay
        // in force.
        engine::Destroy(gameObject());
        return;
    }
    instance = engine::Handle<AdsSettingManager>(this);
    engine::DontDestroyOnLoad(gameObject());
}

void AdsSettingManager::OnDestroy() {
    // A removed duplicate gets here too and must not clear the handle of the live manager.
    if (instance.Get() == this) instance = engine::Handle<AdsSettingManager>();
}

engine::Routine AdsSettingManager::TimerShowBeforFirst() {
    co_await engine::WaitForSecondsRealtime{static_cast<float>(DelayBeforeFirstFS)};
    isShowBeforeFirstFS = true;
}

engine::Routine AdsSettingManager::TimerShowDelayBetweenFS() {
    co_await engine::WaitForSecondsRealtime{static_cast<float>(DelayBetweenFS)};
    isShowDelayBetweenFS = true;
}

engine::Routine AdsSettingManager::TimerShowDelayBetweenRVAndFS() {
    co_await engine::WaitForSecondsRealtime{static_cast<float>(DelayBetweenRVAndFS)};
    isShowDelayBetweenRVAndFS = true;
}

void AdsSettingManager::TimerShowFSBeforFirst() {
    if (firstTimerStarted) return;
    firstTimerStarted = true;
    StartRoutine(TimerShowBeforFirst());
}

void AdsSettingManager::ShowFullScreenVideoAds(std::int32_t NumNodeDie, AdEvent::Listener successCallback,
                                               AdEvent::Listener failCallback, ClickShowAdsType clickShowAdsType) {
    // Early deaths are counted until one qualifies. With a maximum of 3 the counter starts at 1,
    // two early deaths raise it to 3, and the third qualifies and resets it to 1. A run beyond
    // NumNodeMaxDieEarly qualifies at once. The counter changes even if a timer gate then blocks
    // the ad.
    if (NumNodeDie > NumNodeMaxDieEarly || countDieEarly >= MaxGamesBetweenFS) {
        isShowMaxGamesBetweenFS = true;
        countDieEarly = 1;
    } else {
        isShowMaxGamesBetweenFS = false;
        ++countDieEarly;
    }
    if (!isShowBeforeFirstFS || !isShowDelayBetweenFS || !isShowMaxGamesBetweenFS || !isShowDelayBetweenRVAndFS) return;
    // The gate closes before the ad is requested, so a failed ad also starts the delay.
    isShowDelayBetweenFS = false;
    if (timerDelayBetweenFS.IsValid()) StopRoutine(timerDelayBetweenFS);
    timerDelayBetweenFS = StartRoutine(TimerShowDelayBetweenFS());
    if (AdHelper* ads = AdHelper::Instance()) {
        ads->ShowInterstitial(std::move(successCallback), std::move(failCallback), clickShowAdsType);
    }
}

void AdsSettingManager::ShowRewardVideoAds(RewardType type, AdEvent::Listener onWatched, AdEvent::Listener onFailed) {
    isShowDelayBetweenRVAndFS = false;
    // An older timer would open the gate too early. With 15 seconds, requests at 0 and 10 must
    // keep it closed until 25, not 15.
    if (timerShowDelayBetweenRVAndFS.IsValid()) StopRoutine(timerShowDelayBetweenRVAndFS);
    timerShowDelayBetweenRVAndFS = StartRoutine(TimerShowDelayBetweenRVAndFS());
    if (AdHelper* ads = AdHelper::Instance()) ads->ShowRewardVideo(type, std::move(onWatched), std::move(onFailed));
}

}  // namespace starhop
