/*
 * Plays the part of an ad network by queueing timed actions and running them from Update. A load
 * or show call records itself, changes a few state flags and hands its later steps to After; when
 * a step falls due, it records the notification and calls the matching listener. Shows pass
 * through ShowRefusal, BeginShow and EndShow, which share showsInProgress_ and suspend the game
 * for the time on screen. Random outcomes come from one seeded generator, so the order of rolls is
 * part of what a seed reproduces.
 */
#include "ads/standin/ad_network_sdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui_ad_overlay.h"
#include "engine/xdg_folders.h"

namespace starhop::standin {

namespace {

// The enum value is the index into initialized_, which has three slots; a new AdUnit needs a
// larger array.
constexpr std::size_t Index(AdUnit unit) { return static_cast<std::size_t>(unit); }

const char* UnitName(AdUnit unit) {
    switch (unit) {
        case AdUnit::INTERSTITIAL: return "INTERSTITIAL";
        case AdUnit::REWARDED_VIDEO: return "REWARDED_VIDEO";
        case AdUnit::BANNER: return "BANNER";
    }
    return "";
}

nlohmann::ordered_json ErrorJson(const AdNetworkError& error) {
    return nlohmann::ordered_json{{"code", error.code}, {"description", error.description}};
}

}  // namespace

// An empty path falls back to the state folder. If that is empty too, or the file cannot be
// opened, the SDK works on without a record. random_ is seeded from config_, so config_ must stay
// declared before it.
AdNetworkSdk::AdNetworkSdk(AdNetworkConfig config, std::filesystem::path recordPath)
    : config_(std::move(config)), random_(config_.seed), self_(std::make_shared<AdNetworkSdk*>(this)) {
    if (recordPath.empty()) {
        const std::filesystem::path folder = engine::StateDir();
        if (!folder.empty()) recordPath = folder / kRecordFileName;
    }
    std::string error;
    if (!recordPath.empty() && !record_.Open(recordPath, &error)) {
        engine::LogError("Ad network stand-in: cannot record calls: " + error);
    }
    record_.SetRotation(engine::kRecordRotation);
    // The frame system outlives the SDK until the frame loop is reset, so it holds a weak way back.
    std::weak_ptr<AdNetworkSdk*> weak = self_;
    engine::FrameLoop::AddSystem(
        engine::FramePhase::Time,
        [weak] {
            // Once the destructor has reset self_, lock() gives null and the registered system
            // does nothing.
            if (const auto self = weak.lock()) (*self)->Update();
        },
        true);
}

AdNetworkSdk::~AdNetworkSdk() {
    self_.reset();
    // The step that would have ended the show dies with pending_, so the game would stay suspended
    // under the overlay if this were not undone here.
    if (showing_) {
        engine::FrameLoop::SetSuspended(false);
        engine::FullScreenAdOverlay::Hide();
    }
}

double AdNetworkSdk::Now() { return engine::Time::realtimeAsDouble(); }

// Nothing runs inside this call, even with 0 seconds: the action waits for Update to find it due.
// The sequence number keeps actions with equal times in the order they were queued.
void AdNetworkSdk::After(double seconds, std::function<void()> fire) {
    pending_.push_back(Pending{Now() + seconds, nextSequence_++, std::move(fire)});
}

void AdNetworkSdk::Update() {
    const double now = Now();
    // A press is looked at before the deadline, so a press in the frame where the time runs out
    // still counts as the player's.
    if (awaitingClose_) {
        if (ClosePressed()) {
            FinishRewardedVideo("player");
        } else if (now >= closeDeadline_) {
            FinishRewardedVideo("timeout");
        }
    }
    // Runs due actions one at a time, earliest first. The search starts afresh each round because
    // an action may add to pending_ and invalidate iterators. With now at 10, actions due at 9, 8
    // and 11 run as 8, then 9, and the last stays queued.
    for (;;) {
        auto due = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->at <= now &&
                (due == pending_.end() || it->at < due->at || (it->at == due->at && it->sequence < due->sequence))) {
                due = it;
            }
        }
        if (due == pending_.end()) return;
        // The action is moved out and its entry erased before it runs, so it cannot be found again
        // and may safely grow the vector.
        std::function<void()> fire = std::move(due->fire);
        pending_.erase(due);
        fire();  // may schedule more, may even be due now
    }
}

