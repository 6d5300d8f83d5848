/*
 * Drives the ad network SDK behind the provider interface and translates its callbacks into the
 * provider's own notifications. Initialize starts each ad kind and installs its listener, so it
 * must run before any request. An interstitial is loaded first and shown later;
 * requestingInterstitial marks a load under way and showingInterstitial that it should be shown on
 * arrival. Consent is passed on before loads and shows, and exceptions during a show or a banner
 * load become failure notifications, so the mediator can move on.
 */
#include "ads/ads_iron_source.h"

#include <exception>
#include <stdexcept>

#include "ads/ad_services.h"
#include "engine/log.h"
#include "services/development.h"
#include "services/privacy_consent.h"

namespace starhop {

namespace {

// A function-local static is built at first use, so it does not depend on the order in which other
// files' globals are initialised.
std::optional<standin::AdNetworkConfig>& ConfigOverride() {
    static std::optional<standin::AdNetworkConfig> config;
    return config;
}

// The configuration is chosen when the SDK object is made; a later change of the override does not
// reach providers that already exist.
std::unique_ptr<standin::AdNetworkSdk> MakeSdk() {
    const auto& config = ConfigOverride();
    return std::make_unique<standin::AdNetworkSdk>(config ? *config : standin::LoadDefaultAdNetworkConfig());
}

void Log(const std::string& text) { Development::Log(text, 3); }

std::string ErrorText(const standin::AdNetworkError& error) {
    return std::to_string(error.code) + ", description : " + error.description;
}

}  // namespace

AdsIronSource::AdsIronSource() : sdk_(MakeSdk()) {}
// Takes ownership of a ready-made SDK object. It must not be null: the methods and the destructor
// use it unchecked.
AdsIronSource::AdsIronSource(std::unique_ptr<standin::AdNetworkSdk> sdk) : sdk_(std::move(sdk)) {}
// The installed listeners hold a bare `this`; they are removed before the members go, so no
// callback reaches a half-destroyed provider.
AdsIronSource::~AdsIronSource() { sdk_->ClearListeners(); }

// Affects providers constructed afterwards; an empty optional brings back the default
// configuration.
void AdsIronSource::SetStandInConfigOverride(std::optional<standin::AdNetworkConfig> config) {
    ConfigOverride() = std::move(config);
}

// A coroutine: the key is taken by value so that it lives in the coroutine's own frame and does
// not depend on the caller's string. Everything up to OnInitialized happens before the first wait.
engine::Routine AdsIronSource::Initialize(std::string keyIronsource, UserPropertiesTracker* userPropertiesTracker) {
    APP_KEY = std::move(keyIronsource);
    try {
        Development::Log("Ads - Initializing IronSource:" + APP_KEY, 2);
        initialized = false;
        sdk_->SetClientSideCallbacks(true);
        const std::string advertiserId = sdk_->GetAdvertiserId();
        Log("Ads - IronSource Advertiser Id : " + advertiserId);
        Log("Ads - IronSource validateIntegration");
        sdk_->ValidateIntegration();
        Log(sdk_->PluginVersion());
        Log("Ads - IronSource Init");
        sdk_->SetUserId(advertiserId);
        // Passed before the first ad kind is started, so the SDK knows the player's choice from
        // the beginning.
        PassConsent();
        InitAdKind(AdKind::Interstitial);
        if (AdServices::BuildSettings().is_banner_active) InitAdKind(AdKind::Banner);
        // With this setting on, the rewarded kind is not started here but at the end of the
        // routine, about two seconds later.
        if (AdServices::BuildSettings().is_intertitial_reward_active) {
            engine::LogInfo("Ads init notthing");
        } else {
            InitAdKind(AdKind::RewardedVideo);
        }
        OnEnabled();
        // Set last, so an exception in any step above leaves it false.
        initialized = true;
        if (userPropertiesTracker != nullptr) AdServices::SetUid(advertiserId);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): a failed start leaves the provider out
    }
    // Raised after a failed start too: the mediator counts one notification per provider and fills
    // its lists only when the count is complete, so a silent failure would block all the others.
    OnInitialized.Raise();
    co_await engine::WaitForSeconds{1.0F};
    try {
        // Loads an interstitial ahead of time without showing it, so the first request may find
        // one ready.
        RequestInterstial(false);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the next request loads again
    }
    if (AdServices::BuildSettings().is_intertitial_reward_active) {
        co_await engine::WaitForSeconds{1.0F};
        try {
            // InitAdKind ignores a kind that was already started, so this cannot start rewarded
            // videos twice.
            InitAdKind(AdKind::RewardedVideo);
        } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): like every start-up error of the network
        }
    }
}

