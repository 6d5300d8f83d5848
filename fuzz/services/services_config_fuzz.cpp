// Build settings and stand-in configurations: any bytes give a record, no record, or a
// JsonError; nothing else may escape or crash. The first byte picks the parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json_reader.h"
#include "services/initial_setting_data.h"
#include "services/standin/standin_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 5) {
            case 0: (void)starhop::ReadInitialSettingData(text, "fuzz"); break;
            case 1: (void)starhop::standin::ParseCloudServiceConfig(text, "fuzz"); break;
            case 2: (void)starhop::standin::ParseAttributionConfig(text, "fuzz"); break;
            case 3: (void)starhop::standin::ParseEngineAnalyticsConfig(text, "fuzz"); break;
            default: (void)starhop::standin::ParseRemoteValues(text, "fuzz"); break;
        }
    } catch (const engine::JsonError&) {}
    return 0;
}