// Builds one line with the time first, then the kind and name, then the fields, as in
// {"t":12.5,"call":"SetConsent","personalised":true}. Calls without fields pass a null value,
// which the is_object test skips.
void AdNetworkSdk::Record(const char* kind, const char* name, nlohmann::ordered_json fields) {
    if (!record_.IsOpen()) return;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["t"] = Now();
    line[kind] = name;
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    }
    record_.Write(line.dump());
}

void AdNetworkSdk::RecordCall(const char* name) { Record("call", name, nlohmann::ordered_json()); }
void AdNetworkSdk::RecordCall(const char* name, nlohmann::ordered_json fields) {
    Record("call", name, std::move(fields));
}
void AdNetworkSdk::RecordNotification(const char* name) { Record("notification", name, nlohmann::ordered_json()); }
void AdNetworkSdk::RecordNotification(const char* name, nlohmann::ordered_json fields) {
    Record("notification", name, std::move(fields));
}

// Certain outcomes draw no number, so changing a rate from 1.0 to 0.9 shifts the later results of
// the same seed. Otherwise the top 24 of 32 bits become a value from 0 up to but not including 1:
// a draw of 1073741824 gives 4194304 / 16777216 = 0.25, which succeeds for a chance of 0.3 and
// fails for 0.25.
bool AdNetworkSdk::Roll(double chance) {
    if (chance >= 1.0) return true;
    if (chance <= 0.0) return false;
    // Built by hand so that a seed replays the same on every standard library.
    const double value = static_cast<double>(random_() >> 8) / 16777216.0;
    return value < chance;
}

// Uses up a draw only when there is a list to pick from. With three failures, a draw of 10 picks
// index 1.
AdNetworkError AdNetworkSdk::PickFailure(const AdKindConfig& kind) {
    if (kind.failures.empty()) return AdNetworkError{509, "No fill"};
    const AdNetworkFailure& failure = kind.failures[random_() % kind.failures.size()];
    return AdNetworkError{failure.code, failure.description};
}

AdNetworkPlacement AdNetworkSdk::Placement() const {
    const AdKindConfig& video = config_.rewardedVideo;
    return AdNetworkPlacement{video.placementName, video.rewardName, video.rewardAmount};
}

// Queued actions look their listener up when they fire, so after this they still run and are
// recorded, but call nobody.
void AdNetworkSdk::ClearListeners() {
    interstitialListener_ = {};
    rewardedListener_ = {};
    bannerListener_ = {};
}

bool AdNetworkSdk::IsInitialized(AdUnit unit) const { return initialized_[Index(unit)]; }

// --- initialisation ---

void AdNetworkSdk::ShouldTrackNetworkState(bool enabled) {
    RecordCall("ShouldTrackNetworkState", {{"enabled", enabled}});
}
void AdNetworkSdk::SetClientSideCallbacks(bool enabled) {
    RecordCall("SetClientSideCallbacks", {{"enabled", enabled}});
}

std::string AdNetworkSdk::GetAdvertiserId() {
    RecordCall("GetAdvertiserId");
    return config_.advertiserId;
}

void AdNetworkSdk::ValidateIntegration() {
    RecordCall("ValidateIntegration");
    engine::LogInfo("Ad network stand-in: integration valid");
}

std::string AdNetworkSdk::PluginVersion() {
    RecordCall("PluginVersion");
    return config_.pluginVersion;
}

void AdNetworkSdk::SetUserId(const std::string& userId) { RecordCall("SetUserId", {{"userId", userId}}); }

// The setting only labels later load and show records; it changes no roll and no timing.
void AdNetworkSdk::SetConsent(bool personalised) {
    personalised_ = personalised;
    RecordCall("SetConsent", {{"personalised", personalised}});
}