// Starts one ad kind and installs its listener, at most once per kind. The flag is set before the
// SDK call, so a repeated call returns at once.
void AdsIronSource::InitAdKind(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            if (isInitInterstitialAds) return;
            isInitInterstitialAds = true;
            sdk_->Init(APP_KEY, {standin::AdUnit::INTERSTITIAL});
            SubscribeInterstitial();
            return;
        case AdKind::RewardedVideo:
            if (isInitRewardVideoAds) return;
            isInitRewardVideoAds = true;
            sdk_->Init(APP_KEY, {standin::AdUnit::REWARDED_VIDEO});
            SubscribeRewardedVideo();
            return;
        case AdKind::Banner:
            // The setting is checked here as well as in Initialize, so no caller can start banners
            // while they are switched off. The flag stays false in that case.
            if (isIniBannerAds || !AdServices::BuildSettings().is_banner_active) return;
            isIniBannerAds = true;
            sdk_->Init(APP_KEY, {standin::AdUnit::BANNER});
            SubscribeBanner();
            return;
    }
}

// Each SDK callback is tied to one method of this class. The lambdas capture `this`, which the
// destructor accounts for by clearing the listeners.
void AdsIronSource::SubscribeInterstitial() {
    standin::InterstitialListener listener;
    listener.ready = [this] { OnCallbackInterstitialAdReadyEvent(); };
    listener.loadFailed = [this](const standin::AdNetworkError& e) { OnCallbackInterstitialAdLoadFailedEvent(e); };
    listener.showSucceeded = [this] { OnCallbackInterstitialAdShowSucceededEvent(); };
    listener.showFailed = [this](const standin::AdNetworkError& e) { OnCallbackInterstitialAdShowFailEvent(e); };
    listener.clicked = [this] { OnCallbackInterstitialAdClickedEvent(); };
    listener.opened = [this] { OnCallbackInterstitialAdOpenedEvent(); };
    listener.closed = [this] { OnCallbackInterstitialAdClosedEvent(); };
    listener.rewarded = [this] { OnCallbackInterstitialAdRewardedEvent(); };
    sdk_->SetInterstitialListener(std::move(listener));
}

void AdsIronSource::SubscribeRewardedVideo() {
    standin::RewardedVideoListener listener;
    listener.opened = [this] { RewardedVideoAdOpenedEvent(); };
    listener.closed = [this] { RewardedVideoAdClosedEvent(); };
    // The only rewarded callback here that brings a yes-or-no value; the others carry a placement,
    // an error or nothing.
    listener.availabilityChanged = [this](bool canShowAd) { RewardedVideoAvailabilityChangedEvent(canShowAd); };
    listener.started = [this] { RewardedVideoAdStartedEvent(); };
    listener.ended = [this] { RewardedVideoAdEndedEvent(); };
    listener.rewarded = [this](const standin::AdNetworkPlacement& p) { RewardedVideoAdRewardedEvent(p); };
    listener.showFailed = [this](const standin::AdNetworkError& e) { RewardedVideoAdShowFailedEvent(e); };
    listener.clicked = [this](const standin::AdNetworkPlacement& p) { RewardedVideoAdClickedEvent(p); };
    sdk_->SetRewardedVideoListener(std::move(listener));
}

