#include "services/analytic_service.h"

#include <exception>

#include "engine/log.h"
#include "engine/paths.h"
#include "services/firebase_manager.h"
#include "services/privacy_consent.h"
#include "services/standin/cloud_service.h"
#include "services/standin/engine_analytics.h"

namespace starhop {
namespace {

constexpr std::string_view kStars = "************************************************************************";
static_assert(kStars.size() == 72, "the debug frame line holds 72 asterisks");

}  // namespace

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
        case ANALYTIC_MODULE::ALL:
        case ANALYTIC_MODULE::FACEBOOK:
        case ANALYTIC_MODULE::ENGINE_FIREBASE_APPSFLYER:
        default: return {true, true, true};
    }
}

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

void AnalyticService::LogEvent(std::string_view customEventName, const AnalyticParams* eventData,
                               ANALYTIC_MODULE type) {
    // Without the player's consent nothing is sent, journalled or even written to the debug log.
    if (!isEnableAnalytics || !PrivacyConsent::AnalyticsAllowed()) return;
    if (isShowDebugLog) WriteDebugLines(customEventName, eventData);
    const AnalyticRoute route = RouteOf(type);
    if (route.engine) EngineLogEvent(customEventName, eventData);
    if (route.firebase) FirebaseLogEvent(customEventName, eventData);
    if (route.appsflyer) AppsFlyerLogEvent(customEventName, eventData);
}