void AdNetworkSdk::Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) {
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (AdUnit unit : adUnits) units.push_back(UnitName(unit));
    // The app key identifies the app to the network; it is no secret, so the record keeps it.
    RecordCall("Init", {{"appKey", appKey}, {"adUnits", units}});
    // Thrown after the call is recorded but before any unit is marked, so a failed Init leaves the
    // units as they were.
    if (config_.failInitialization) throw std::runtime_error("Ad network stand-in: initialisation failed");
    for (AdUnit unit : adUnits) {
        // A unit repeated in the list or in a later Init must not start a second chain of video
        // loads or queue the availability list twice.
        if (initialized_[Index(unit)]) continue;
        initialized_[Index(unit)] = true;
        if (unit != AdUnit::REWARDED_VIDEO) continue;
        if (config_.rewardedVideo.availability.empty()) {
            LoadRewardedVideo();
        } else {
            // Times count from this call: entries at 0 and 10 in an Init at second 3 fall due at 3
            // and 13.
            for (const AvailabilityChange& change : config_.rewardedVideo.availability) {
                const bool available = change.available;
                After(change.at, [this, available] { ChangeAvailability(available); });
            }
        }
    }
}

// --- interstitials ---

bool AdNetworkSdk::IsInterstitialReady() {
    RecordCall("IsInterstitialReady", {{"result", interstitialReady_}});
    return interstitialReady_;
}

void AdNetworkSdk::LoadInterstitial() {
    RecordCall("LoadInterstitial", {{"personalised", personalised_}});
    // The load under way will answer for this request too.
    if (interstitialLoading_) return;
    // An ad already loaded is announced again without a new roll, and from the queue, so the
    // listener is not called inside this call.
    if (interstitialReady_) {
        After(0, [this] {
            RecordNotification("InterstitialAdReady");
            if (interstitialListener_.ready) interstitialListener_.ready();
        });
        return;
    }
    interstitialLoading_ = true;
    After(config_.interstitial.loadLatency, [this] {
        // Cleared before the listeners run, so that a loadFailed handler can ask for another load
        // straight away.
        interstitialLoading_ = false;
        if (Roll(config_.interstitial.fillRate)) {
            interstitialReady_ = true;
            RecordNotification("InterstitialAdReady");
            if (interstitialListener_.ready) interstitialListener_.ready();
        } else {
            const AdNetworkError error = PickFailure(config_.interstitial);
            RecordNotification("InterstitialAdLoadFailed", ErrorJson(error));
            if (interstitialListener_.loadFailed) interstitialListener_.loadFailed(error);
        }
    });
}

// The end of the show is delivered by Update, which keeps running because its frame system was
// registered to work during suspension.
void AdNetworkSdk::BeginShow(std::string_view kind, double seconds, bool closeButtonAfter) {
    showing_ = true;
    engine::FrameLoop::SetSuspended(true);
    engine::FullScreenAdOverlay::Show(kind, seconds, closeButtonAfter);
}

// The order matters: the roll comes last, so a show that could not start anyway uses no random
// number. A refusal leaves the loaded ad in place, and the caller may try it again.
std::optional<AdNetworkError> AdNetworkSdk::ShowRefusal(bool loaded, const char* notLoaded, const AdKindConfig& kind) {
    if (!loaded) return AdNetworkError{509, notLoaded};
    // An ad waiting to open counts as much as one on screen: two would overlap.
    if (showsInProgress_ > 0) return AdNetworkError{520, "Another ad is showing"};
    if (Roll(kind.showFailRate)) return PickFailure(kind);
    return std::nullopt;
}

void AdNetworkSdk::EndShow() {
    showing_ = false;
    engine::FullScreenAdOverlay::Hide();
    --showsInProgress_;
    engine::FrameLoop::SetSuspended(false);
}