void AdsIronSource::SubscribeBanner() {
    standin::BannerListener listener;
    listener.loaded = [this] { OnBannerAdLoadedEvent(); };
    // A failed banner load reaches the mediator, so the caller's failure callback runs.
    listener.loadFailed = [this](const standin::AdNetworkError& e) { OnBannerAdLoadFailedEvent(e); };
    listener.clicked = [this] { OnBannerAdClickEvent(); };
    listener.leftApplication = [this] { OnBannerAdLeftApplicationEvent(); };
    listener.screenDismissed = [this] { OnBannerAdScreenDismissedEvent(); };
    listener.screenPresented = [this] { OnBannerAdScreenPresentedEvent(); };
    sdk_->SetBannerListener(std::move(listener));
}

void AdsIronSource::OnApplicationPaused(bool isPaused) {
    try {
        sdk_->OnApplicationPause(isPaused);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): pausing must never stop the game
    }
}

bool AdsIronSource::IsBannerReady() const { throw std::logic_error("AdsIronSource::IsBannerReady is not implemented"); }

bool AdsIronSource::IsRewardVideoAvailable() const { return sdk_->IsRewardedVideoAvailable(); }

void AdsIronSource::ShowInterstitial() {
    // An ask during a load is ignored, even when that load is only a preload. The ad then arrives
    // without being shown, and the mediator's next re-ask, at most 3 seconds later, finds it ready
    // and shows it.
    if (showingInterstitial || requestingInterstitial) return;
    if (sdk_->IsInterstitialReady()) {
        showingInterstitial = false;
        ShowReadyInterstitial();
    } else {
        // Nothing is loaded, so the load is started with the wish to show, and the ready callback
        // finishes the job.
        RequestInterstial(true);
    }
}

// Starts a fresh load with a fresh attempt count. thenShow tells the ready callback whether to
// show the ad at once or keep it for a later ShowInterstitial.
void AdsIronSource::RequestInterstial(bool thenShow) {
    nInterstitialAttempts = 0;
    showingInterstitial = thenShow;
    // Both flags are set before the SDK is called: if it answered from inside LoadInterstitial,
    // setting them afterwards would mark a finished load as still running.
    requestingInterstitial = true;
    PassConsent();
    sdk_->LoadInterstitial();
}

void AdsIronSource::ShowReadyInterstitial() {
    // Cleared before the SDK call, so an exception does not leave a wish to show that would block
    // later asks.
    showingInterstitial = false;
    try {
        PassConsent();
        sdk_->ShowInterstitial();
        OnInterstitialClicked.Raise();
    } catch (const std::exception&) {
        // The mediator takes this like a failed load: it asks the next provider and runs the
        // caller's failure callback.
        OnInterstitialRequestFailed.Raise();
    }
}

// Shows only a video the SDK already has. Having none and failing to show it end in the same
// notification, which may be raised before this method returns, so the mediator sets its own state
// before calling.
void AdsIronSource::ShowRewardVideo() {
    try {
        if (sdk_->IsRewardedVideoAvailable()) {
            PassConsent();
            sdk_->ShowRewardedVideo();
        } else {
            OnRewardedVideoAdShowFailed.Raise();
        }
    } catch (const std::exception&) {
        OnRewardedVideoAdShowFailed.Raise();
    }
}

void AdsIronSource::PassConsent() {
    // Asked at every request: the player may change the choice at any time.
    const bool personalised = PrivacyConsent::PersonalisedAdsAllowed();
    // The SDK is told only when the choice differs from the one last passed on, so calling this
    // before each request costs little.
    if (consentPassed_ == personalised) return;
    sdk_->SetConsent(personalised);
    // Recorded after the SDK call: if that throws, the old value stays and the next request passes
    // the choice on again.
    consentPassed_ = personalised;
}

