/*
 * Turns the build-settings text into a record in two steps: the text is parsed to a JSON value,
 * then the listed fields are read from it by name. Text without a value ends early with none.
 */
#include "services/initial_setting_data.h"

#include "engine/json_reader.h"

namespace starhop {

// A field added to the struct must be listed here too, or reading does not fill it.
STARHOP_JSON_RECORD(InitialSettingData, android_product_name, android_company_name, android_bundle_id,
                    android_build_version, android_scripting_define_symbol, android_path_export_folder,
                    android_path_android_sdk, android_project_android_name, android_script_pc, android_script_mac,
                    is_banner_active, is_intertitial_reward_active, android_name_apk, ios_product_name,
                    ios_company_name, ios_bundle_id, ios_build_version, ios_scripting_define_symbol,
                    ios_team_developer_id, ironsrc_android_key, ironsrc_ios_key, appsflyer_dev_key,
                    appsflyer_ios_itune_app_id, enable_appsflyer, enable_log_analytics, enable_gm_tool, score_server)

std::optional<InitialSettingData> ReadInitialSettingData(std::string_view text, std::string_view source) {
    // Checked before parsing, since blank text is not valid JSON and would otherwise count as
    // malformed.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
    const nlohmann::json value = engine::ParseJson(text, source);
    if (value.is_null()) return std::nullopt;
    InitialSettingData record;
    engine::JsonReader(value, source).Read(record);
    return record;
}

}  // namespace starhop
