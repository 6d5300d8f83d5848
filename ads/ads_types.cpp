/*
 * Holds the named banner sizes and turns ad enumerations into the texts that analytics receives.
 */
#include "ads/ads_types.h"

namespace starhop {

// Named sizes carry only a text; width and height stay 0. Static initialisers in other files
// cannot rely on these objects being built yet.
const AdsBannerSize AdsBannerSize::BANNER{std::string("BANNER")};
const AdsBannerSize AdsBannerSize::LARGE{std::string("LARGE")};
const AdsBannerSize AdsBannerSize::RECTANGLE{std::string("RECTANGLE")};
const AdsBannerSize AdsBannerSize::SMART{std::string("SMART")};

std::string_view RewardTypeText(RewardType type) {
    switch (type) {
        case RewardType::Ruby: return "Ruby";
        case RewardType::Energy: return "Energy";
        case RewardType::Continue: return "Continue";
        case RewardType::MultiplyRewards: return "MultiplyRewards";
        case RewardType::Custom: return "Custom";
    }
    return {};
}

std::string_view ClickShowAdsTypeText(ClickShowAdsType type) {
    switch (type) {
        // This text and the next differ from the enumerator names, so they cannot be derived from
        // them.
        case ClickShowAdsType::IntertitialAds: return "Intertitial";
        case ClickShowAdsType::RewardVideoAds: return "RewardAds";
        case ClickShowAdsType::NoRewardCallIntertitial: return "NoRewardCallIntertitial";
    }
    return {};
}

}  // namespace starhop