void AdsIronSource::CancelRewardVideo() {
    try {
        sdk_->CancelRewardedVideo();
    } catch (const std::exception&) {
        // Logging is enough, because the mediator has emptied its callbacks before calling and
        // ignores an opening or closing of the withdrawn request.
        Log("[AdsIronSource] the rewarded video could not be withdrawn");
    }
}

// The common path of both banner methods; the one without a placement passes an empty name.
void AdsIronSource::LoadBanner(const AdsBannerSize& size, AdsBannerPosition position,
                               const std::string& placementName) {
    Log("[AdsIronSource] show banner");
    try {
        PassConsent();
        // The SDK takes the position as a yes or no: TOP gives true, any other position false.
        sdk_->LoadBanner(size.Width(), size.Height(), position == AdsBannerPosition::TOP, placementName);
    } catch (const std::exception&) {
        // Turns an exception into the same notification as a load refused by the network, so the
        // caller's failure callback runs in both cases.
        OnBannerAdLoadFailed.Raise();
    }
}

void AdsIronSource::ShowbannerAds(const AdsBannerSize& size, AdsBannerPosition position) {
    LoadBanner(size, position, {});
}

void AdsIronSource::ShowBannerAdsPlacement(const AdsBannerSize& size, AdsBannerPosition position,
                                           const std::string& placementName) {
    LoadBanner(size, position, placementName);
}

void AdsIronSource::HideBannerAds() { sdk_->HideBanner(); }
void AdsIronSource::DestroyBannerAds() { sdk_->DestroyBanner(); }

// --- SDK notifications ---

void AdsIronSource::OnCallbackInterstitialAdReadyEvent() {
    Log("Ads - IronSource interstitial ready");
    // Cleared first, so an ask made by a listener from here on is not turned away as still
    // loading.
    requestingInterstitial = false;
    // True only when ShowInterstitial started the load; a preloaded ad stays with the SDK until it
    // is asked for.
    if (showingInterstitial) ShowReadyInterstitial();
    OnInterstitialRequestSuccess.Raise();
}

void AdsIronSource::OnCallbackInterstitialAdLoadFailedEvent(const standin::AdNetworkError& error) {
    Log("Ads - IronSource interstitial not loaded, code: " + ErrorText(error));
    ++nInterstitialAttempts;
    // Counts the failures since the last RequestInterstial. Below the limit the load is repeated
    // at once and showingInterstitial is kept, so an ad that arrives on a later attempt is still
    // shown. At the limit both flags fall, and the next ShowInterstitial starts over with a count
    // of zero.
    if (nInterstitialAttempts >= MAX_INTERSTITIAL_ATTEMPTS) {
        showingInterstitial = false;
        requestingInterstitial = false;
    } else {
        sdk_->LoadInterstitial();
    }
    // Every failed attempt is reported, including those after which a new load has just been
    // started.
    OnInterstitialRequestFailed.Raise();
}

void AdsIronSource::OnCallbackInterstitialAdShowFailEvent(const standin::AdNetworkError& error) {
    Log("Ads - IronSource interstitial not shown, code :  " + ErrorText(error));
    if (OnInterstitialShowFailed.HasListeners()) OnInterstitialRequestFailed.Raise();
    // Loads a replacement without showing it, so a later ask can find one ready.
    RequestInterstial(false);
}

void AdsIronSource::OnCallbackInterstitialAdShowSucceededEvent() {
    Log("Ads - IronSource interstitial shown");
    OnInterstitialShowSuccess.Raise();
}

void AdsIronSource::OnCallbackInterstitialAdClickedEvent() {
    Log("Ads - IronSource interstitial clicked");
    OnInterstitialClicked.Raise();
}

void AdsIronSource::OnCallbackInterstitialAdOpenedEvent() { Log("Ads - IronSource interstitial opened"); }

void AdsIronSource::OnCallbackInterstitialAdClosedEvent() {
    Log("Ads - IronSource interstitial closed");
    // Here the mediator pays: it stops its time-out chain and raises the caller's success
    // callback, all before the next ad is loaded.
    OnInterstitialClosed.Raise();
    // Gets the next interstitial ready in advance; it waits until it is asked for.
    RequestInterstial(false);
}

