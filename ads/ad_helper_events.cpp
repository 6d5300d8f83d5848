// The analytics events of the ad steps: each sends one event and, where the step counts, then
// advances one user-property counter.
#include "ads/ad_helper.h"

namespace starhop {

namespace {

// A null list, not an empty one, says that the event has no parameters; LogEvent handles the two
// differently.
void Send(const char* name) { AdServices::LogEvent(name, nullptr); }

// Passes only the address, so a list written in braces at the call lives just until LogEvent
// returns.
void Send(const char* name, const AdEventParams& params) { AdServices::LogEvent(name, &params); }

}  // namespace

// Sent for each interstitial request, even when there is no provider to ask.
void AdHelper::EventFullAds_Enter() { Send("fullads_enter"); }

// Follows only when a provider exists, so fewer clicks than enters means requests that found none.
void AdHelper::EventFullAds_Click() {
    Send("fullads_click");
    AdServices::AddCount(AdCounter::InterstitialClick);
}

void AdHelper::EventFullAds_Request() { Send("fullads_request"); }

void AdHelper::EventFullAds_User_All_Show() { Send("fullads_user_all_show"); }

// The rewarded time-out reports through this as well, with the text "Time out".
void AdHelper::EventFullAds_Request_Fail(const std::string& error) { Send("fullads_request_fail", {{"Error", error}}); }

void AdHelper::EventFullAds_Request_Finish() { Send("fullads_request_finish"); }

// The type separates an interstitial asked for directly from one that replaced a rewarded video.
void AdHelper::EventFullAds_Show(ClickShowAdsType type) {
    Send("fullads_show", {{"ClickType", ConvertTypeClick(type)}});
    AdServices::AddCount(AdCounter::InterstitialShow);
}

void AdHelper::EventFullAds_Finish(ClickShowAdsType type) {
    Send("fullads_finish", {{"ClickType", ConvertTypeClick(type)}});
    AdServices::AddCount(AdCounter::InterstitialFinish);
}

void AdHelper::EventFullAds_Fail_Load() { Send("fullads_fail_load"); }

void AdHelper::EventVideoAds_Enter() { Send("videoads_enter"); }

// Sent when a video is asked for, when it is asked for again after the loading wait, and when the
// player clicks it, so the counter covers all three.
void AdHelper::EventVideoAds_Click(RewardType rewardType) {
    Send("videoads_click", {{"reward", ConvertTypeReward(rewardType)}});
    AdServices::AddCount(AdCounter::RewardVideoClick);
}

void AdHelper::EventVideoAds_Show(RewardType rewardType, ClickShowAdsType type) {
    // The member list is shared with EventVideoAds_Finish; without the clear, the previous event's
    // parameters would be sent again.
    allParamsDics.clear();
    allParamsDics.reserve(3);
    allParamsDics.emplace_back("reward", ConvertTypeReward(rewardType));
    allParamsDics.emplace_back("ClickType", ConvertTypeClick(type));
    Send("videoads_show", allParamsDics);
    AdServices::AddCount(AdCounter::RewardVideoShow);
}

void AdHelper::EventVideoAds_End() { Send("videoads_end"); }

// Sent for a granted reward only, not for a video that was merely closed.
void AdHelper::EventVideoAds_Finish(RewardType rewardType, ClickShowAdsType type) {
    allParamsDics.clear();
    allParamsDics.emplace_back("reward", ConvertTypeReward(rewardType));
    allParamsDics.emplace_back("ClickType", ConvertTypeClick(type));
    Send("videoads_finish", allParamsDics);
    AdServices::AddCount(AdCounter::RewardVideoFinish);
}

void AdHelper::EventVideoAds_Fail_Load() { Send("videoads_fail_load"); }

void AdHelper::EventBannerAds_Show() {
    Send("bannerads_show");
    AdServices::AddCount(AdCounter::BannerAdsShow);
}

void AdHelper::EventBannerAds_Click() {
    Send("bannerads_click");
    AdServices::AddCount(AdCounter::BannerAdsClick);
}

}  // namespace starhop