void AdNetworkSdk::ShowInterstitial() {
    RecordCall("ShowInterstitial", {{"personalised", personalised_}});
    const AdKindConfig& kind = config_.interstitial;
    if (const auto error = ShowRefusal(interstitialReady_, "No interstitial loaded", kind)) {
        After(0, [this, error = *error] {
            RecordNotification("InterstitialAdShowFailed", ErrorJson(error));
            if (interstitialListener_.showFailed) interstitialListener_.showFailed(error);
        });
        return;
    }
    // The ad is spent as soon as its show is accepted, so the next one can be loaded while this
    // one is still waiting or on screen.
    interstitialReady_ = false;
    ++showsInProgress_;
    After(kind.openLatency, [this] {
        BeginShow("Interstitial", config_.interstitial.showLength);
        RecordNotification("InterstitialAdOpened");
        if (interstitialListener_.opened) interstitialListener_.opened();
        RecordNotification("InterstitialAdShowSucceeded");
        if (interstitialListener_.showSucceeded) interstitialListener_.showSucceeded();
        // Queued at opening, so the length counts from then: asked for at 10 with an open latency
        // of 2 and a length of 5, the ad closes at about 17.
        After(config_.interstitial.showLength, [this] {
            EndShow();
            RecordNotification("InterstitialAdClosed");
            if (interstitialListener_.closed) interstitialListener_.closed();
        });
    });
}

// --- rewarded videos ---

bool AdNetworkSdk::IsRewardedVideoAvailable() {
    RecordCall("IsRewardedVideoAvailable", {{"result", rewardedAvailable_}});
    return rewardedAvailable_;
}

// Only a real change is announced, so a list of true, true, false gives two notifications. The
// flag is set first, so a listener that asks sees the new state.
void AdNetworkSdk::ChangeAvailability(bool available) {
    if (rewardedAvailable_ == available) return;
    rewardedAvailable_ = available;
    RecordNotification("RewardedVideoAvailabilityChanged", {{"available", available}});
    if (rewardedListener_.availabilityChanged) rewardedListener_.availabilityChanged(available);
}

// The listener runs inside this call rather than from Update.
void AdNetworkSdk::SetRewardedVideoAvailable(bool available) { ChangeAvailability(available); }

// An unfilled load sends no notification; it queues another try after the same latency.
void AdNetworkSdk::LoadRewardedVideo() {
    After(config_.rewardedVideo.loadLatency, [this] {
        if (Roll(config_.rewardedVideo.fillRate)) {
            ChangeAvailability(true);
        } else {
            LoadRewardedVideo();  // the network keeps trying in the background
        }
    });
}

void AdNetworkSdk::ShowRewardedVideo() {
    RecordCall("ShowRewardedVideo", {{"personalised", personalised_}});
    const AdKindConfig& kind = config_.rewardedVideo;
    if (const auto error = ShowRefusal(rewardedAvailable_, "No rewarded video available", kind)) {
        After(0, [this, error = *error] {
            RecordNotification("RewardedVideoAdShowFailed", ErrorJson(error));
            if (rewardedListener_.showFailed) rewardedListener_.showFailed(error);
        });
        return;
    }
    ChangeAvailability(false);
    ++showsInProgress_;
    // Numbers start at 1, leaving 0 for "none waiting". If show 1 is withdrawn and show 2 accepted
    // before the first one's opening time, the old action finds 2 instead of 1 and does nothing.
    const std::uint64_t show = ++rewardedShows_;
    rewardedWaitingToOpen_ = show;
    After(kind.openLatency, [this, show] {
        if (rewardedWaitingToOpen_ != show) return;  // withdrawn
        rewardedWaitingToOpen_ = 0;
        BeginShow("Rewarded video", config_.rewardedVideo.showLength, config_.rewardedVideo.closeButton);
        RecordNotification("RewardedVideoAdOpened");
        if (rewardedListener_.opened) rewardedListener_.opened();
        RecordNotification("RewardedVideoAdStarted");
        if (rewardedListener_.started) rewardedListener_.started();
        After(config_.rewardedVideo.showLength, [this] {
            RecordNotification("RewardedVideoAdEnded");
            if (rewardedListener_.ended) rewardedListener_.ended();
            if (!config_.rewardedVideo.closeButton) {
                FinishRewardedVideo("countdown");
                return;
            }
            engine::FullScreenAdOverlay::ShowCloseButton();
            RecordNotification("RewardedVideoCloseButtonShown");
            // Update tests this flag before it runs the queue, so the press that closes the video
            // is first looked for in the next Update. With a timeout of 30, a button shown at
            // second 20 gives up at 50.
            awaitingClose_ = true;
            closeDeadline_ = Now() + config_.rewardedVideo.closeButtonTimeout;
        });
    });
}

