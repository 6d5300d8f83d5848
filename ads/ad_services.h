#pragma once
// What advertising needs from the rest of the game: the analytics dispatcher, the user-property
// counters, the build settings and the live tracker. By default these are the game's services
// (AnalyticService, UserPropertiesTracker, GameInitialManager); tests and tools install hooks in
// their place.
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

    static void LogEvent(const std::string& eventName, const AdEventParams* params);
    static void AddCount(AdCounter counter);
    static void SetUid(const std::string& uid);
    [[nodiscard]] static AdsBuildSettings BuildSettings();
    [[nodiscard]] static UserPropertiesTracker* Tracker();

private:
    static inline AdServiceHooks hooks_;
};

// Lets start-up initialise the mediator (through its start-up hook) without depending on ads.
void RegisterAdStartupHooks();

}  // namespace starhop
