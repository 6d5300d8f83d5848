#pragma once
// Start-up: reads the build settings, starts the remote-config service, and a tenth of a second
// later switches the development log, shows or hides the developer console, initialises the ad
// mediator and starts the attribution service. Sets the remote-config defaults once that
// service is ready and logs the fetched values after each fetch.
#include <optional>
#include <string_view>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/listener_list.h"
#include "engine/routine.h"
#include "engine/text_assets.h"
#include "services/initial_setting_data.h"
#include "services/singletons.h"

namespace starhop {

class GameInitialManager : public ComponentSingleton<GameInitialManager> {
public:
    // Editor values.
    std::optional<engine::TextAsset> settingJson;
    engine::Handle<engine::GameObject> gmCommand;  // holds the developer console; may be none

    [[nodiscard]] const InitialSettingData* InitSettingData() const {
        return initSettingData ? &*initSettingData : nullptr;
    }
    [[nodiscard]] bool IsCanShowLog() const { return !initSettingData || initSettingData->enable_log_analytics; }
    [[nodiscard]] bool ErrorConfig() const { return errorConfig; }

    void ShowGM(bool isShow);
    void ShowLog(std::string_view log) const;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Main thread, raised by the remote-config service.
    void CheckFirebaseDependencyFinish(bool result);
    void OnRemoteConfigFetchComplete(bool result);

private:
    engine::Routine ServiceRoutine();
    void InitialService();

    std::optional<InitialSettingData> initSettingData;
    bool errorConfig = false;
    engine::ListenerId dependencyListener_ = 0;
    engine::ListenerId fetchListener_ = 0;
};

}  // namespace starhop