void AdNetworkSdk::CancelRewardedVideo() {
    RecordCall("CancelRewardedVideo");
    if (rewardedWaitingToOpen_ == 0) return;
    rewardedWaitingToOpen_ = 0;
    // A withdrawn show never reaches EndShow, so its count is given back here; otherwise later
    // shows would be refused with 520. The queued opening stays in pending_ and is ignored by its
    // number.
    --showsInProgress_;
    RecordNotification("RewardedVideoAdShowCancelled");
    if (config_.rewardedVideo.availability.empty()) LoadRewardedVideo();
}

// Looks at the current frame only and does not check that a button is shown; Update asks only
// while awaitingClose_ is set. A pointer counts when it is released inside the button, whose place
// is worked out from the present screen size.
bool AdNetworkSdk::ClosePressed() {
    const engine::InputFrame& frame = engine::Input::CurrentFrame();
    for (const engine::KeyCode key : {engine::KeyCode::Escape, engine::KeyCode::Return, engine::KeyCode::Space}) {
        if (frame.keysDown[static_cast<std::size_t>(key)]) return true;
    }
    if (!frame.pointerUp) return false;
    const engine::Rect close = engine::FullScreenAdOverlay::CloseButtonRect(
        static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    return close.Contains(frame.pointerPosition);
}

void AdNetworkSdk::FinishRewardedVideo(const char* closedBy) {
    // Cleared first, so the next Update cannot finish the same video a second time.
    awaitingClose_ = false;
    const AdNetworkPlacement placement = Placement();
    auto rewarded = [this, placement] {
        RecordNotification("RewardedVideoAdRewarded", {{"placement", placement.placementName},
                                                       {"rewardName", placement.rewardName},
                                                       {"rewardAmount", placement.rewardAmount}});
        if (rewardedListener_.rewarded) rewardedListener_.rewarded(placement);
    };
    auto closed = [this, closedBy] {
        // The show ends before the closed listener is called, so that listener finds the game
        // resumed and may start another ad.
        EndShow();
        RecordNotification("RewardedVideoAdClosed", {{"closedBy", closedBy}});
        if (rewardedListener_.closed) rewardedListener_.closed();
    };
    // With the reward first, its listener runs while the video still counts as showing: a loaded
    // interstitial asked for there is refused with 520.
    if (config_.rewardedVideo.rewardBeforeClose) {
        rewarded();
        closed();
    } else {
        closed();
        rewarded();
    }
    if (config_.rewardedVideo.availability.empty()) LoadRewardedVideo();
}

// --- banners ---

void AdNetworkSdk::LoadBanner(std::int32_t width, std::int32_t height, bool top, const std::string& placementName) {
    RecordCall("LoadBanner", {{"width", width},
                              {"height", height},
                              {"position", top ? "TOP" : "BOTTOM"},
                              {"placement", placementName},
                              {"personalised", personalised_}});
    // There is no loading flag as for interstitials, so two calls give two separate answers.
    After(config_.banner.loadLatency, [this] {
        if (Roll(config_.banner.fillRate)) {
            RecordNotification("BannerAdLoaded");
            if (bannerListener_.loaded) bannerListener_.loaded();
        } else {
            const AdNetworkError error = PickFailure(config_.banner);
            RecordNotification("BannerAdLoadFailed", ErrorJson(error));
            if (bannerListener_.loadFailed) bannerListener_.loadFailed(error);
        }
    });
}

void AdNetworkSdk::HideBanner() { RecordCall("HideBanner"); }
void AdNetworkSdk::DestroyBanner() { RecordCall("DestroyBanner"); }
void AdNetworkSdk::OnApplicationPause(bool paused) { RecordCall("OnApplicationPause", {{"paused", paused}}); }

}  // namespace starhop::standin
