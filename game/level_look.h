#pragma once
// What a level looks like, read from assets/level/look.json: per theme the sky, light and fog,
// the colours of every model and how far the world bends; per effect the particle layers it
// plays. Colours are texts "#rrggbb" or "#rrggbbaa".
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_reader.h"
#include "engine/ui_graphic.h"
#include "game/level_tuning.h"

namespace starhop {

struct EnvironmentLook {
    std::string skyTop = "#3a6fd8";
    std::string skyHorizon = "#bfe3ff";
    std::string fog = "#bfe3ff";
    std::string ambient = "#6a7390";
    std::string light = "#fff4e0";
    float lightIntensity = 1;
    Vec3Value lightAngles{50, -30, 0};  // degrees; the light shines along the turned forward axis
    float fogStart = 18;
    float fogEnd = 55;
    float stars = 0;
};
STARHOP_JSON_RECORD(EnvironmentLook, skyTop, skyHorizon, fog, ambient, light, lightIntensity, lightAngles, fogStart,
                    fogEnd, stars)

struct RoadLook {
    std::string surface = "#3b3f4a";
    std::string laneMark = "#f2f2f2";
    std::string edge = "#e8c547";
    std::string shoulder = "#6d7486";
    std::string laneGlow = "#00000000";
};
STARHOP_JSON_RECORD(RoadLook, surface, laneMark, edge, shoulder, laneGlow)

struct BendLook {
    float baseDown = 0.0015F;
    float downPerUnit = 0.0006F;
    float sidePerUnit = 0.0012F;
    float startDistance = 4;
};
STARHOP_JSON_RECORD(BendLook, baseDown, downPerUnit, sidePerUnit, startDistance)

struct ThemeLook {
    EnvironmentLook environment;
    std::map<std::string, RoadLook> roads;  // by map look name
    BendLook bend;
    // Model colours by part name ("runnerBody", "star", "carBlue", ...); missing ones are white.
    std::map<std::string, std::string> colors;
    // Glow of a part, same names.
    std::map<std::string, std::string> emission;
};
STARHOP_JSON_RECORD(ThemeLook, environment, roads, bend, colors, emission)

struct ParticleLook {
    int burst = 0;
    float rate = 0;
    float delay = 0;  // seconds before the burst
    float duration = 0.2F;
    float lifetime = 0.6F;
    float speedMin = 1;
    float speedMax = 2;
    Vec3Value direction{0, 1, 0};
    float spread = 180;
    float radius = 0;
    float gravity = -4;
    float drag = 0;
    float size = 0.1F;
    float endSize = 0;
    std::string start = "#ffffff";
    std::string end = "#ffffff00";
    bool additive = true;
    bool local = false;
    int maxParticles = 64;
};
STARHOP_JSON_RECORD(ParticleLook, burst, rate, delay, duration, lifetime, speedMin, speedMax, direction, spread, radius,
                    gravity, drag, size, endSize, start, end, additive, local, maxParticles)

struct LevelLook {
    std::map<std::string, ThemeLook> themes;
    // Runner skins: colours of the runner's parts that replace the theme's ("Classic": none).
    std::map<std::string, std::map<std::string, std::string>> skins;
    std::map<std::string, std::vector<ParticleLook>> effects;

    [[nodiscard]] const ThemeLook& Theme(std::string_view name) const;
};
STARHOP_JSON_RECORD(LevelLook, themes, skins, effects)

// Reads and checks a look text: every colour must parse, both themes must be there.
// Throws engine::JsonError naming the source and the key.
[[nodiscard]] LevelLook ReadLevelLook(std::string_view text, std::string_view source);

// "#rrggbb" or "#rrggbbaa"; nullopt for anything else.
[[nodiscard]] std::optional<engine::Color> ParseColor(std::string_view text);
// A checked text's colour (white when the text does not parse, which the reader rules out).
[[nodiscard]] engine::Color ColorOf(std::string_view text);

}  // namespace starhop