void AdsIronSource::OnCallbackInterstitialAdRewardedEvent() {
    Log("Ads - IronSource interstitial rewarded");
    OnInterstitialRewareded.Raise();
}

void AdsIronSource::RewardedVideoAdOpenedEvent() {
    Log("Ads - IronSource rewarded video opened");
    // The mediator stops its 3-second time-out on this and withdraws an interstitial it had put in
    // the video's place.
    OnRewardVideoOpened.Raise();
}

void AdsIronSource::RewardedVideoAdClosedEvent() {
    Log("Ads - IronSource rewarded video closed");
    // The mediator pays here only if the rewarded callback has not already done so.
    OnRewardVideoClosed.Raise();
}

void AdsIronSource::RewardedVideoAvailabilityChangedEvent(bool canShowAd) {
    Log(std::string("Ads - IronSource rewarded video ready = ") + (canShowAd ? "True" : "False"));
    // The notification carries no value; the new state is only logged, and whoever needs it asks
    // IsRewardVideoAvailable.
    OnRewardedVideoAvailabilityChanged.Raise();
}

void AdsIronSource::RewardedVideoAdStartedEvent() {
    Log("Ads - IronSource rewarded video started");
    OnRewardedVideoAdStarted.Raise();
}

void AdsIronSource::RewardedVideoAdEndedEvent() {
    Log("Ads - IronSource rewarded video ended");
    OnRewardedVideoAdEnded.Raise();
}

void AdsIronSource::RewardedVideoAdRewardedEvent(const standin::AdNetworkPlacement& placement) {
    // Amount and name go into the log only; what the player receives is decided by the callback
    // stored with the request.
    Log("Ads - IronSource rewarded video rewarded: amount = " + std::to_string(placement.rewardAmount) +
        " name = " + placement.rewardName);
    OnRewardedVideoAdRewarded.Raise();
}

void AdsIronSource::RewardedVideoAdShowFailedEvent(const standin::AdNetworkError& error) {
    Log("Ads - IronSource rewarded video failed, code :  " + ErrorText(error));
    // The same notification that ShowRewardVideo raises when no video is available, so the
    // mediator handles an early and a late failure alike.
    OnRewardedVideoAdShowFailed.Raise();
}

void AdsIronSource::RewardedVideoAdClickedEvent(const standin::AdNetworkPlacement& /*placement*/) {
    Log("Ads - IronSource rewarded video clicked");
    OnRewardedVideoAdClicked.Raise();
}

void AdsIronSource::OnBannerAdLoadedEvent() {
    Log("Ads - IronSource banner loaded");
    // The mediator counts a loaded banner as shown and sends the show event from this.
    OnBannerAdLoaded.Raise();
}

void AdsIronSource::OnBannerAdLoadFailedEvent(const standin::AdNetworkError& /*error*/) {
    Log("Ads - IronSource banner loaded fail");
    OnBannerAdLoadFailed.Raise();
}

void AdsIronSource::OnBannerAdClickEvent() {
    Log("Ads - IronSource banner click");
    OnBannerAdClicked.Raise();
}

void AdsIronSource::OnBannerAdLeftApplicationEvent() {
    Log("Ads - IronSource banner left");
    // The mediator subscribes to this and to the two screen notifications below with handlers that
    // do nothing, so they only leave a log line.
    OnBannerAdLeftApplication.Raise();
}

void AdsIronSource::OnBannerAdScreenDismissedEvent() {
    Log("Ads - IronSource banner dissmiss");
    OnBannerAdScreenDismissed.Raise();
}

void AdsIronSource::OnBannerAdScreenPresentedEvent() {
    Log("Ads - IronSource banner present");
    OnBannerAdScreenPresented.Raise();
}

}  // namespace starhop
