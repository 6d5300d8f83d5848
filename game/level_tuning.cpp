/*
 * Parses the tuning text and refuses values the level cannot run with, so code that uses the
 * result need not repeat these checks. Parsing comes first and fills missing keys with defaults,
 * which means the defaults are checked too. The first bad value throws, and no partly checked
 * tuning is returned.
 */
#include "game/level_tuning.h"

#include <cmath>

namespace starhop {

LevelTuning ReadLevelTuning(std::string_view text, std::string_view source) {
    LevelTuning tuning = engine::ReadJsonRecord<LevelTuning>(text, source);
    const auto fail = [&](const std::string& key, const std::string& what) {
        throw engine::JsonError(std::string(source), 0, 0, key, what);
    };
    // Values the level divides by or loops on: a zero road length recycles the road every frame,
    // a zero speed puts every beat at depth 0.
    const auto above0 = [&](const std::string& key, float value) {
        // Infinity would pass the comparison alone, so finiteness is tested as well.
        if (!(std::isfinite(value) && value > 0)) fail(key, "must be above 0");
    };
    const auto atLeast0 = [&](const std::string& key, float value) {
        if (!(std::isfinite(value) && value >= 0)) fail(key, "must be 0 or more");
    };
    above0("gameSpeed", tuning.gameSpeed);
    atLeast0("timeCheck", tuning.timeCheck);
    above0("road.maxLenghtRoad", tuning.road.maxLenghtRoad);
    if (tuning.road.countSpawnRoad < 1) fail("road.countSpawnRoad", "must be 1 or more");
    if (!std::isfinite(tuning.road.startPosZSpawnRoad)) fail("road.startPosZSpawnRoad", "must be a number");
    above0("items.moveTowardSpeed", tuning.items.moveTowardSpeed);
    atLeast0("camera.duration", tuning.camera.duration);
    atLeast0("camera.maxStrength", tuning.camera.maxStrength);
    atLeast0("camera.remainingShakeTime", tuning.camera.remainingShakeTime);
    // The state's name is joined to the key, so a bad Jump clip is reported as
    // "runner.clipSeconds.Jump".
    for (const auto& [state, seconds] : tuning.runner.clipSeconds) above0("runner.clipSeconds." + state, seconds);
    for (const auto& [name, count] : tuning.pools.items) {
        if (count < 0) fail("pools.items." + name, "must be 0 or more");
    }
    // Zero must pass here, because it marks an effect that stays until switched off.
    for (const auto& [name, seconds] : tuning.pools.effects) atLeast0("pools.effects." + name, seconds);
    for (const auto& [name, count] : tuning.pools.effectCounts) {
        if (count < 0) fail("pools.effectCounts." + name, "must be 0 or more");
    }
    if (tuning.theme != "Theme1" && tuning.theme != "Theme2") fail("theme", "must be \"Theme1\" or \"Theme2\"");
    // A longer list is accepted; only fewer than four pictures is an error.
    if (tuning.percentSprite.size() < 4) fail("percentSprite", "needs the four milestone pictures");
    if (tuning.road.looks.size() < 2) fail("road.looks", "needs the two map looks");
    return tuning;
}

}  // namespace starhop
