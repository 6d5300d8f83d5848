#include "game/level_tuning.h"

namespace starhop {

LevelTuning ReadLevelTuning(std::string_view text, std::string_view source) {
    LevelTuning tuning = engine::ReadJsonRecord<LevelTuning>(text, source);
    const auto fail = [&](const std::string& key, const std::string& what) {
        throw engine::JsonError(std::string(source), 0, 0, key, what);
    };
    if (!(tuning.gameSpeed > 0)) fail("gameSpeed", "must be above 0");
    if (tuning.theme != "Theme1" && tuning.theme != "Theme2") fail("theme", "must be \"Theme1\" or \"Theme2\"");
    if (tuning.percentSprite.size() < 4) fail("percentSprite", "needs the four milestone pictures");
    if (tuning.road.looks.size() < 2) fail("road.looks", "needs the two map looks");
    return tuning;
}

}  // namespace starhop
