#include "services/analytics_providers.h"

#include <exception>
#include <string>

#include "engine/handle.h"
#include "engine/log.h"
#include "services/analytic_service.h"
#include "services/firebase_manager.h"
#include "services/standin/attribution_service.h"
#include "services/standin/cloud_service.h"
#include "services/standin/engine_analytics.h"

namespace starhop {

namespace {

// The engine's analytics takes every event as it comes: no readiness, no renaming.
class EngineAnalyticsProvider final : public AnalyticsProvider {
public:
    [[nodiscard]] std::string_view Name() const override { return "ENGINE"; }
    [[nodiscard]] ANALYTIC_MODULE Module() const override { return ANALYTIC_MODULE::ENGINE; }
    [[nodiscard]] bool Reached(const AnalyticRoute& route) const override { return route.engine; }
    [[nodiscard]] bool Ready() override { return true; }
    void Send(std::string_view eventName, const AnalyticParams* eventData) override {
        standin::EngineAnalytics::Instance().SendCustomEvent(eventName, eventData);
    }
    void Flush() override { standin::EngineAnalytics::Instance().record().Flush(); }
};

// The remote-config service's analytics, through FirebaseManager, once it has switched analytics
// collection on; names with spaces and hyphens go with underscores.
class FirebaseAnalyticsProvider final : public AnalyticsProvider {
public:
    [[nodiscard]] std::string_view Name() const override { return "FIREBASE"; }
    [[nodiscard]] ANALYTIC_MODULE Module() const override { return ANALYTIC_MODULE::FIREBASE; }
    [[nodiscard]] bool Reached(const AnalyticRoute& route) const override { return route.firebase; }
    [[nodiscard]] bool Ready() override { return Firebase().IsFirebaseAnalyticInitSuccess(); }
    void Send(std::string_view eventName, const AnalyticParams* eventData) override {
        FirebaseManager& firebase = Firebase();
        AnalyticService::ValidateFirebaseName(eventName, name_);
        if (eventData != nullptr) {
            firebase.LogEvent(name_, *eventData);
        } else {
            firebase.LogEvent(name_);
        }
    }
    void Flush() override { standin::CloudService::Instance().record().Flush(); }

private:
    // The wrapper's find-or-create accessor, kept so an event costs no look-up.
    FirebaseManager& Firebase() {
        if (FirebaseManager* live = firebase_.Get()) return *live;
        FirebaseManager& found = FirebaseManager::Instance();
        firebase_ = engine::Handle<FirebaseManager>(&found);
        return found;
    }

    std::string name_;
    engine::Handle<FirebaseManager> firebase_;
};

// The attribution service, once the start-up has started it (AnalyticService's
// IsInitAppFlyerSuccess); every value goes as its text, and an event without a map as "test".
class AppsFlyerAnalyticsProvider final : public AnalyticsProvider {
public:
    explicit AppsFlyerAnalyticsProvider(const AnalyticService& service) : service_(service) {}

    [[nodiscard]] std::string_view Name() const override { return "APPSFLYER"; }
    [[nodiscard]] ANALYTIC_MODULE Module() const override { return ANALYTIC_MODULE::APPSFLYER; }
    [[nodiscard]] bool Reached(const AnalyticRoute& route) const override { return route.appsflyer; }
    [[nodiscard]] bool Ready() override { return service_.IsInitAppFlyerSuccess(); }
    void Send(std::string_view eventName, const AnalyticParams* para) override {
        try {
            if (para != nullptr) {
                paraConvert_.clear();
                for (const auto& [name, value] : *para) paraConvert_.emplace_back(name, ValueText(value));
                standin::AttributionService::Instance().TrackRichEvent(eventName, paraConvert_);
            } else {
                const standin::TextParams test = {{"test", "test"}};
                standin::AttributionService::Instance().TrackRichEvent(eventName, test);
            }
        } catch (const std::exception& failure) {
            engine::LogError(std::string("AF TrackRichEvent messageError: ") + failure.what());
        }
    }
    void Flush() override { standin::AttributionService::Instance().record().Flush(); }

private:
    const AnalyticService& service_;
    standin::TextParams paraConvert_;  // reused for every event
};

// A slot with no service behind it: no route reaches it and it sends nothing; events an earlier
// run left waiting under its name stay in its queue.
class FacebookAnalyticsProvider final : public AnalyticsProvider {
public:
    [[nodiscard]] std::string_view Name() const override { return "FACEBOOK"; }
    [[nodiscard]] ANALYTIC_MODULE Module() const override { return ANALYTIC_MODULE::FACEBOOK; }
    [[nodiscard]] bool Reached(const AnalyticRoute& /*route*/) const override { return false; }
    [[nodiscard]] bool Ready() override { return false; }
    void Send(std::string_view /*eventName*/, const AnalyticParams* /*eventData*/) override {}
};

}  // namespace

std::vector<std::unique_ptr<AnalyticsProvider>> AnalyticsProviders(AnalyticService& service) {
    std::vector<std::unique_ptr<AnalyticsProvider>> providers;
    providers.push_back(std::make_unique<EngineAnalyticsProvider>());
    providers.push_back(std::make_unique<FirebaseAnalyticsProvider>());
    providers.push_back(std::make_unique<AppsFlyerAnalyticsProvider>(service));
    providers.push_back(std::make_unique<FacebookAnalyticsProvider>());
    return providers;
}

}  // namespace starhop
