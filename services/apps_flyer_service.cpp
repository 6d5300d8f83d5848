/*
 * Brings up the attribution service once analytics consent is given, then opens the dispatcher's
 * attribution back-end. Init either parks itself in waitingForConsent_ or runs to the end, and the
 * consent listener added in Awake calls it again when the parked choice turns to allowed.
 */
#include "services/apps_flyer_service.h"

#include <exception>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "services/analytic_service.h"
#include "services/game_initial_manager.h"
#include "services/privacy_consent.h"
#include "services/standin/attribution_service.h"

namespace starhop {

AppsFlyerService* AppsFlyerService::Instance() { return instance_.GetOrReport(); }

void AppsFlyerService::Awake() {
    instance_.Claim(*this);
    consentHandler_ = PrivacyConsent::Changed().Add([this] { OnConsentChanged(); });
}

void AppsFlyerService::OnDestroy() {
    // The listener captures this component, so it must be gone before the component is.
    PrivacyConsent::Changed().Remove(consentHandler_);
    instance_.Release(*this);
}

void AppsFlyerService::OnConsentChanged() {
    if (waitingForConsent_ && PrivacyConsent::AnalyticsAllowed()) Init();
}

void AppsFlyerService::Init() {
    // Recomputed on each call, so a successful pass clears the flag and later consent changes no
    // longer start the service again.
    waitingForConsent_ = !PrivacyConsent::AnalyticsAllowed();
    if (waitingForConsent_) {
        engine::LogInfo("Appsflyer Init: waiting for the player's analytics consent");
        return;
    }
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
        // waitingForConsent_ is already false here, so a consent change does not retry; only
        // another Init call does.
        return;
    }
    // Comes after every start-up call has returned, because this re-sends the events the
    // dispatcher kept.
    AnalyticService::Instance().SetIsInitAppFlyerSuccess(true);
    service.TrackRichEvent("af_open_session", {{"af_count", "1"}});
}

}  // namespace starhop
