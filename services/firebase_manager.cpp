/*
 * Connects the game to the cloud service: Init copies the editor switches into a shared block and
 * starts the dependency check, whose completion runs Initialise to switch on the chosen modules.
 * Completions hold that shared block or nothing, not the component, and queue their results on the
 * main thread, where waiting events are re-sent and listeners are raised. Events take a separate
 * path: names are cleaned, values converted into a reused buffer and passed on, with exceptions
 * ending in a log line. OnEnable attaches the consent and messaging handlers, and DetachHandlers
 * undoes that.
 */
#include "services/firebase_manager.h"

#include <exception>

#include "engine/log.h"
#include "services/analytic_service.h"
#include "services/development.h"
#include "services/do_on_main_thread.h"
#include "services/game_initial_manager.h"
#include "services/privacy_consent.h"

namespace starhop {
namespace {

standin::CloudService& Service() { return standin::CloudService::Instance(); }

// Whether the start-up manager lets its lines through; without one there is no record, so yes.
bool CanShowStartupLog() {
    const auto* startup = engine::FindFirstObjectByType<GameInitialManager>();
    return startup == nullptr || startup->IsCanShowLog();
}

void LogFailure(const std::exception& failure) {
    engine::LogError(std::string("Firebase LogEvent Exception:") + failure.what());
}

}  // namespace

// Made in the constructor because the readiness and status getters dereference it, and they may be
// asked before Init.
FirebaseManager::FirebaseManager() : shared_(std::make_shared<Shared>()) {}

void FirebaseManager::Init() {
    // The three switches and the expiry are plain fields, not atomics, so they are written before
    // the check starts and its completion can read them. Editor values changed after this point do
    // not affect a check already under way.
    shared_->enableMessage = enableFirebaseCloudMessage;
    shared_->enableRemoteConfig = enableFirebaseRemoteConfig;
    shared_->enableAnalytic = enableFirebaseAnalytic;
    shared_->fetchExpireHours = remoteConfigFetchTimeExpire;
    shared_->analyticsConsent = PrivacyConsent::AnalyticsAllowed();
    // Captures the shared block by value and not this, so a completion that arrives after the
    // component is destroyed still has valid state to write to.
    Service().CheckAndFixDependenciesAsync([shared = shared_](standin::DependencyStatus status) {
        shared->status = status;
        if (status != standin::DependencyStatus::Available) {
            engine::LogError("Could not resolve all Firebase dependencies: " +
                             std::string(standin::DependencyStatusName(status)));
            // analyticsReady stays false on this path, so the dispatcher goes on queueing events,
            // and onCheckFirebaseDependencyFinish is not raised.
            return;
        }
        Initialise(shared);
    });
}

// Static because it runs inside the dependency check's completion, off the main thread: it may use
// the shared block and the service, but no component members.
void FirebaseManager::Initialise(const std::shared_ptr<Shared>& shared) {
    engine::LogInfo("Velmora InitializeFirebase");
    if (shared->enableAnalytic) {
        // Collection follows the player's choice; it stays off until they have made one.
        Service().SetAnalyticsCollectionEnabled(shared->analyticsConsent.load());
        // Set after the collection switch, since a true value lets the dispatcher send straight
        // away and lets PassConsent forward later choices itself.
        shared->analyticsReady = true;
    }
    if (shared->enableMessage) {
        Service().SubscribeAsync(topic);
        Development::Log("Firebase Messaging Initialized", 3);
    }
    if (shared->enableRemoteConfig) {
        standin::RemoteConfigSettings settings = Service().GetSettings();
        settings.isDeveloperMode = true;
        Service().SetSettings(settings);
        StartFetch(shared->fetchExpireHours);
        Development::Log("RemoteConfig configured and ready!", 3);
    }
    // Readiness is copied when the task is queued. It is false when the analytics switch is off,
    // in which case the re-send is skipped but listeners still hear that the check passed.
    // IsInstanceValid is asked first so that this task does not itself call for a dispatcher that
    // is not there.
    DoOnMainThread::QueueOnMainThread([ready = shared->analyticsReady.load()] {
        // Events kept while the back-end started go out before anyone hears it is ready.
        if (ready && AnalyticService::IsInstanceValid())
            AnalyticService::Instance().ReSendEventFailedFirebaseEventQueue();
        if (onCheckFirebaseDependencyFinish.HasListeners()) onCheckFirebaseDependencyFinish.Raise(true);
    });
}

// Uses the component's current expiry, whereas the fetch made during start-up uses the value Init
// copied.
void FirebaseManager::FetchRemoteDataData(bool /*isTest*/) { StartFetch(remoteConfigFetchTimeExpire); }

void FirebaseManager::StartFetch(float expireHours) {
    Development::Log("RemoteConfig Fetching data...", 3);
    // ratio<3600> makes the unit hours, so an expiry of 0.5 means 1800 seconds and 12 means 43200.
    // The callback captures nothing, so it does not depend on the component's lifetime.
    Service().FetchAsync(std::chrono::duration<double, std::ratio<3600>>(static_cast<double>(expireHours)),
                         [](const standin::FetchTaskResult& task) {
                             // Starts as an error, and only a task that was neither cancelled nor
                             // faulted clears it.
                             bool isError = true;
                             if (task.cancelled) {
                                 engine::LogInfo("RemoteConfig Fetch canceled.");
                             } else if (task.faulted) {
                                 engine::LogInfo("RemoteConfig Fetch encountered an error.");
                             } else {
                                 isError = false;
                             }
                             DoOnMainThread::QueueOnMainThread([isError] { HandleFetchResult(isError); });
                         });
}

// Judges the fetch in two stages: first whether the task itself ended normally, then what the
// service reports as its last fetch status. Fetched values are activated only in the Success case.
void FirebaseManager::HandleFetchResult(bool isError) {
    if (isError) {
        if (CanShowStartupLog()) Development::Log("Firebase RemoteConfig Fetch Error", 3);
        if (onRemoteConfigFetchComplete.HasListeners()) onRemoteConfigFetchComplete.Raise(false);
        return;
    }
    Development::Log(
        "Firebase RemoteConfig Fetch completed successfully!, Developer to do with Firebase Remote Config Here", 3);
    const standin::FetchInfo info = Service().Info();
    switch (info.lastFetchStatus) {
        case standin::LastFetchStatus::Pending:
            Development::Log("RemoteConfig Latest Fetch call still pending.", 3);
            break;
        case standin::LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == standin::FetchFailureReason::Throttled) {
                Development::Log(
                    "RemoteConfig Fetch throttled until " + standin::FormatLocalTime(info.throttledEndTime), 3);
            } else if (info.lastFetchFailureReason == standin::FetchFailureReason::Error) {
                Development::Log("RemoteConfig Fetch failed for unknown reason", 3);
            }
            break;
        case standin::LastFetchStatus::Success:
            // Fetched values are not served by the getters until activated, so this has to precede
            // the Raise below, where listeners may read them.
            Service().ActivateFetched();
            Development::Log("RemoteConfig Remote data loaded and ready (last fetch time " +
                                 standin::FormatLocalTime(info.fetchTime) + ").",
                             3);
            break;
    }
    if (onRemoteConfigFetchComplete.HasListeners()) onRemoteConfigFetchComplete.Raise(true);
}