void AnalyticService::WriteDebugLines(std::string_view eventName, const AnalyticParams* eventData) {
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

void AnalyticService::EngineLogEvent(std::string_view eventName, const AnalyticParams* eventData) {
    standin::EngineAnalytics::Instance().SendCustomEvent(eventName, eventData);
}

void AnalyticService::FirebaseLogEvent(std::string_view eventName, const AnalyticParams* eventData) {
    if (!Firebase().IsFirebaseAnalyticInitSuccess()) {
        StoreFailedEvent(AnalycticEventData(eventName, eventData, ANALYTIC_MODULE::FIREBASE));
        return;
    }
    if (!firebaseEventQueue.empty()) ReSendEventFailedFirebaseEventQueue();
    SendToFirebase(eventName, eventData);
}

void AnalyticService::SendToFirebase(std::string_view eventName, const AnalyticParams* eventData) {
    FirebaseManager& firebase = Firebase();
    ValidateFirebaseName(eventName, firebaseName_);
    if (eventData != nullptr) {
        firebase.LogEvent(firebaseName_, *eventData);
    } else {
        firebase.LogEvent(firebaseName_);
    }
}

FirebaseManager& AnalyticService::Firebase() {
    if (FirebaseManager* live = firebase_.Get()) return *live;
    FirebaseManager& found = FirebaseManager::Instance();
    firebase_ = engine::Handle<FirebaseManager>(&found);
    return found;
}

void AnalyticService::AppsFlyerLogEvent(std::string_view eventName, const AnalyticParams* para) {
    if (!isInitAppFlyerSuccess) {
        StoreFailedEvent(AnalycticEventData(eventName, para, ANALYTIC_MODULE::APPSFLYER));
        return;
    }
    if (!appFlyerEventQueue.empty()) ReSendEventFailedAppflyerEventQueue();
    SendToAppsFlyer(eventName, para);
}

void AnalyticService::SendToAppsFlyer(std::string_view eventName, const AnalyticParams* para) {
    try {
        if (para != nullptr) {
            paraConvert.clear();
            for (const auto& [name, value] : *para) paraConvert.emplace_back(name, ValueText(value));
            standin::AttributionService::Instance().TrackRichEvent(eventName, paraConvert);
        } else {
            const standin::TextParams test = {{"test", "test"}};
            standin::AttributionService::Instance().TrackRichEvent(eventName, test);
        }
    } catch (const std::exception& failure) {
        engine::LogError(std::string("AF TrackRichEvent messageError: ") + failure.what());
    }
}

void AnalyticService::SetIsInitAppFlyerSuccess(bool value) {
    isInitAppFlyerSuccess = value;
    if (value) ReSendEventFailedAppflyerEventQueue();
}

namespace {

ANALYTIC_MODULE ModuleOf(std::string_view backEnd) {
    if (backEnd == "APPSFLYER") return ANALYTIC_MODULE::APPSFLYER;
    if (backEnd == "FACEBOOK") return ANALYTIC_MODULE::FACEBOOK;
    return ANALYTIC_MODULE::FIREBASE;
}

}  // namespace

void AnalyticService::Awake() {
    consentHandler_ = PrivacyConsent::Changed().Add([this] { OnConsentChanged(); });
    const std::filesystem::path folder = engine::DataDir();
    if (folder.empty()) return;
    for (WaitingEvent& event : journal_.Open(folder / WaitingEventJournal::kFileName, kFailedEventQueueLimit)) {
        const ANALYTIC_MODULE module = ModuleOf(event.backEnd);
        std::deque<AnalycticEventData>& queue = module == ANALYTIC_MODULE::APPSFLYER  ? appFlyerEventQueue
                                                : module == ANALYTIC_MODULE::FACEBOOK ? facebookEventQueue
                                                                                      : firebaseEventQueue;
        queue.emplace_back(event.eventName, event.eventData ? &*event.eventData : nullptr, module);
    }
}

void AnalyticService::OnDestroy() {
    PrivacyConsent::Changed().Remove(consentHandler_);
    journal_.Close();
}

void AnalyticService::OnConsentChanged() {
    if (PrivacyConsent::AnalyticsAllowed()) return;
    // Refused: what waits to be sent again from earlier goes too, from memory and from disk.
    firebaseEventQueue.clear();
    appFlyerEventQueue.clear();
    facebookEventQueue.clear();
    if (journal_.NeedsRewrite(true)) journal_.Rewrite({});
}

void AnalyticService::ReportDropped(int slot, std::string_view backEnd) {
    auto& dropped = dropped_[static_cast<std::size_t>(slot)];
    if (dropped == 0) return;
    engine::LogWarning("AnalyticService: " + std::to_string(dropped) + " waiting " + std::string(backEnd) +
                       " events were dropped, over the limit of " + std::to_string(kFailedEventQueueLimit));
    dropped = 0;
}

void AnalyticService::AfterResend(int slot, std::string_view backEnd) {
    const bool nothingWaits = firebaseEventQueue.empty() && appFlyerEventQueue.empty() && facebookEventQueue.empty();
    const std::deque<AnalycticEventData>& queue = slot == 0 ? firebaseEventQueue : appFlyerEventQueue;
    if (queue.empty()) {
        overflowReported_[slot] = false;
        ReportDropped(slot, backEnd);
    }
    if (!journal_.NeedsRewrite(nothingWaits)) return;
    std::vector<WaitingEvent> waiting;
    for (const auto* each : {&firebaseEventQueue, &appFlyerEventQueue, &facebookEventQueue}) {
        for (const AnalycticEventData& data : *each) {
            const char* name = data.type == ANALYTIC_MODULE::APPSFLYER  ? "APPSFLYER"
                               : data.type == ANALYTIC_MODULE::FACEBOOK ? "FACEBOOK"
                                                                        : "FIREBASE";
            waiting.push_back(WaitingEvent{name, data.eventName, data.eventData});
        }
    }
    journal_.Rewrite(waiting);
}

void AnalyticService::StoreFailedEvent(AnalycticEventData data) {
    std::deque<AnalycticEventData>* queue = nullptr;
    int slot = 0;
    std::string_view backEnd;
    switch (data.type) {
        case ANALYTIC_MODULE::FIREBASE: queue = &firebaseEventQueue, slot = 0, backEnd = "FIREBASE"; break;
        case ANALYTIC_MODULE::APPSFLYER: queue = &appFlyerEventQueue, slot = 1, backEnd = "APPSFLYER"; break;
        case ANALYTIC_MODULE::FACEBOOK: queue = &facebookEventQueue, slot = 2, backEnd = "FACEBOOK"; break;
        default: return;
    }
    if (queue->size() >= kFailedEventQueueLimit) {
        if (!overflowReported_[slot]) {
            overflowReported_[slot] = true;
            engine::LogWarning("AnalyticService: " + std::string(backEnd) + " is not ready and its queue of " +
                               std::to_string(kFailedEventQueueLimit) +
                               " waiting events is full; dropping the oldest, first \"" + queue->front().eventName +
                               "\"");
        }
        queue->pop_front();
        ++dropped_[slot];
        journal_.Dropped(backEnd);
    }
    journal_.Added(WaitingEvent{std::string(backEnd), data.eventName, data.eventData});
    queue->push_back(std::move(data));
}

void AnalyticService::ReSendEventFailedFirebaseEventQueue() {
    if (!PrivacyConsent::AnalyticsAllowed()) return;
    while (!firebaseEventQueue.empty() && Firebase().IsFirebaseAnalyticInitSuccess()) {
        const AnalycticEventData& oldest = firebaseEventQueue.front();
        SendToFirebase(oldest.eventName, oldest.eventData ? &*oldest.eventData : nullptr);
        firebaseEventQueue.pop_front();
        journal_.Sent("FIREBASE");
    }
    AfterResend(0, "FIREBASE");
}

void AnalyticService::ReSendEventFailedAppflyerEventQueue() {
    if (!PrivacyConsent::AnalyticsAllowed()) return;
    while (!appFlyerEventQueue.empty() && isInitAppFlyerSuccess) {
        const AnalycticEventData& oldest = appFlyerEventQueue.front();
        SendToAppsFlyer(oldest.eventName, oldest.eventData ? &*oldest.eventData : nullptr);
        appFlyerEventQueue.pop_front();
        journal_.Sent("APPSFLYER");
    }
    AfterResend(1, "APPSFLYER");
}

void AnalyticService::OnApplicationQuit() {
    ReportDropped(0, "FIREBASE");
    ReportDropped(1, "APPSFLYER");
    ReportDropped(2, "FACEBOOK");
    journal_.Flush();
    standin::EngineAnalytics::Instance().record().Flush();
    standin::CloudService::Instance().record().Flush();
    standin::AttributionService::Instance().record().Flush();
}

const std::deque<AnalyticService::AnalycticEventData>& AnalyticService::FailedEvents(ANALYTIC_MODULE type) const {
    static const std::deque<AnalycticEventData> none;
    switch (type) {
        case ANALYTIC_MODULE::FIREBASE: return firebaseEventQueue;
        case ANALYTIC_MODULE::APPSFLYER: return appFlyerEventQueue;
        case ANALYTIC_MODULE::FACEBOOK: return facebookEventQueue;
        default: return none;
    }
}

}  // namespace starhop
