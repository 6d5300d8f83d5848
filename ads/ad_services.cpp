/*
 * Carries the ad code's calls to the analytics service, the user-property tracker and the start-up
 * settings. Each AdServices call first looks for a hook in `hooks_`; a hook that is set replaces
 * the real service completely. RegisterAdStartupHooks works in the other direction and lets the
 * start-up code initialize the mediator.
 */
#include "ads/ad_services.h"

#include "ads/ad_helper.h"
#include "services/analytic_service.h"
#include "services/game_initial_manager.h"
#include "services/startup_hooks.h"
#include "services/user_properties_tracker.h"

namespace starhop {

namespace {

// The tracker without the error line its accessor writes when there is none: a missing tracker
// only means nothing is counted.
UserPropertiesTracker* LiveTracker() {
    return engine::FindFirstObjectByType<UserPropertiesTracker>() != nullptr ? UserPropertiesTracker::Instance()
                                                                             : nullptr;
}

}  // namespace

void AdServices::LogEvent(const std::string& eventName, const AdEventParams* params) {
    if (hooks_.logEvent) {
        hooks_.logEvent(eventName, params);
        return;
    }
    // An event without parameters passes null on and builds no parameter object.
    if (params == nullptr) {
        AnalyticService::Instance().LogEvent(eventName, nullptr, ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER);
        return;
    }
    AnalyticParams eventData(params->size());
    // Copied pair by pair, in the caller's order, into the type the analytics service takes.
    for (const auto& [key, value] : *params) eventData.Add(key, value);
    AnalyticService::Instance().LogEvent(eventName, &eventData, ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER);
}

void AdServices::AddCount(AdCounter counter) {
    if (hooks_.addCount) {
        hooks_.addCount(counter);
        return;
    }
    UserPropertiesTracker* tracker = LiveTracker();
    // Without a tracker the count is dropped, not kept for later.
    if (tracker == nullptr) return;
    switch (counter) {
        case AdCounter::InterstitialClick: tracker->AddInterstitialClickCount(); break;
        case AdCounter::InterstitialShow: tracker->AddInterstitialShowCount(); break;
        case AdCounter::InterstitialFinish: tracker->AddInterstitialFinishCount(); break;
        case AdCounter::RewardVideoClick: tracker->AddRewardVideoClickCount(); break;
        case AdCounter::RewardVideoShow: tracker->AddRewardVideoShowCount(); break;
        case AdCounter::RewardVideoFinish: tracker->AddRewardVideoFinishCount(); break;
        case AdCounter::BannerAdsShow: tracker->AddBannerAdsShowCount(); break;
        case AdCounter::BannerAdsClick: tracker->AddBannerAdsClickCount(); break;
    }
}

void AdServices::SetUid(const std::string& uid) {
    if (hooks_.setUid) {
        hooks_.setUid(uid);
        return;
    }
    if (UserPropertiesTracker* tracker = LiveTracker()) tracker->SetUID(uid);
}

AdsBuildSettings AdServices::BuildSettings() {
    if (hooks_.buildSettings) return hooks_.buildSettings();
    // Starts from the defaults, which are also the answer when there is no start-up manager or it
    // has no setting data.
    AdsBuildSettings settings;
    // Only an existing start-up manager is asked: asking must not create one.
    const GameInitialManager* manager = engine::FindFirstObjectByType<GameInitialManager>();
    if (manager == nullptr) return settings;
    if (const InitialSettingData* data = manager->InitSettingData()) {
        settings.is_banner_active = data->is_banner_active;
        settings.is_intertitial_reward_active = data->is_intertitial_reward_active;
        settings.ironsrc_android_key = data->ironsrc_android_key;
    }
    return settings;
}

// Uses the accessor directly, unlike the counting above, so a missing tracker does write the error
// line here.
UserPropertiesTracker* AdServices::Tracker() {
    if (hooks_.userPropertiesTracker) return hooks_.userPropertiesTracker();
    return UserPropertiesTracker::Instance();
}

void RegisterAdStartupHooks() {
    StartupHooks::RegisterAdMediatorInitializer([](const std::string& keyIronsource, UserPropertiesTracker* tracker) {
        // The mediator is looked up when start-up calls this, not at registration. It must be
        // alive by then, or the providers are not created and only Instance's error line appears.
        if (AdHelper* ads = AdHelper::Instance()) ads->Initialize(keyIronsource, tracker);
    });
}

}  // namespace starhop
