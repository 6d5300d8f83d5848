/*
 * Turns the settings asset into one optional record and one error flag, and a routine delayed by
 * 0.1 seconds reads the flag to decide whether the services are set up from the record. The
 * remote-config side does not depend on the settings: Start launches it even when they cannot be
 * read. It reports back through two listeners, attached in OnEnable and detached in OnDisable. One
 * of them sets four default values, and the other reads the same four keys back and logs them, so
 * the two key lists must stay in step.
 */
#include "services/game_initial_manager.h"

#include <charconv>
#include <exception>

#include "engine/log.h"
#include "services/apps_flyer_service.h"
#include "services/development.h"
#include "services/do_on_main_thread.h"
#include "services/firebase_manager.h"
#include "services/startup_hooks.h"
#include "services/user_properties_tracker.h"

namespace starhop {
namespace {

// Without a precision argument, to_chars writes the shortest text that reads back as the same
// double, so 2.0 becomes "2". It adds no terminator, so the string must end at result.ptr.
std::string DoubleText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void GameInitialManager::OnEnable() {
    // The ids are kept because Remove needs them. Both lambdas capture this, so they must be
    // detached before the component goes away.
    fetchListener_ =
        FirebaseManager::onRemoteConfigFetchComplete.Add([this](bool result) { OnRemoteConfigFetchComplete(result); });
    dependencyListener_ = FirebaseManager::onCheckFirebaseDependencyFinish.Add(
        [this](bool result) { CheckFirebaseDependencyFinish(result); });
}

void GameInitialManager::OnDisable() {
    FirebaseManager::onRemoteConfigFetchComplete.Remove(fetchListener_);
    FirebaseManager::onCheckFirebaseDependencyFinish.Remove(dependencyListener_);
}

void GameInitialManager::Start() {
    if (settingJson) {
        try {
            initSettingData = ReadInitialSettingData(settingJson->text, settingJson->name);
            // Blank or null settings give no record without throwing, so they need their own check
            // here; malformed text goes to the catch below. In both cases initSettingData stays
            // empty.
            if (!initSettingData) errorConfig = true;
        } catch (const std::exception& failure) {
            engine::LogError(std::string("Vel GameInitialManager Exception:") + failure.what());
            errorConfig = true;
        }
    } else {
        errorConfig = true;
    }
    // The main-thread queue must exist before any worker thread hands something over.
    DoOnMainThread::Instance().Initial();
    FirebaseManager::Instance().Init();
    StartRoutine(ServiceRoutine());
    // The console starts hidden. InitialService applies enable_gm_tool later, and with a settings
    // error that step is not reached.
    if (gmCommand) gmCommand->SetActive(false);
    if (StartupHooks::console()) StartupHooks::console()(false);
}

engine::Routine GameInitialManager::ServiceRoutine() {
    co_await engine::WaitForSeconds{0.1F};
    if (errorConfig) {
        // This message gets through because IsCanShowLog is true while there is no settings
        // record.
        ShowLog(
            "Vel Cannot Initial any Service dueto Error setting Json, please drag BuildGame/BuildSetting.json to "
            "GameInitialManager->settingJson");
        co_return;
    }
    InitialService();
}

void GameInitialManager::InitialService() {
    // Needs a record: ServiceRoutine gets here only with errorConfig false, which Start leaves so
    // only after a successful read.
    const InitialSettingData& settings = *initSettingData;
    ShowLog("GameInitialManager:InitialService");
    Development::SetActiveLog(settings.enable_log_analytics);
    ShowGM(settings.enable_gm_tool);
    if (StartupHooks::adMediator()) {
        StartupHooks::adMediator()(settings.ironsrc_android_key, UserPropertiesTracker::Instance());
    } else {
        engine::LogWarning("GameInitialManager: no ad mediator is linked into this build; ads stay off");
    }
    if (AppsFlyerService* attribution = AppsFlyerService::Instance()) attribution->Init();
    ShowLog("Finish Initilal all third party services");
}

void GameInitialManager::ShowLog(std::string_view log) const {
    if (IsCanShowLog()) engine::LogWarning("GameInitialManager->" + std::string(log));
}

void GameInitialManager::ShowGM(bool isShow) {
    if (gmCommand) gmCommand->SetActive(isShow);
    if (StartupHooks::console()) StartupHooks::console()(isShow);
}

void GameInitialManager::CheckFirebaseDependencyFinish(bool result) {
    // Without working dependencies no defaults are set.
    if (!result) return;
    Development::Log("GameInitialManager->SetDefaultValueForRemoteConfig", 2);
    standin::CloudService::Instance().SetDefaults({
        {"vel_test_value", std::string("default value")},
        {"default_max_games_between_interstitial_ads", std::int32_t{1}},
        {"delay_in_seconds_between_interstitial_ads", 2.0},
        {"variable_not_setup_in_remote_config", std::string("not setup variable")},
    });
}

// The result is logged but does not gate the reads. After a failed fetch they give the values
// activated earlier, or else the defaults.
void GameInitialManager::OnRemoteConfigFetchComplete(bool result) {
    Development::Log(std::string("GameInitialManager->OnRemoteConfigFetchComplete:") + (result ? "True" : "False"), 2);
    const standin::CloudService& service = standin::CloudService::Instance();
    const std::string first = service.GetValue("vel_test_value").StringValue();
    const std::int64_t second = service.GetValue("default_max_games_between_interstitial_ads").LongValue();
    const double third = service.GetValue("delay_in_seconds_between_interstitial_ads").DoubleValue();
    const std::string fourth = service.GetValue("variable_not_setup_in_remote_config").StringValue();
    Development::Log(
        "Get Remote Config ==>" + first + "," + std::to_string(second) + "," + DoubleText(third) + "," + fourth, 2);
}

}  // namespace starhop
