#pragma once
// Which analytics back-ends an event goes to: the module value each caller names, and the
// back-ends each value reaches (the routing table the events are reported by).
#include <cstdint>

namespace starhop {

enum class ANALYTIC_MODULE : std::int32_t {
    ALL = 0,
    ENGINE = 1,
    FIREBASE = 2,
    APPSFLYER = 3,
    FACEBOOK = 4,
    ENGINE_FIREBASE = 5,
    ENGINE_APPFLYER = 6,
    ENGINE_FACEBOOK = 7,
    ENGINE_FIREBASE_APPSFLYER = 8,
    ENGINE_APPFLYER_FACEBOOK = 9,
    ENGINE_FACEBOOK_FIREBASE = 10,
    ALL_EXCLUDE_APPSFLYER = 11,
};

// The back-ends one module value reaches.
struct AnalyticRoute {
    bool engine = false;
    bool firebase = false;
    bool appsflyer = false;
    bool operator==(const AnalyticRoute&) const = default;
};
[[nodiscard]] AnalyticRoute RouteOf(ANALYTIC_MODULE type);

}  // namespace starhop
