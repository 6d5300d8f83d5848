#include "services/apps_flyer_service.h"

#include <exception>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "services/analytic_service.h"
#include "services/game_initial_manager.h"
#include "services/standin/attribution_service.h"

namespace starhop {

AppsFlyerService* AppsFlyerService::Instance() {
    AppsFlyerService* live = instance_.Get();
    if (live == nullptr) engine::LogError("InterstitialManager instance is null, is this an error?");
    return live;
}

void AppsFlyerService::Awake() {
    if (instance_.Get() == nullptr) {
        instance_ = engine::Handle<AppsFlyerService>(this);
    } else if (instance_.Get() != this) {
        engine::Destroy(*this);
    }
}

void AppsFlyerService::OnDestroy() {
    if (instance_.Get() == this) instance_.Reset();
}

void AppsFlyerService::Init() {
    engine::LogInfo("Appsflyer Init:");
    const auto* startup = engine::FindFirstObjectByType<GameInitialManager>();
    const InitialSettingData* settings = startup != nullptr ? startup->InitSettingData() : nullptr;
    const std::string devKey = settings != nullptr ? settings->appsflyer_dev_key : std::string();
    standin::AttributionService& service = standin::AttributionService::Instance();
    try {
        service.SetDeveloperKey(devKey);
        service.SetAppId(engine::Application::identifier());
        service.Initialize(devKey);
        service.GetConversionData("StartUp");
        service.TrackAppLaunch();
    } catch (const std::exception& failure) {
        // Its events stay queued in the dispatcher; nothing else depends on it.
        engine::LogError(std::string("Appsflyer Init failed: ") + failure.what());
        return;
    }
    AnalyticService::Instance().SetIsInitAppFlyerSuccess(true);
    service.TrackRichEvent("af_open_session", {{"af_count", "1"}});
}

}  // namespace starhop
