/*
 * Sends analytics events to several back-ends and keeps the ones a back-end cannot take yet.
 * LogEvent turns the module value into a route and passes the event to each back-end the route
 * reaches, where Deliver sends it or puts it in that back-end's queue. One journal, shared by all
 * the queues, mirrors them on disk, so code that changes a queue must also tell the journal. Awake
 * has to run first to refill the queues from that journal, and OnDestroy closes it.
 */
#include "services/analytic_service.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"
#include "engine/paths.h"
#include "services/analytics_providers.h"
#include "services/privacy_consent.h"

namespace starhop {
namespace {

constexpr std::string_view kStars = "************************************************************************";
static_assert(kStars.size() == 72, "the debug frame line holds 72 asterisks");

}  // namespace

// Facebook has no flag in a route, so ENGINE_FACEBOOK_FIREBASE gives the same route as
// ENGINE_FIREBASE: engine and Firebase, without AppsFlyer.
AnalyticRoute RouteOf(ANALYTIC_MODULE type) {
    switch (type) {
        case ANALYTIC_MODULE::ENGINE: return {true, false, false};
        case ANALYTIC_MODULE::FIREBASE: return {false, true, false};
        case ANALYTIC_MODULE::APPSFLYER: return {false, false, true};
        case ANALYTIC_MODULE::ENGINE_FIREBASE:
        case ANALYTIC_MODULE::ENGINE_FACEBOOK_FIREBASE:
        case ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER: return {true, true, false};
        case ANALYTIC_MODULE::ENGINE_APPFLYER:
        case ANALYTIC_MODULE::ENGINE_APPFLYER_FACEBOOK: return {true, false, true};
        case ANALYTIC_MODULE::ENGINE_FACEBOOK: return {false, false, false};  // no caller uses it
        // FACEBOOK on its own reaches all three back-ends, and so does a number outside the enum,
        // through the default.
        case ANALYTIC_MODULE::ALL:
        case ANALYTIC_MODULE::FACEBOOK:
        case ANALYTIC_MODULE::ENGINE_FIREBASE_APPSFLYER:
        default: return {true, true, true};
    }
}

// Replaces spaces and hyphens one for one, so "song-start ad" becomes "song_start_ad"; other
// characters and the length stay as they are. Writing into the caller's string lets its buffer be
// used again.
void AnalyticService::ValidateFirebaseName(std::string_view inputStr, std::string& out) {
    out.assign(inputStr);
    for (char& c : out) {
        if (c == ' ' || c == '-') c = '_';
    }
}

std::string AnalyticService::ValidateFirebaseName(std::string_view inputStr) {
    std::string out;
    ValidateFirebaseName(inputStr, out);
    return out;
}

// The providers get a reference to this service while backEnds_ is still empty, so a back-end
// lookup made during their creation finds nothing.
AnalyticService::AnalyticService() {
    for (std::unique_ptr<AnalyticsProvider>& provider : AnalyticsProviders(*this))
        backEnds_.push_back(BackEnd{std::move(provider), {}});
}

void AnalyticService::LogEvent(std::string_view customEventName, const AnalyticParams* eventData,
                               ANALYTIC_MODULE type) {
    // Without the player's consent nothing is sent, journalled or even written to the debug log.
    if (!isEnableAnalytics || !PrivacyConsent::AnalyticsAllowed()) return;
    // The debug lines come before the routing, so they also show an event whose route reaches no
    // back-end.
    if (isShowDebugLog) WriteDebugLines(customEventName, eventData);
    const AnalyticRoute route = RouteOf(type);
    for (BackEnd& backEnd : backEnds_) {
        if (backEnd.provider->Reached(route)) Deliver(backEnd, customEventName, eventData);
    }
}

void AnalyticService::WriteDebugLines(std::string_view eventName, const AnalyticParams* eventData) {
    // One buffer is refilled for each line, and AppendValueText adds to what is there, so the
    // prefix must go in first. A parameter "level" of 7 prints as "PARA NAME: level - PARA VALUE:
    // 7".
    scratch_.assign("==========EVENT NAME: ").append(eventName).append("=========");
    engine::LogInfo(scratch_);
    if (eventData == nullptr) return;
    engine::LogInfo(kStars);
    for (const auto& [name, value] : *eventData) {
        scratch_.assign("PARA NAME: ").append(name).append(" - PARA VALUE: ");
        try {
            AppendValueText(value, scratch_);
        } catch (const std::exception&) {
            // A parameter without a value shows as empty here; the back-ends report it.
        }
        engine::LogInfo(scratch_);
    }
    engine::LogInfo(kStars);
}

void AnalyticService::OnAnalyticLogEvent(const CustomEvent& obj) {
    LogEvent(obj.eventName, &obj.eventParams, ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER);
}

void AnalyticService::Deliver(BackEnd& backEnd, std::string_view eventName, const AnalyticParams* eventData) {
    if (!backEnd.provider->Ready()) {
        // The event is stored under the provider's own module, not the one the caller named,
        // because StoreFailedEvent finds the queue again by that value.
        StoreFailedEvent(AnalycticEventData(eventName, eventData, backEnd.provider->Module()));
        return;
    }
    // Events that waited go out ahead of the new one, so a back-end that stays ready receives them
    // in the order they were logged.
    if (!backEnd.queue.empty()) Resend(backEnd);
    backEnd.provider->Send(eventName, eventData);
}

void AnalyticService::AppsFlyerLogEvent(std::string_view eventName, const AnalyticParams* para) {
    if (BackEnd* backEnd = BackEndOf(ANALYTIC_MODULE::APPSFLYER)) Deliver(*backEnd, eventName, para);
}

void AnalyticService::SetIsInitAppFlyerSuccess(bool value) {
    isInitAppFlyerSuccess = value;
    // Resending here spares the waiting events from having to wait for the next AppsFlyer event; a
    // false value leaves the queue alone.
    if (value) ReSendEventFailedAppflyerEventQueue();
}

AnalyticService::BackEnd* AnalyticService::BackEndOf(ANALYTIC_MODULE module) {
    const auto found = std::find_if(backEnds_.begin(), backEnds_.end(),
                                    [module](const BackEnd& each) { return each.provider->Module() == module; });
    return found != backEnds_.end() ? &*found : nullptr;
}

// These names are what the journal stores, so renaming a provider makes Awake put its waiting
// events in the Firebase queue.
AnalyticService::BackEnd* AnalyticService::BackEndNamed(std::string_view name) {
    const auto found = std::find_if(backEnds_.begin(), backEnds_.end(),
                                    [name](const BackEnd& each) { return each.provider->Name() == name; });
    return found != backEnds_.end() ? &*found : nullptr;
}

void AnalyticService::Awake() {
    // Registered before the folder check, so a withdrawn consent clears the queues even when there
    // is no data folder and no journal was opened.
    consentHandler_ = PrivacyConsent::Changed().Add([this] { OnConsentChanged(); });
    const std::filesystem::path folder = engine::DataDir();
    if (folder.empty()) return;
    for (WaitingEvent& event : journal_.Open(folder / WaitingEventJournal::kFileName, kFailedEventQueueLimit)) {
        // A name no back-end has waits for the remote-config service, as the oldest journals did.
        BackEnd* backEnd = BackEndNamed(event.backEnd);
        if (backEnd == nullptr) backEnd = BackEndOf(ANALYTIC_MODULE::FIREBASE);
        if (backEnd == nullptr) continue;
        // These events came from the journal, so they are queued without another Added call. A
        // null pointer keeps an event without parameters distinct from one with an empty set.
        backEnd->queue.emplace_back(event.eventName, event.eventData ? &*event.eventData : nullptr,
                                    backEnd->provider->Module());
    }
}

void AnalyticService::OnDestroy() {
    // The handler captures this, so it must be gone before the service is.
    PrivacyConsent::Changed().Remove(consentHandler_);
    journal_.Close();
}

void AnalyticService::OnConsentChanged() {
    if (PrivacyConsent::AnalyticsAllowed()) return;
    // Refused: what waits to be sent again from earlier goes too, from memory and from disk.
    for (BackEnd& backEnd : backEnds_) backEnd.queue.clear();
    // The queues are already empty here, which is what the true argument tells the journal.
    if (journal_.NeedsRewrite(true)) journal_.Rewrite({});
}

void AnalyticService::ReportDropped(BackEnd& backEnd) {
    if (backEnd.dropped == 0) return;
    engine::LogWarning("AnalyticService: " + std::to_string(backEnd.dropped) + " waiting " +
                       std::string(backEnd.provider->Name()) + " events were dropped, over the limit of " +
                       std::to_string(kFailedEventQueueLimit));
    backEnd.dropped = 0;
}

void AnalyticService::AfterResend(BackEnd& backEnd) {
    bool nothingWaits = true;
    for (const BackEnd& each : backEnds_) nothingWaits = nothingWaits && each.queue.empty();
    // Only an empty queue ends an overflow: the next one may warn again, and the total lost is
    // reported once.
    if (backEnd.queue.empty()) {
        backEnd.overflowReported = false;
        ReportDropped(backEnd);
    }
    if (!journal_.NeedsRewrite(nothingWaits)) return;
    std::vector<WaitingEvent> waiting;
    // The journal is shared, so a rewrite after one back-end's resend must carry the waiting
    // events of all the others too. Order is kept within each back-end.
    for (const BackEnd& each : backEnds_) {
        for (const AnalycticEventData& data : each.queue) {
            waiting.push_back(WaitingEvent{std::string(each.provider->Name()), data.eventName, data.eventData});
        }
    }
    journal_.Rewrite(waiting);
}

// Adds an event to its back-end's queue, which never grows past the limit: when full, the oldest
// event makes room for the new one. The warning appears once per overflow, while dropped counts
// each loss for the later report.
void AnalyticService::StoreFailedEvent(AnalycticEventData data) {
    BackEnd* backEnd = BackEndOf(data.type);
    if (backEnd == nullptr) return;
    std::deque<AnalycticEventData>& queue = backEnd->queue;
    const std::string_view name = backEnd->provider->Name();
    if (queue.size() >= kFailedEventQueueLimit) {
        if (!backEnd->overflowReported) {
            backEnd->overflowReported = true;
            engine::LogWarning("AnalyticService: " + std::string(name) + " is not ready and its queue of " +
                               std::to_string(kFailedEventQueueLimit) +
                               " waiting events is full; dropping the oldest, first \"" + queue.front().eventName +
                               "\"");
        }
        // Removed only after the warning, which reads the name of the front event.
        queue.pop_front();
        ++backEnd->dropped;
        journal_.Dropped(name);
    }
    // The journal entry copies from data, so it has to be made before data is moved into the
    // queue.
    journal_.Added(WaitingEvent{std::string(name), data.eventName, data.eventData});
    queue.push_back(std::move(data));
}

void AnalyticService::Resend(BackEnd& backEnd) {
    if (!PrivacyConsent::AnalyticsAllowed()) return;
    // Ready is asked again before each event, so the loop stops with the rest still queued if the
    // back-end drops out midway.
    while (!backEnd.queue.empty() && backEnd.provider->Ready()) {
        const AnalycticEventData& oldest = backEnd.queue.front();
        backEnd.provider->Send(oldest.eventName, oldest.eventData ? &*oldest.eventData : nullptr);
        // The event leaves the queue and is marked in the journal only after Send, which reads it
        // through a reference into the queue. A process killed in between leaves it unmarked, so
        // it may be sent twice rather than lost.
        backEnd.queue.pop_front();
        journal_.Sent(backEnd.provider->Name());
    }
    AfterResend(backEnd);
}

void AnalyticService::ReSendEventFailedFirebaseEventQueue() {
    if (BackEnd* backEnd = BackEndOf(ANALYTIC_MODULE::FIREBASE)) Resend(*backEnd);
}

void AnalyticService::ReSendEventFailedAppflyerEventQueue() {
    if (BackEnd* backEnd = BackEndOf(ANALYTIC_MODULE::APPSFLYER)) Resend(*backEnd);
}

void AnalyticService::OnApplicationQuit() {
    // AfterResend reports losses only once a queue is empty, so a queue that never emptied gets
    // its count reported here.
    for (BackEnd& backEnd : backEnds_) ReportDropped(backEnd);
    journal_.Flush();
    for (BackEnd& backEnd : backEnds_) backEnd.provider->Flush();
}

const std::deque<AnalyticService::AnalycticEventData>& AnalyticService::FailedEvents(ANALYTIC_MODULE type) const {
    // The function returns a reference, so the empty result must outlive the call. For a known
    // module the caller sees the live queue, which later sends and stores change.
    static const std::deque<AnalycticEventData> none;
    const auto found = std::find_if(backEnds_.begin(), backEnds_.end(),
                                    [type](const BackEnd& each) { return each.provider->Module() == type; });
    return found != backEnds_.end() ? found->queue : none;
}

}  // namespace starhop
