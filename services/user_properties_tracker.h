#pragma once
// Per-user counters and values reported as user properties of the analytics service. Counters
// and time accumulators persist in the settings store under the property's own key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/component.h"
#include "services/live_instance.h"

namespace starhop {

class UserPropertiesTracker : public engine::Component {
public:
    // The live tracker; none (with an error line) before one exists.
    [[nodiscard]] static UserPropertiesTracker* Instance();

    void AddInterstitialClickCount() { Count("fullads_click"); }
    void AddInterstitialShowCount() { Count("fullads_show"); }
    void AddInterstitialFinishCount() { Count("fullads_finish"); }
    void AddRewardVideoClickCount() { Count("videoads_click"); }
    void AddRewardVideoShowCount() { Count("videoads_show"); }
    void AddRewardVideoFinishCount() { Count("videoads_finish"); }
    void AddBannerAdsClickCount() { Count("bannerads_click"); }
    void AddBannerAdsShowCount() { Count("bannerads_show"); }
    void AddSessionCount() { Count("session"); }
    void AddSongBuy() { Count("song_buy"); }
    void AddSongStart();
    void AddSongEnd();
    void AddSownCount() { Count("sown"); }

    void SetUID(std::string_view value) { SetProperty("uid", value); }
    void SetLevel(std::int32_t level) { SetProperty("lvl", std::to_string(level)); }
    void AddScreen(std::string_view screen) { SetProperty("screen", screen); }
    void AddSessionDuration(std::int32_t timeDuration) {
        SetProperty("session_duration", std::to_string(timeDuration));
    }
    void SetABTestting(std::string_view /*ABValue*/) {}

    void AddTotalPlayTime(float value) { Accumulate("total_time", value); }
    void AddTimeSP(float value) { Accumulate("play_time", value); }
    void UpdateTotalPlayTime() { AddTotalPlayTime(static_cast<float>(ElapsedSinceLastMark())); }
    void UpdateTotalTimeSP() { AddTimeSP(playTimePassed); }
    void AddPlayTimePass(float time) { playTimePassed += time; }

    // Reports `value` under `key` when the key is accepted; false (with an error line) otherwise.
    bool SetProperty(std::string_view key, std::string_view value);

    [[nodiscard]] float PlayTimePassed() const { return playTimePassed; }

    void Awake() override;
    // The steps of the last frame are on disk before this frame goes on (they normally are by
    // then, so this rarely waits).
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void Count(std::string_view key);
    void Accumulate(std::string_view key, float increment);
    // Real seconds since the previous mark (0 for the first), then marks now.
    double ElapsedSinceLastMark();

    std::unordered_map<std::string, std::string> keyMap;
    std::optional<double> curTotalTime;  // none: the zero date-time, nothing measured yet
    float playTimePassed = 0;
    bool wroteBehind_ = false;

    static inline LiveInstance<UserPropertiesTracker> instance_;
};

}  // namespace starhop