void FirebaseManager::LogEvent(std::string_view eventName) {
    try {
        Service().LogEvent(eventName);
    } catch (const std::exception& failure) {
        // Logged and swallowed, so a failing analytics call does not unwind into the code that
        // reported the event.
        LogFailure(failure);
    }
}

void FirebaseManager::LogEvent(std::string_view eventName, std::span<const standin::ServiceParameter> para) {
    try {
        Service().LogEvent(eventName, para);
    } catch (const std::exception& failure) {
        LogFailure(failure);
    }
}

// Turns the map into service parameters, cleaning the event name and each key the same way: "level
// start-time" becomes "level_start_time". A name the caller has already cleaned passes through
// unchanged. An empty map is sent as a bare event name.
void FirebaseManager::LogEvent(std::string_view eventName, const AnalyticParams& para) {
    AnalyticService::ValidateFirebaseName(eventName, name_);
    if (para.empty()) {
        LogEvent(name_);
        return;
    }
    try {
        // Sized to exactly this event, because the whole vector is sent: after an event with five
        // parameters, one with two must not carry three old ones. Entries that remain keep their
        // old contents, so both name and value are overwritten below.
        params_.resize(para.size());
        std::size_t i = 0;
        for (const auto& [key, value] : para) {
            standin::ServiceParameter& parameter = params_[i++];
            AnalyticService::ValidateFirebaseName(key, parameter.name);
            // Integers and doubles keep their type for the service; any other kind of value goes
            // as text.
            if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                parameter.value = *integer;
            } else if (const auto* real = std::get_if<double>(&value)) {
                parameter.value = *real;
            } else {
                // The entry may still hold the previous event's value. If that was text, its
                // string is cleared and its buffer reused; if it was a number, get_if gives null
                // and emplace switches the entry to an empty string.
                auto* text = std::get_if<std::string>(&parameter.value);
                if (text == nullptr) text = &parameter.value.emplace<std::string>();
                text->clear();
                AppendValueText(value, *text);
            }
        }
    } catch (const std::exception& failure) {
        LogFailure(failure);
        // The event is dropped whole rather than sent with some parameters unconverted; the
        // half-filled buffer is rewritten by the next event.
        return;
    }
    LogEvent(name_, std::span<const standin::ServiceParameter>(params_));
}

