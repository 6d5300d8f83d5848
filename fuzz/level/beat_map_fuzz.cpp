// Any beat-time text either gives a map whose lists agree or an error naming the bad piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "level/beat_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the spacing and the first landing's offset.
    const float distanceBeat = static_cast<float>(data[0]) / 64.0F;
    const float timeCheck = static_cast<float>(data[1]) / 64.0F;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const starhop::BeatMapResult result = starhop::ParseBeatMap(text, distanceBeat, timeCheck);
    if (result.ok()) {
        const starhop::BeatMap& map = result.map;
        if (map.listTime.empty() || map.listTime.size() != map.listTimeStopPoint.size() ||
            map.listTime.size() != map.listDistanceTime.size() || map.cache.size() < map.listTime.size()) {
            std::abort();
        }
    } else if (!result.map.listTime.empty()) {
        std::abort();
    }
    return 0;
}
