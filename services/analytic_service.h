#pragma once
// The one dispatcher of analytics events: optional debug lines, then each back-end the event's
// module names, always in the order they are registered (services/analytics_providers.cpp):
// engine analytics, remote-config service, attribution.
//
// A back-end that is not ready yet keeps the event in its failed-event queue (at most
// kFailedEventQueueLimit; the oldest is dropped first, with a warning, and how many were dropped
// is said once the queue drains or at quit) and the queue is re-sent in order once the back-end
// is ready, before any newer event. The queues are kept on disk too (WaitingEventJournal): what
// a quit or a crash leaves waiting is read back at the next start.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listener_list.h"
#include "services/analytic_module.h"
#include "services/analytic_params.h"
#include "services/analytics_provider.h"
#include "services/singletons.h"
#include "services/waiting_event_journal.h"

namespace starhop {

struct CustomEvent {
    std::string eventName;
    AnalyticParams eventParams;

    explicit CustomEvent(std::string name) : eventName(std::move(name)) {}
    CustomEvent(std::string name, std::string_view key, std::string value) : eventName(std::move(name)) {
        eventParams.Add(key, std::move(value));
    }
    CustomEvent(std::string name, const AnalyticParams* params)
        : eventName(std::move(name)), eventParams(params != nullptr ? *params : AnalyticParams{}) {}
};

class AnalyticService : public ComponentSingleton<AnalyticService> {
public:
    struct AnalycticEventData {
        std::string eventName;
        std::optional<AnalyticParams> eventData;  // none differs from an empty map
        ANALYTIC_MODULE type;
        AnalycticEventData(std::string_view name, const AnalyticParams* data, ANALYTIC_MODULE module)
            : eventName(name), eventData(data != nullptr ? std::optional(*data) : std::nullopt), type(module) {}
    };

    static constexpr std::size_t kFailedEventQueueLimit = 1000;

    AnalyticService();

    // Editor values.
    bool isShowDebugLog = true;
    bool isEnableAnalytics = true;

    // `eventData` nullptr: the event carries no map at all.
    void LogEvent(std::string_view customEventName, const AnalyticParams* eventData, ANALYTIC_MODULE type);
    void LogEvent(std::string_view customEventName, const AnalyticParams& eventData, ANALYTIC_MODULE type) {
        LogEvent(customEventName, &eventData, type);
    }
    void OnAnalyticLogEvent(const CustomEvent& obj);

    [[nodiscard]] bool IsInitAppFlyerSuccess() const { return isInitAppFlyerSuccess; }
    // Becoming ready re-sends what the attribution back-end kept meanwhile.
    void SetIsInitAppFlyerSuccess(bool value);

    void AppsFlyerLogEvent(std::string_view eventName, const AnalyticParams* para);
    void ReSendEventFailedFirebaseEventQueue();
    void ReSendEventFailedAppflyerEventQueue();
    void SetShowDebugLog() {}

    // Every space, then every hyphen, becomes an underscore.
    static void ValidateFirebaseName(std::string_view inputStr, std::string& out);
    [[nodiscard]] static std::string ValidateFirebaseName(std::string_view inputStr);

    [[nodiscard]] const std::deque<AnalycticEventData>& FailedEvents(ANALYTIC_MODULE type) const;

    // Reads back what an earlier run left waiting.
    void Awake() override;
    void OnDestroy() override;
    // A refused consent drops the events still waiting to be sent again.
    void OnConsentChanged();
    // Everything handed to the back-ends is on disk before the process ends.
    void OnApplicationQuit() override;
    // Blocks until the waiting queues on disk are up to date.
    void FlushWaitingEvents() { journal_.Flush(); }

private:
    // One registered back-end and what waits for it.
    struct BackEnd {
        std::unique_ptr<AnalyticsProvider> provider;
        std::deque<AnalycticEventData> queue;
        bool overflowReported = false;  // one warning per overflow until the queue drains
        std::size_t dropped = 0;        // dropped since the queue last drained
    };

    // Sends to one back-end, or keeps the event while it is not ready.
    void Deliver(BackEnd& backEnd, std::string_view eventName, const AnalyticParams* eventData);
    void Resend(BackEnd& backEnd);
    void StoreFailedEvent(AnalycticEventData data);
    // After events left a queue: says how many the bound dropped once it drained, keeps the
    // journal short.
    void AfterResend(BackEnd& backEnd);
    void ReportDropped(BackEnd& backEnd);
    void WriteDebugLines(std::string_view eventName, const AnalyticParams* eventData);
    [[nodiscard]] BackEnd* BackEndOf(ANALYTIC_MODULE module);
    [[nodiscard]] BackEnd* BackEndNamed(std::string_view name);

    bool isInitAppFlyerSuccess = false;
    std::vector<BackEnd> backEnds_;
    WaitingEventJournal journal_;
    engine::ListenerId consentHandler_ = 0;
    std::string scratch_;
};

}  // namespace starhop
