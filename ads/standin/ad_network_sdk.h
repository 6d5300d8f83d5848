#pragma once
// A stand-in for the ad-network SDK, with the operations and notifications the game's provider
// uses. It answers from its configuration with a seeded generator, delivers every notification
// on the main thread from a frame system that also runs while the game is suspended (timing is
// real time), suspends the game while an interstitial or rewarded video is on screen, and writes
// every call and notification as one JSON line to "ad_network_standin.jsonl" in the data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/standin/ad_network_config.h"
#include "engine/async_line_writer.h"

namespace starhop::standin {

enum class AdUnit { INTERSTITIAL, REWARDED_VIDEO, BANNER };

struct AdNetworkError {
    std::int32_t code = 0;
    std::string description;
};

struct AdNetworkPlacement {
    std::string placementName;
    std::string rewardName;
    std::int32_t rewardAmount = 0;
};

struct InterstitialListener {
    std::function<void()> ready;
    std::function<void(const AdNetworkError&)> loadFailed;
    std::function<void()> showSucceeded;
    std::function<void(const AdNetworkError&)> showFailed;
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void()> rewarded;
};

struct RewardedVideoListener {
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(bool)> availabilityChanged;
    std::function<void()> started;
    std::function<void()> ended;
    std::function<void(const AdNetworkPlacement&)> rewarded;
    std::function<void(const AdNetworkError&)> showFailed;
    std::function<void(const AdNetworkPlacement&)> clicked;
};

struct BannerListener {
    std::function<void()> loaded;
    std::function<void(const AdNetworkError&)> loadFailed;
    std::function<void()> clicked;
    std::function<void()> leftApplication;
    std::function<void()> screenDismissed;
    std::function<void()> screenPresented;
};

class AdNetworkSdk {
public:
    static constexpr const char* kRecordFileName = "ad_network_standin.jsonl";

    // `recordPath` empty: the record file in the data folder.
    explicit AdNetworkSdk(AdNetworkConfig config, std::filesystem::path recordPath = {});
    ~AdNetworkSdk();
    AdNetworkSdk(const AdNetworkSdk&) = delete;
    AdNetworkSdk& operator=(const AdNetworkSdk&) = delete;

    // Initialisation.
    void ShouldTrackNetworkState(bool enabled);
    void SetClientSideCallbacks(bool enabled);
    [[nodiscard]] std::string GetAdvertiserId();
    void ValidateIntegration();
    [[nodiscard]] std::string PluginVersion();
    void SetUserId(const std::string& userId);
    // Whether the player allows personalised ads; until told, every request is non-personalised.
    // Each load and show is recorded with the setting it was made under.
    void SetConsent(bool personalised);
    // Throws std::runtime_error when the configuration says initialisation fails.
    void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits);

    // One listener of each kind; setting one replaces the previous.
    void SetInterstitialListener(InterstitialListener listener) { interstitialListener_ = std::move(listener); }
    void SetRewardedVideoListener(RewardedVideoListener listener) { rewardedListener_ = std::move(listener); }
    void SetBannerListener(BannerListener listener) { bannerListener_ = std::move(listener); }
    void ClearListeners();

    [[nodiscard]] bool IsInterstitialReady();
    void LoadInterstitial();
    void ShowInterstitial();
    [[nodiscard]] bool IsRewardedVideoAvailable();
    void ShowRewardedVideo();
    // Withdraws a rewarded video that was asked for and has not opened yet; nothing happens to
    // one on screen. The network loads the next video as after a show.
    void CancelRewardedVideo();
    void LoadBanner(std::int32_t width, std::int32_t height, bool top, const std::string& placementName = {});
    void HideBanner();
    void DestroyBanner();
    void OnApplicationPause(bool paused);

    // Test and tool controls.
    void SetRewardedVideoAvailable(bool available);
    [[nodiscard]] bool IsShowingAd() const { return showing_; }
    [[nodiscard]] bool IsInitialized(AdUnit unit) const;
    [[nodiscard]] const AdNetworkConfig& config() const { return config_; }
    [[nodiscard]] AdNetworkConfig& mutableConfig() { return config_; }
    [[nodiscard]] const std::filesystem::path& RecordPath() const { return record_.Path(); }
    void FlushRecord() { record_.Flush(); }
    // Delivers what is due; called every frame by the system the SDK registers.
    void Update();

private:
    struct Pending {
        double at = 0;
        std::uint64_t sequence = 0;
        std::function<void()> fire;
    };
    void After(double seconds, std::function<void()> fire);
    void RecordCall(const char* name);
    void RecordCall(const char* name, nlohmann::ordered_json fields);
    void RecordNotification(const char* name);
    void RecordNotification(const char* name, nlohmann::ordered_json fields);
    void Record(const char* kind, const char* name, nlohmann::ordered_json fields);
    [[nodiscard]] bool Roll(double chance);
    [[nodiscard]] AdNetworkError PickFailure(const AdKindConfig& kind);
    [[nodiscard]] AdNetworkPlacement Placement() const;
    // Why a show cannot start, if it cannot.
    [[nodiscard]] std::optional<AdNetworkError> ShowRefusal(bool loaded, const char* notLoaded,
                                                            const AdKindConfig& kind);
    void BeginShow(std::string_view kind, double seconds, bool closeButtonAfter = false);
    void EndShow();
    void LoadRewardedVideo();
    // The end of a rewarded video, by its close button or its countdown.
    void FinishRewardedVideo(const char* closedBy);
    // A press on the overlay's close button, or Escape, Enter or Space, this frame.
    [[nodiscard]] static bool ClosePressed();
    void ChangeAvailability(bool available);
    [[nodiscard]] static double Now();

    AdNetworkConfig config_;
    std::mt19937 random_;
    engine::AsyncLineWriter record_;
    InterstitialListener interstitialListener_;
    RewardedVideoListener rewardedListener_;
    BannerListener bannerListener_;
    std::vector<Pending> pending_;
    std::uint64_t nextSequence_ = 0;
    std::shared_ptr<AdNetworkSdk*> self_;  // the frame system's way back; reset on destruction
    bool initialized_[3] = {false, false, false};
    bool interstitialLoading_ = false;
    bool interstitialReady_ = false;
    bool rewardedAvailable_ = false;
    bool showing_ = false;
    bool personalised_ = false;
    std::uint64_t rewardedWaitingToOpen_ = 0;  // the rewarded show that is still to open, 0 for none
    std::uint64_t rewardedShows_ = 0;
    // Set while a rewarded video's close button waits for the player, until closeDeadline_.
    bool awaitingClose_ = false;
    double closeDeadline_ = 0;
    // Shows accepted and not yet closed, whether still waiting to open or on screen.
    std::int32_t showsInProgress_ = 0;
};

}  // namespace starhop::standin
