#pragma once
// What advertising needs from the rest of the game, filled in at start-up: the analytics
// dispatcher, the user-property counters and the build settings. Until something is installed,
// events and counters go nowhere and the build settings keep their defaults.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace starhop {

class UserPropertiesTracker;

// Parameters of an ad event, texts in insertion order.
using AdEventParams = std::vector<std::pair<std::string, std::string>>;

enum class AdCounter {
    InterstitialClick,
    InterstitialShow,
    InterstitialFinish,
    RewardVideoClick,
    RewardVideoShow,
    RewardVideoFinish,
    BannerAdsShow,
    BannerAdsClick,
};

struct AdsBuildSettings {
    bool is_banner_active = true;
    bool is_intertitial_reward_active = true;
    std::string ironsrc_android_key;
};

struct AdServiceHooks {
    // Sends one event to every analytics back-end but the attribution service; `params` is null
    // for an event without parameters.
    std::function<void(const std::string& eventName, const AdEventParams* params)> logEvent;
    std::function<void(AdCounter counter)> addCount;
    // Sets the "uid" user property.
    std::function<void(const std::string& uid)> setUid;
    // Read each time a setting is needed, so a later change of the record is seen.
    std::function<AdsBuildSettings()> buildSettings;
    // The live user-property tracker, handed to the mediator by whoever initialises it.
    std::function<UserPropertiesTracker*()> userPropertiesTracker;
};

class AdServices {
public:
    static void Install(AdServiceHooks hooks) { hooks_ = std::move(hooks); }
    static void Uninstall() { hooks_ = {}; }

    static void LogEvent(const std::string& eventName, const AdEventParams* params) {
        if (hooks_.logEvent) hooks_.logEvent(eventName, params);
    }
    static void AddCount(AdCounter counter) {
        if (hooks_.addCount) hooks_.addCount(counter);
    }
    static void SetUid(const std::string& uid) {
        if (hooks_.setUid) hooks_.setUid(uid);
    }
    [[nodiscard]] static AdsBuildSettings BuildSettings() { return hooks_.buildSettings ? hooks_.buildSettings() : AdsBuildSettings{}; }

    [[nodiscard]] static UserPropertiesTracker* Tracker() {
        return hooks_.userPropertiesTracker ? hooks_.userPropertiesTracker() : nullptr;
    }

private:
    static inline AdServiceHooks hooks_;
};

}  // namespace starhop
