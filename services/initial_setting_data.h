#pragma once
// The build-settings record, read from a JSON text asset. Keys missing from the text keep the
// defaults; the running game uses only a few fields, the build pipeline reads the rest.
#include <optional>
#include <string>
#include <string_view>

namespace starhop {

// Where the shipped build settings live, relative to the assets root.
inline constexpr std::string_view kBuildSettingsAsset = "BuildGame/BuildSetting.json";

struct InitialSettingData {
    std::string android_product_name;
    std::string android_company_name;
    std::string android_bundle_id;
    std::string android_build_version;
    std::string android_scripting_define_symbol;  // build symbols separated by ";"
    std::string android_path_export_folder;
    std::string android_path_android_sdk;
    std::string android_project_android_name = "BuildGame";
    std::string android_script_pc = "build_win.bat";
    std::string android_script_mac = "build_mac.bash";
    bool is_banner_active = true;
    bool is_intertitial_reward_active = true;
    std::string android_name_apk;
    std::string ios_product_name;
    std::string ios_company_name;
    std::string ios_bundle_id;
    std::string ios_build_version = "1.0.0";
    std::string ios_scripting_define_symbol;  // build symbols separated by ";"
    std::string ios_team_developer_id;
    std::string ironsrc_android_key;
    std::string ironsrc_ios_key;
    std::string appsflyer_dev_key;
    std::string appsflyer_ios_itune_app_id;
    bool enable_appsflyer = true;
    bool enable_log_analytics = true;
    bool enable_gm_tool = false;
    // The score server runs are sent to ("http://host:port"); empty: the game is offline.
    std::string score_server;
};

// The record of `text`, or none when the text holds no record (empty, blank or null). Throws
// engine::JsonError naming `source` and the line or key for malformed text or a wrong kind of
// value.
[[nodiscard]] std::optional<InitialSettingData> ReadInitialSettingData(std::string_view text, std::string_view source);

}  // namespace starhop