std::int32_t FirebaseManager::GetIntValueRemoteConfig(std::string_view name) const {
    // For example, 4294967301, which is 2^32 + 5, comes back as 5.
    return static_cast<std::int32_t>(Service().GetValue(name).LongValue());  // keeps the low 32 bits
}

float FirebaseManager::GetFloatValueRemoteConfig(std::string_view name) const {
    // A float holds about seven significant digits, so a remote value of 16777217 is returned as
    // 16777216.
    return static_cast<float>(Service().GetValue(name).DoubleValue());
}

std::string FirebaseManager::GetStringValueRemoteConfig(std::string_view name) const {
    return Service().GetValue(name).StringValue();
}

bool FirebaseManager::GetBoolValueRemoteConfig(std::string_view name) const {
    return Service().GetValue(name).BooleanValue();
}

void FirebaseManager::DisplayAllKeys() const {
    Development::Log("RemoteConfig Current Keys:", 3);
    for (const std::string& key : Service().Keys()) Development::Log("Firebase Remotes Key:" + key, 3);
}

// Reads only the message and no component state, which matters because it runs on the service's
// delivering thread.
void FirebaseManager::OnMessageReceived(const standin::ReceivedMessage& e) {
    if (e.notification) {
        engine::LogInfo("title: " + e.notification->title);
        engine::LogInfo("body: " + e.notification->body);
    }
    if (!e.from.empty()) engine::LogInfo("from: " + e.from);
    if (!e.link.empty()) engine::LogInfo("link: " + e.link);
    if (!e.data.empty()) {
        engine::LogInfo("data:");
        for (const auto& [key, value] : e.data) engine::LogInfo("  " + key + ": " + value);
    }
}

void FirebaseManager::OnTokenReceived(const std::string& /*token*/) {
    // The token identifies this device to the messaging service: never logged.
    engine::LogInfo("Received Registration Token");
}

void FirebaseManager::PassConsent() {
    const bool allowed = PrivacyConsent::AnalyticsAllowed();
    // Stored even when the service is not up yet, because Initialise reads this flag to choose the
    // first collection setting. Once analytics is ready, the choice is passed on directly as well.
    shared_->analyticsConsent = allowed;
    if (shared_->analyticsReady) Service().SetAnalyticsCollectionEnabled(allowed);
}

void FirebaseManager::OnEnable() {
    Service().SetTokenRegistrationOnInitEnabled(true);
    // Clears earlier registrations first, so enabling twice does not leave two sets of handlers
    // and log each message twice.
    DetachHandlers();
    consentHandler_ = PrivacyConsent::Changed().Add([this] { PassConsent(); });
    messageHandler_ = Service().AddMessageReceived([this](const standin::ReceivedMessage& e) { OnMessageReceived(e); });
    tokenHandler_ = Service().AddTokenReceived([this](const std::string& token) { OnTokenReceived(token); });
}

void FirebaseManager::OnDisable() { DetachHandlers(); }

// Detached in every case: the handlers point at this component.
void FirebaseManager::OnDestroy() { DetachHandlers(); }

void FirebaseManager::DetachHandlers() {
    // Zero marks a handler that is not attached. The ids are reset below because disabling and
    // then destroying the component runs this twice.
    if (messageHandler_ != 0) Service().RemoveMessageReceived(messageHandler_);
    if (tokenHandler_ != 0) Service().RemoveTokenReceived(tokenHandler_);
    PrivacyConsent::Changed().Remove(consentHandler_);
    consentHandler_ = 0;
    messageHandler_ = 0;
    tokenHandler_ = 0;
}

}  // namespace starhop
