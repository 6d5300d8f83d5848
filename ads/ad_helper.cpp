/*
 * Turns the game's ad requests into calls on the providers and their notifications back into
 * caller callbacks and analytics events. Initialize creates and subscribes the providers; the
 * interstitial and rewarded lists are filled only when the last one has reported, so until then a
 * request finds no provider. A request stores its callbacks, starts at provider 0 and is guarded
 * by a time-out routine, while failure notifications move it to the next provider. Rewarded
 * requests are steered by openingRewardVideo, rewardRequestLive and fallbackForLateVideo, which
 * decide whether a late notification still counts and whether an interstitial takes the video's
 * place.
 */
#include "ads/ad_helper.h"

#include "ads/ads_iron_source.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "services/development.h"

// Sections: lifecycle and queries (instance, providers, initialisation, subscriptions) ·
// requests (interstitials, rewarded videos, their time-outs, banners) · notification handlers
// (interstitial, rewarded video, banner).

namespace starhop {

namespace {

void Log(const std::string& text) { Development::Log(text, 3); }

const char* BoolText(bool value) { return value ? "True" : "False"; }

// A rewarded request may end in its video or in the interstitial shown in its place; whichever
// closes first pays, the other finds the reward taken.
AdEvent::Listener PayingOnce(AdEvent::Listener onWatched) {
    // Wrapping an empty function would make a non-empty list that fails when raised; returning an
    // empty one keeps HasListeners() false.
    if (!onWatched) return {};
    // The flag sits behind a shared_ptr because the reward list is copied into the interstitial's
    // list: both copies must see the same flag, or video and interstitial would each pay.
    return [paid = std::make_shared<bool>(false), onWatched = std::move(onWatched)] {
        if (*paid) return;
        *paid = true;
        // Runs after the flag is set, so a close notification arriving from inside the callback
        // cannot pay again.
        onWatched();
    };
}

}  // namespace

// --- lifecycle and queries ---

AdHelper* AdHelper::Instance() {
    AdHelper* live = instance.Get();
    if (live == nullptr) engine::LogError("Adhelper instance is null, is this an error?");
    return live;
}

bool AdHelper::CanShowInterstitial() {
    // Looked up only for the error it logs when no instance lives; the answer is true either way.
    [[maybe_unused]] AdHelper* live = Instance();
    return true;
}

void AdHelper::Awake() { instance.Claim(*this); }

void AdHelper::OnDestroy() { instance.Release(*this); }

void AdHelper::OnApplicationPause(bool paused) {
    // Walks the map and not the request lists, so a provider that was left out of both lists still
    // hears about the pause.
    for (auto& [name, provider] : adsProvidersMap) provider->OnApplicationPaused(paused);
}

// False while the list is still empty, that is, until the providers have reported in. One provider
// with a video is enough, wherever it stands in the list.
bool AdHelper::RewardVideoAvailable() const {
    for (const AdsProvider* provider : rewardVideoProviders) {
        if (provider->IsRewardVideoAvailable()) return true;
    }
    return false;
}

// The map keeps ownership; callers get a plain pointer, null for an unknown name, that is valid as
// long as the map entry lives.
AdsProvider* AdHelper::GetAdsProvider(const std::string& name) const {
    const auto found = adsProvidersMap.find(name);
    return found == adsProvidersMap.end() ? nullptr : found->second.get();
}

bool AdHelper::IsAdsProviderInitialized(const std::string& adsProviderName) const {
    const AdsProvider* provider = GetAdsProvider(adsProviderName);
    // Interstitial readiness is taken as the sign of initialisation; an unknown name counts as not
    // initialised.
    return provider != nullptr && provider->IsInterstitialReady();
}

std::string AdHelper::RewardProviderName() const {
    // The index may stand past the end: with one provider, a failed show moves it from 0 to 1, and
    // 1 < 1 is false, so the name is empty instead of an out-of-range read. The sign is tested as
    // well because a negative index would turn into a huge size_t.
    const auto index = static_cast<std::size_t>(iRewardVideoProvider);
    return iRewardVideoProvider >= 0 && index < rewardVideoProviders.size() ? rewardVideoProviders[index]->Name()
                                                                            : std::string();
}

// Takes the handle by reference and empties it, so a second stop of the same member does nothing
// and a finished routine's handle is not kept.
void AdHelper::StopRoutineIfAny(engine::RoutineHandle& handle) {
    if (handle.IsValid()) StopRoutine(handle);
    handle = {};
}

void AdHelper::Initialize(const std::string& keyIronsource, UserPropertiesTracker* userPropertiesTracker) {
    // Only the first call has an effect. Subscribe adds listeners, so a second pass would make
    // every notification run its handler twice.
    if (initialized) return;
    initialized = true;
    if (!adsProvidersMap.empty()) return;
    for (const std::string& name : adsProviders) {
        // Names other than AdsIronSource::NAME create nothing and are logged later as unused; a
        // name listed twice creates one provider.
        if (name == AdsIronSource::NAME && !adsProvidersMap.contains(name)) {
            adsProvidersMap.emplace(name, std::make_unique<AdsIronSource>());
        }
    }
    nInitializedAdsProviders = 0;
    // Starts only after the map is complete, because OnAdsProviderInitialized compares its count
    // with the map's size. Creating and starting the providers one by one would let the first of
    // two finish the count at 1 of 1.
    for (auto& [name, provider] : adsProvidersMap) {
        // Must come before the start: a provider may raise OnInitialized before its first wait,
        // and that notification would be lost.
        Subscribe(*provider);
        StartRoutine(provider->Initialize(keyIronsource, userPropertiesTracker));
    }
    // The time-out handles stay empty until a request starts one; stopping an empty one is a no-op.
}

// The lambdas hold a bare `this`; that works because the mediator owns the providers through
// adsProvidersMap. Rewarded-video payment arrives under OnRewardedVideoAdRewarded and is handled
// by OnRewardVideoWatched.
void AdHelper::Subscribe(AdsProvider& provider) {
    provider.OnInitialized += [this] { OnAdsProviderInitialized(); };
    provider.OnInterstitialRequest += [this] { OnInterstitialRequest(); };
    provider.OnInterstitialRequestFailed += [this] { OnInterstitialFailed(); };
    provider.OnInterstitialRequestSuccess += [this] { OnInterstitialRequestSuccess(); };
    provider.OnInterstitialShowSuccess += [this] { OnInterstitialShowSuccess(); };
    provider.OnInterstitialShowFailed += [this] { OnInterstitialShowFailed(); };
    provider.OnInterstitialClosed += [this] { OnInterstitialClosed(); };
    provider.OnInterstitialRewareded += [this] { OnInterstitialRewareded(); };
    provider.OnInterstitialClicked += [this] { OnInterstitialClicked(); };
    provider.OnRewardVideoOpened += [this] { OnRewardVideoOpened(); };
    provider.OnRewardVideoClosed += [this] { OnRewardVideoClosed(); };
    provider.OnRewardedVideoAvailabilityChanged += [this] { OnRewardedVideoAvailabilityChanged(); };
    provider.OnRewardedVideoAdStarted += [this] { OnRewardedVideoAdStarted(); };
    provider.OnRewardedVideoAdEnded += [this] { OnRewardedVideoAdEnded(); };
    provider.OnRewardedVideoAdRewarded += [this] { OnRewardVideoWatched(); };
    provider.OnRewardedVideoAdShowFailed += [this] { OnRewardedVideoAdShowFailed(); };
    provider.OnRewardedVideoAdClicked += [this] { OnRewardVideoClicked(); };
    provider.OnBannerOpen += [this] { OnBannerOpen(); };
    provider.OnBannerWatched += [this] { OnBannerWatched(); };
    provider.OnBannerAdLoaded += [this] { OnBannerAdLoaded(); };
    provider.OnBannerAdClicked += [this] { OnBannerAdClicked(); };
    provider.OnBannerAdLoadFailed += [this] { OnBannerAdLoadFailed(); };
    provider.OnBannerAdLeftApplication += [this] { OnBannerAdLeftAppApplication(); };
    provider.OnBannerAdScreenDismissed += [this] { OnBannerAdScreenDismissed(); };
    provider.OnBannerAdScreenPresented += [this] { OnBannerAdScreenPresented(); };
}

// --- requests ---

void AdHelper::ShowInterstitial(AdEvent::Listener successCallback, AdEvent::Listener failCallback,
                                ClickShowAdsType type) {
    RequestInterstitial(AdEvent(std::move(successCallback)), AdEvent(std::move(failCallback)), type);
}

// Serves direct requests as well as interstitials standing in for a rewarded video. The lists come
// by value, so passing onRewardVideoWatched hands over a copy and leaves the rewarded request's
// own callbacks in place for a late video.
void AdHelper::RequestInterstitial(AdEvent successCallback, AdEvent failCallback, ClickShowAdsType type) {
    Log("Ads - Trigger interstitial");
    EventFullAds_Enter();
    clickShowAdsType = type;
    onIntertitialFailed.Replace(std::move(failCallback));
    onIntertitialWatched.Replace(std::move(successCallback));
    indexIntertitialAdsRetry = 0;
    // The chain of an earlier request must end here, or two chains would share one retry counter
    // and one handle.
    StopRoutineIfAny(TimeOutIntertitialRoutine);
    // Started before the provider check, so without any provider the chain still runs to its end
    // and raises the failure callback after about 12 seconds.
    TimeOutIntertitialRoutine = StartRoutine(TimeOutIntertitial());
    if (interstitialProviders.empty()) {
        Log("Ads - There is no interstitial provider");
        return;
    }
    EventFullAds_Click();
    EventFullAds_Request();
    iInterstitalProvider = 0;
    // Callbacks, index and time-out are in place by now, because a provider may answer from inside
    // this call.
    interstitialProviders[0]->ShowInterstitial();
    EventFullAds_User_All_Show();
}

// One link of the retry chain: waits, asks the first provider again, then either gives up or
// starts the next link. Showing, a failed show or closing stops the chain through
// TimeOutIntertitialRoutine.
engine::Routine AdHelper::TimeOutIntertitial() {
    co_await engine::WaitForSeconds{3.0F};
    // Read after the wait, when the member holds the handle StartRoutine returned for this link;
    // comparing it after the ask shows whether the request was ended or replaced meanwhile.
    const engine::RoutineHandle self = TimeOutIntertitialRoutine;
    ++indexIntertitialAdsRetry;
    iInterstitalProvider = 0;
    if (!interstitialProviders.empty()) interstitialProviders[0]->ShowInterstitial();
    // A provider answering inside the ask may already have ended this chain or started a new one.
    if (TimeOutIntertitialRoutine != self || !engine::Routines::IsRunning(self)) co_return;
    // With a limit of 3 the counter reads 1, 2, 3 and 4 after 3, 6, 9 and 12 seconds. Only 4 > 3
    // gives up, so the provider is asked again four times in all, the last time just before the
    // failure is raised.
    if (indexIntertitialAdsRetry > NumberRetryIntertitial) {
        EventFullAds_Fail_Load();
        indexIntertitialAdsRetry = 0;
        // The handle is emptied before the callback, so a request made from inside it can store
        // its own chain without it being stopped here afterwards.
        StopRoutineIfAny(TimeOutIntertitialRoutine);
        if (onIntertitialFailed.HasListeners()) onIntertitialFailed.Raise();
    } else {
        // Each link replaces the stored handle, so a handler that stops the member always reaches
        // the link now waiting.
        TimeOutIntertitialRoutine = StartRoutine(TimeOutIntertitial());
    }
}

// Asks the first provider directly: no callbacks are replaced, no event is sent and no time-out is
// started.
void AdHelper::TestInterstitial() {
    if (interstitialProviders.empty()) {
        Log("Ads - There is no interstitial provider");
        return;
    }
    iInterstitalProvider = 0;
    interstitialProviders[0]->ShowInterstitial();
}

void AdHelper::ShowRewardVideo(RewardType type, AdEvent::Listener onWatched, AdEvent::Listener onFailed) {
    clickShowAdsType = ClickShowAdsType::RewardVideoAds;
    EventVideoAds_Enter();
    // While a video is opening, a second request is dropped and its callbacks are neither stored
    // nor called; the first request keeps its own.
    if (openingRewardVideo) return;
    onRewardVideoFailed.Replace(AdEvent(std::move(onFailed)));
    onRewardVideoWatched.Replace(AdEvent(PayingOnce(std::move(onWatched))));
    typeReward = type;
    if (rewardVideoProviders.empty()) {
        Log("Ads - There is no rewarded video provider");
        return;
    }
    // The flags must be set before the provider is asked. It may fail inside the call, and
    // OnRewardedVideoAdShowFailed turns to an interstitial only while openingRewardVideo is set.
    openingRewardVideo = true;
    rewardRequestLive = true;
    fallbackForLateVideo = false;
    ShowVideoRewardAdsProgress();
    // A provider that failed inside the opening step has been handled by now.
    ++indexTimeout;
    StopRoutineIfAny(TimeOutRewardAdsRoutine);
    // The number ties the time-out to this request: if the index goes from 4 to 5, a routine still
    // waiting with 4 finds 5 and ends without touching the new request.
    TimeOutRewardAdsRoutine = StartRoutine(TimeOutVideoReward(indexTimeout));
}

// Both callers check that rewardVideoProviders is not empty; this method indexes it directly.
void AdHelper::ShowVideoRewardAdsProgress() {
    EventVideoAds_Click(typeReward);
    Log("Ads - Opening rewarded video from " + rewardVideoProviders[0]->Name());
    // Reset before the ask, since a failure inside ShowRewardVideo advances the index to find the
    // next provider.
    iRewardVideoProvider = 0;
    rewardVideoProviders[0]->ShowRewardVideo();
}

// Gives the video 3 seconds to open. After that a request with a failure callback gets an
// interstitial carrying the same two callbacks.
engine::Routine AdHelper::TimeOutVideoReward(std::int32_t countIndex) {
    indexTimeout = countIndex;
    co_await engine::WaitForSeconds{3.0F};
    if (indexTimeout != countIndex) co_return;
    Log(std::string("Ads - Loading rewarded video time out ") + BoolText(openingRewardVideo) + " isOpen " +
        BoolText(openingRewardVideo) + " callback " + onRewardVideoFailed.Describe());
    EventFullAds_Request_Fail("Time out");
    // The request was paid or handed over before the wait ended, for example when every provider
    // failed inside the opening step.
    if (!openingRewardVideo) co_return;
    // The request stays open: a video that opens late still pays when it closes (paying once
    // keeps the interstitial below from paying a second time).
    if (onRewardVideoFailed.HasListeners()) {
        EventVideoAds_Fail_Load();
        // Marks the interstitial as replaceable: OnRewardVideoOpened and CancelRewardVideo
        // withdraw it only while this is set.
        fallbackForLateVideo = true;
        RequestInterstitial(onRewardVideoWatched, onRewardVideoFailed, ClickShowAdsType::NoRewardCallIntertitial);
    }
    // Lets the caller ask again. rewardRequestLive stays set, and that is what makes a late open
    // or close still count.
    openingRewardVideo = false;
}

// Stops the re-asking and empties the interstitial's callbacks, so its closing or failing reaches
// nobody. The rewarded request's own lists are not touched, so the video can still pay.
void AdHelper::WithdrawFallbackInterstitial() {
    fallbackForLateVideo = false;
    Log("Ads - Rewarded video opened late; the interstitial in its place is withdrawn");
    StopRoutineIfAny(TimeOutIntertitialRoutine);
    onIntertitialWatched.Replace(AdEvent());
    onIntertitialFailed.Replace(AdEvent());
}

void AdHelper::CancelRewardVideo() {
    // Either flag is enough: after the time-out openingRewardVideo is false, but a video of the
    // live request could still open and pay.
    if (!rewardRequestLive && !openingRewardVideo) return;
    Log("Ads - Rewarded video request withdrawn");
    ++indexTimeout;  // a time-out still waiting finds itself outdated
    StopRoutineIfAny(TimeOutRewardAdsRoutine);
    StopRoutineIfAny(TimeLoadingRewardAdsRoutine);
    if (fallbackForLateVideo) WithdrawFallbackInterstitial();
    onRewardVideoWatched.Replace(AdEvent());
    onRewardVideoFailed.Replace(AdEvent());
    rewardRequestLive = false;
    openingRewardVideo = false;
    // Told last: if a provider answers with an opened or closed notification, rewardRequestLive is
    // already false and the callbacks are empty, so nothing is paid.
    for (AdsProvider* provider : rewardVideoProviders) provider->CancelRewardVideo();
}

// Reached when the last rewarded provider has failed. With one interstitial provider there are two
// outcomes: it is ready and takes over the request with its callbacks, or the video is tried again
// after a wait.
void AdHelper::CheckShowIntertitial() {
    for (std::size_t i = 0; i < interstitialProviders.size(); ++i) {
        if (interstitialProviders[i]->IsInterstitialReady()) {
            // Unlike the time-out's interstitial, this one ends the video's claim, so a video
            // opening later is ignored.
            rewardRequestLive = false;  // the interstitial carries the request from here
            RequestInterstitial(onRewardVideoWatched, onRewardVideoFailed, ClickShowAdsType::NoRewardCallIntertitial);
        } else {
            StopRoutineIfAny(TimeLoadingRewardAdsRoutine);
            // rewardRequestLive stays set here, which is what lets the routine try the video
            // again.
            TimeLoadingRewardAdsRoutine = StartRoutine(TimeLoadingRewardAds());
        }
    }
}

engine::Routine AdHelper::TimeLoadingRewardAds() {
    co_await engine::WaitForSeconds{10.0F};
    Log("Ads - Loading rewarded video time out 20 ");
    // The request may have been cancelled or paid during the 10 seconds, or a newer one may be
    // opening its own video; in those cases nothing is asked.
    if (rewardRequestLive && !openingRewardVideo && !rewardVideoProviders.empty()) ShowVideoRewardAdsProgress();
}

// Banners have no provider list of their own and go to the first rewarded provider. The reward
// type is not used.
void AdHelper::ShowBannerAds(RewardType /*type*/, AdsBannerPosition position, AdEvent::Listener onWatched,
                             AdEvent::Listener onFailed) {
    onBannerFailed.Replace(AdEvent(std::move(onFailed)));
    // Stored before the ask, because a load that fails at once raises OnBannerAdLoadFailed inside
    // the call.
    onBannerWatched.Replace(AdEvent(std::move(onWatched)));
    iRewardVideoProvider = 0;
    const AdsBannerSize size(350, 100);
    if (!rewardVideoProviders.empty()) rewardVideoProviders[0]->ShowbannerAds(size, position);
}

// Same path as ShowBannerAds, with the placement name passed on to the provider.
void AdHelper::ShowBannerAdsPlacement(RewardType /*type*/, AdsBannerPosition position, AdEvent::Listener onWatched,
                                      AdEvent::Listener onFailed, const std::string& placement) {
    onBannerFailed.Replace(AdEvent(std::move(onFailed)));
    onBannerWatched.Replace(AdEvent(std::move(onWatched)));
    iRewardVideoProvider = 0;
    const AdsBannerSize size(350, 100);
    if (!rewardVideoProviders.empty()) rewardVideoProviders[0]->ShowBannerAdsPlacement(size, position, placement);
}

void AdHelper::HideBannerAds() {
    // Addresses the same provider that the two show methods use.
    if (!rewardVideoProviders.empty()) rewardVideoProviders[0]->HideBannerAds();
}

// --- notification handlers ---

void AdHelper::OnAdsProviderInitialized() {
    ++nInitializedAdsProviders;
    // Waits for the last provider: with two in the map the first notification gives 1 < 2 and
    // returns, the second builds the lists.
    if (nInitializedAdsProviders < static_cast<std::int32_t>(adsProvidersMap.size())) return;
    // Follows adsProviders and not the map, which is sorted by name: the configured order becomes
    // the order in which providers are asked.
    for (const std::string& name : adsProviders) {
        AdsProvider* provider = GetAdsProvider(name);
        if (provider == nullptr) {
            Log("Ads - Ads provider " + name + " won't be used");
            continue;
        }
        // Readiness is asked once, at this moment; a provider that is not ready now stays out of
        // the list. The two kinds are judged separately, so a provider may serve only one of them.
        if (provider->IsInterstitialReady()) interstitialProviders.push_back(provider);
        if (provider->IsRewardVideoReady()) rewardVideoProviders.push_back(provider);
    }
}

void AdHelper::OnInterstitialRequest() {
    Log("Ads - OnInterstitialRequest");
    EventFullAds_Request_Fail("Request fail");
}

void AdHelper::OnInterstitialFailed() {
    Log("Ads - Cannot open interstitial from ");
    // Only the interstitial chain is concerned: a rewarded request waiting for its video keeps
    // its own time-out, or it would wait for good.
    ++iInterstitalProvider;
    const auto index = static_cast<std::size_t>(iInterstitalProvider);
    // With one provider the index goes from 0 to 1 and the walk ends; with two, the second is
    // asked. The time-out chain is left running and starts again from provider 0 at its next link.
    if (index < interstitialProviders.size()) {
        Log("Ads - Try to open interstitial from " + interstitialProviders[index]->Name());
        interstitialProviders[index]->ShowInterstitial();
    } else {
        Log("Ads - Opening interstitial completely failed");
    }
    // Runs at each failure notification, whether or not another provider was just asked.
    if (onIntertitialFailed.HasListeners()) {
        onIntertitialFailed.Raise();
        EventFullAds_Fail_Load();
    }
}

void AdHelper::OnInterstitialRequestSuccess() {
    Log("Ads - OnInterstitialRequestSuccess");
    EventFullAds_Request_Finish();
}

void AdHelper::OnInterstitialShowSuccess() {
    Log("Ads - OnInterstitialShowSuccess");
    // An ad on screen must not be asked for again; without this stop the chain would go on and
    // finally raise the failure callback.
    StopRoutineIfAny(TimeOutIntertitialRoutine);
    EventFullAds_Show(clickShowAdsType);
}

void AdHelper::OnInterstitialShowFailed() {
    Log("Ads - OnInterstitialShowFailed");
    StopRoutineIfAny(TimeOutIntertitialRoutine);
    EventFullAds_Fail_Load();
}

void AdHelper::OnInterstitialClosed() {
    Log("Ads - OnInterstitialClosed");
    StopRoutineIfAny(TimeOutIntertitialRoutine);
    // After a walk past the last provider the index names none, and no finish event is sent.
    if (static_cast<std::size_t>(iInterstitalProvider) < interstitialProviders.size())
        EventFullAds_Finish(clickShowAdsType);
    // Closing is what pays an interstitial. When it stands in for a rewarded video, this list
    // holds the copied reward callback with its shared flag.
    if (onIntertitialWatched.HasListeners()) onIntertitialWatched.Raise();
}

void AdHelper::OnInterstitialRewareded() { Log("Ads - OnInterstitialRewareded"); }

void AdHelper::OnInterstitialClicked() { Log("Ads - OnInterstitialClicked"); }

void AdHelper::OnRewardVideoOpened() {
    Log("Ads - OnRewardVideoOpened");
    if (!rewardRequestLive) return;  // a video of a request that ended or was withdrawn
    // Set again because the time-out may have cleared it before a late open; OnRewardVideoWatched
    // pays only while it is set.
    openingRewardVideo = true;
    // A video lasts longer than the 3-second time-out, which would otherwise put an interstitial
    // over it.
    StopRoutineIfAny(TimeOutRewardAdsRoutine);
    if (fallbackForLateVideo) WithdrawFallbackInterstitial();
    EventVideoAds_Show(typeReward, clickShowAdsType);
}

void AdHelper::OnRewardVideoClosed() {
    Log("Ads - OnRewardVideoClosed");
    // When OnRewardVideoWatched has already paid, the flag is false and the closing that follows
    // does nothing more.
    if (!rewardRequestLive) return;
    StopRoutineIfAny(TimeOutRewardAdsRoutine);
    // Cleared before the callback so that a new request made from inside it is not refused.
    openingRewardVideo = false;
    rewardRequestLive = false;
    if (onRewardVideoWatched.HasListeners()) onRewardVideoWatched.RaiseOnce();
}

void AdHelper::OnRewardedVideoAvailabilityChanged() { Log("Ads - OnRewardedVideoAvailabilityChanged"); }

void AdHelper::OnRewardedVideoAdStarted() {
    Log("Ads - OnRewardedVideoAdStarted");
    if (!rewardRequestLive) return;
    EventVideoAds_Show(typeReward, clickShowAdsType);
}

void AdHelper::OnRewardedVideoAdEnded() {
    Log("Ads - OnRewardedVideoAdEnded");
    StopRoutineIfAny(TimeOutRewardAdsRoutine);
    EventVideoAds_End();
}

void AdHelper::OnRewardVideoWatched() {
    Log("Ads - on reward video watched " + RewardProviderName());
    StopRoutineIfAny(TimeOutRewardAdsRoutine);
    if (!openingRewardVideo) return;
    // Both flags fall before the callback runs, so it may start a new request, and the closing
    // still to come finds nothing left to pay.
    openingRewardVideo = false;
    rewardRequestLive = false;
    if (onRewardVideoWatched.HasListeners()) onRewardVideoWatched.RaiseOnce();
    EventVideoAds_Finish(typeReward, clickShowAdsType);
}

// Walks to the next rewarded provider, and after the last one turns to an interstitial. With two
// providers the index goes 0 to 1 and the second is asked; its failure gives 2, and the walk is
// over.
void AdHelper::OnRewardedVideoAdShowFailed() {
    Log("Ads - Cannot open rewarded video from " + RewardProviderName());
    ++iRewardVideoProvider;
    const auto index = static_cast<std::size_t>(iRewardVideoProvider);
    if (index < rewardVideoProviders.size()) {
        Log("Ads - Try to open rewarded video from " + rewardVideoProviders[index]->Name());
        rewardVideoProviders[index]->ShowRewardVideo();
        // The flags and the running time-out stay as they are, so the time-out also covers the
        // provider just asked.
        return;
    }
    // False when the time-out has already dealt with this request; a failure arriving after it
    // must not start a second replacement.
    if (openingRewardVideo) {
        EventVideoAds_Fail_Load();
        CheckShowIntertitial();
        // Cleared so the caller can ask again and the delayed retry is not held back by its own
        // request.
        openingRewardVideo = false;
    }
}

void AdHelper::OnRewardVideoClicked() {
    Log("Ads - OnRewardVideoClicked");
    EventVideoAds_Click(typeReward);
}

void AdHelper::OnBannerWatched() {
    if (onBannerWatched.HasListeners()) onBannerWatched.Raise();
}

void AdHelper::OnBannerAdLoaded() { EventBannerAds_Show(); }

void AdHelper::OnBannerAdClicked() {
    Log("Ads - OnBannerAdClicked");
    EventBannerAds_Click();
}

void AdHelper::OnBannerAdLoadFailed() {
    // Reached for a load the network refused as well as for one that failed inside the provider's
    // call.
    if (onBannerFailed.HasListeners()) onBannerFailed.Raise();
}

}  // namespace starhop
