#pragma once
// Pacing of full-screen ads: a full-screen ad after a run passes only when the first-ad delay,
// the delay since the last full-screen ad and the delay since the last rewarded-video request
// have all passed (real-time timers), and the run qualifies by the early-death rule.
#include <cstdint>

#include "ads/ad_event.h"
#include "ads/ads_types.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace starhop {

class AdsSettingManager : public engine::Component {
public:
    // Editor-set.
    std::int32_t DelayBeforeFirstFS = 30;
    std::int32_t DelayBetweenFS = 30;
    std::int32_t NumNodeMaxDieEarly = 5;
    std::int32_t MaxGamesBetweenFS = 3;
    std::int32_t DelayBetweenRVAndFS = 15;

    [[nodiscard]] static AdsSettingManager* Instance() { return instance.Get(); }

    void Awake() override;
    void OnDestroy() override;

    // Offers a full-screen ad after a run that passed `NumNodeDie` beat points.
    void ShowFullScreenVideoAds(std::int32_t NumNodeDie, AdEvent::Listener successCallback,
                                AdEvent::Listener failCallback, ClickShowAdsType clickShowAdsType);
    void ShowRewardVideoAds(RewardType type, AdEvent::Listener onWatched, AdEvent::Listener onFailed);
    // Opens the first-ad gate DelayBeforeFirstFS seconds from now; later calls do nothing, so
    // the song list may call it every time it opens.
    void TimerShowFSBeforFirst();

    [[nodiscard]] bool IsShowBeforeFirstFS() const { return isShowBeforeFirstFS; }
    [[nodiscard]] bool IsShowDelayBetweenFS() const { return isShowDelayBetweenFS; }
    [[nodiscard]] bool IsShowMaxGamesBetweenFS() const { return isShowMaxGamesBetweenFS; }
    [[nodiscard]] bool IsShowDelayBetweenRVAndFS() const { return isShowDelayBetweenRVAndFS; }
    [[nodiscard]] std::int32_t CountDieEarly() const { return countDieEarly; }

private:
    engine::Routine TimerShowBeforFirst();
    engine::Routine TimerShowDelayBetweenFS();
    engine::Routine TimerShowDelayBetweenRVAndFS();

    static inline engine::Handle<AdsSettingManager> instance;

    bool isShowBeforeFirstFS = false;
    bool isShowDelayBetweenFS = true;
    bool isShowMaxGamesBetweenFS = false;
    bool isShowDelayBetweenRVAndFS = true;
    bool firstTimerStarted = false;
    engine::RoutineHandle timerDelayBetweenFS;
    engine::RoutineHandle timerShowDelayBetweenRVAndFS;
    std::int32_t countDieEarly = 1;
};

}  // namespace starhop
