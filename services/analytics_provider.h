#pragma once
// The contract between the analytics dispatcher (AnalyticService) and one back-end. A provider
// only sends: the dispatcher decides which events reach it (its route), holds what it cannot take
// yet in its queue, re-sends that in order once it is ready, and keeps the queue on disk under
// the provider's name. Back-ends are registered in one place, AnalyticsProviders() in
// services/analytics_providers.cpp, in the order every event visits them.
#include <string_view>

#include "services/analytic_module.h"
#include "services/analytic_params.h"

namespace starhop {

class AnalyticsProvider {
public:
    AnalyticsProvider() = default;
    virtual ~AnalyticsProvider() = default;
    AnalyticsProvider(const AnalyticsProvider&) = delete;
    AnalyticsProvider& operator=(const AnalyticsProvider&) = delete;

    // The back-end's name in log lines and in the waiting-event journal ("FIREBASE", ...).
    [[nodiscard]] virtual std::string_view Name() const = 0;
    // The module value naming this back-end alone; its waiting events carry it.
    [[nodiscard]] virtual ANALYTIC_MODULE Module() const = 0;
    // Whether events of this route come here.
    [[nodiscard]] virtual bool Reached(const AnalyticRoute& route) const = 0;
    // Whether it can take an event now; an event that finds it not ready waits in its queue.
    [[nodiscard]] virtual bool Ready() = 0;
    // Hands one event over; `eventData` nullptr: the event carries no map at all.
    virtual void Send(std::string_view eventName, const AnalyticParams* eventData) = 0;
    // Everything handed over is written out (at quit).
    virtual void Flush() {}
};

}  // namespace starhop
