#pragma once
// The analytics back-ends the dispatcher sends to, registered here and nowhere else.
#include <memory>
#include <vector>

#include "services/analytics_provider.h"

namespace starhop {

class AnalyticService;

// In the order every event visits them: the engine's own analytics ("ENGINE"), the analytics of
// the remote-config and messaging service ("FIREBASE"), the install-attribution service
// ("APPSFLYER"), and the "FACEBOOK" slot, which no route reaches and which sends nothing. A new
// back-end is a provider class and its line in this list.
[[nodiscard]] std::vector<std::unique_ptr<AnalyticsProvider>> AnalyticsProviders(AnalyticService& service);

}  // namespace starhop
