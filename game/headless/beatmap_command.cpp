/*
 * Parses a song's beat text and turns the outcome into one compact JSON object, with the ok flag
 * telling the two shapes apart.
 */
#include "game/headless/beatmap_command.h"

#include <nlohmann/json.hpp>

#include "level/beat_map.h"

namespace starhop {

BeatMapReport MakeBeatMapReport(std::string_view text, float distanceBeat, float timeCheck) {
    const BeatMapResult result = ParseBeatMap(text, distanceBeat, timeCheck);
    // The ordered type keeps the keys in the order they are set here.
    nlohmann::ordered_json out;
    if (!result.ok()) {
        out["error"] = result.error;
        return {out.dump(), false};
    }
    out["accepted"] = result.map.listTime;
    out["landings"] = result.map.listTimeStopPoint;
    out["gaps"] = result.map.listDistanceTime;
    out["parsed"] = result.map.cache.size();
    return {out.dump(), true};
}

}  // namespace starhop
