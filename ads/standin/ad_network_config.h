#pragma once
// Configuration of the stand-in ad network: how each ad kind fills, how long loads and shows
// take, which failures it reports and, for rewarded videos, when availability changes. With the
// same seed and the same calls on the fixed clock, a session replays exactly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace starhop::standin {

struct AdNetworkFailure {
    std::int32_t code = 509;
    std::string description = "No fill";
};

// Rewarded-video availability set at `at` seconds after rewarded videos were initialised.
struct AvailabilityChange {
    double at = 0;
    bool available = true;
};

struct AdKindConfig {
    double fillRate = 1.0;      // chance that a load is filled
    double loadLatency = 0.5;   // seconds from a load request to its answer
    double openLatency = 0.0;   // seconds from a show request until the ad is on screen
    double showLength = 5.0;    // seconds the ad stays on screen
    double showFailRate = 0.0;  // chance that a show fails
    // A load or show failure reports one of these, picked at random; the default when empty.
    std::vector<AdNetworkFailure> failures;
    // Rewarded videos only. When given, availability follows this list alone; otherwise a video
    // loads (with the fill rate) after each initialisation and after each show.
    std::vector<AvailabilityChange> availability;
    // Rewarded videos only: the reward arrives before the close (false: after it).
    bool rewardBeforeClose = true;
    // Rewarded videos only: after the countdown a close button shows, and the video closes when
    // the player presses it (or Escape, Enter, Space), or by itself after `closeButtonTimeout`
    // seconds (nobody there: headless runs). Without it the video closes when the countdown ends.
    bool closeButton = false;
    double closeButtonTimeout = 30.0;
    std::int32_t rewardAmount = 1;
    std::string rewardName = "Reward";
    std::string placementName = "DefaultRewardedVideo";
};

struct AdNetworkConfig {
    std::uint32_t seed = 1;
    std::string advertiserId = "standin-advertiser-id";
    std::string pluginVersion = "standin-1.0";
    bool failInitialization = false;  // initialising any ad kind throws
    AdKindConfig interstitial;
    AdKindConfig rewardedVideo;
    AdKindConfig banner;
};

// Reads a configuration; throws engine::JsonError naming `source` and the line, column or key
// of the fault (also for values out of range: rates outside 0..1, negative times).
[[nodiscard]] AdNetworkConfig ReadAdNetworkConfig(std::string_view text, std::string_view source);

// The game's configuration, "ads/ad_network_standin.json" under the assets root. A missing or
// bad file is logged and gives the defaults.
[[nodiscard]] AdNetworkConfig LoadDefaultAdNetworkConfig();

}  // namespace starhop::standin
