// Any bytes either give a configuration or raise JsonError; nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads/standin/ad_network_config.h"
#include "engine/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const starhop::standin::AdNetworkConfig config = starhop::standin::ReadAdNetworkConfig(text, "fuzz.json");
        if (config.interstitial.fillRate < 0 || config.interstitial.fillRate > 1) __builtin_trap();
    } catch (const engine::JsonError&) {}
    return 0;
}
