#pragma once
// Every editor value of the level scene, read from assets/level/tuning.json. Keys missing from
// the file keep the defaults below.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_reader.h"
#include "engine/math.h"

namespace starhop {

struct Vec3Value {
    float x = 0;
    float y = 0;
    float z = 0;
    [[nodiscard]] engine::Vector3 v() const { return {x, y, z}; }
};
STARHOP_JSON_RECORD(Vec3Value, x, y, z)

struct BoxValue {
    Vec3Value center;
    Vec3Value size{1, 1, 1};
};
STARHOP_JSON_RECORD(BoxValue, center, size)

struct RunnerTuning {
    float speedSwipeMove = 1;
    float swipeWidth = 2;
    bool isGodMode = false;
    BoxValue body{{0, 0.3F, 0}, {0.3F, 0.6F, 0.3F}};
    // Where the box that recycles passed items sits, relative to the runner.
    BoxValue behindBox{{0, 1, -3}, {6, 4, 0.5F}};
    // Seconds of the body's clips (the hop clips run at 1 / hop length).
    std::map<std::string, float> clipSeconds{{"Idle", 1},        {"Jump", 1}, {"Arcobatic", 1},
                                             {"JumpingLong", 1}, {"Dead", 1}, {"Victory", 2}};
};
STARHOP_JSON_RECORD(RunnerTuning, speedSwipeMove, swipeWidth, isGodMode, body, behindBox, clipSeconds)

struct ItemTuning {
    BoxValue star{{0, 0, 0}, {0.3F, 0.4F, 0.3F}};
    BoxValue flycam{{0, 0, 0}, {0.4F, 0.4F, 0.4F}};
    BoxValue car{{0, 0, 0}, {0.5F, 0.5F, 1.2F}};
    BoxValue obstacles{{0, 0, 0}, {0.4F, 0.6F, 0.3F}};
    float moveTowardSpeed = 2;
};
STARHOP_JSON_RECORD(ItemTuning, star, flycam, car, obstacles, moveTowardSpeed)

struct PoolTuning {
    std::map<std::string, int> items{{"Star", 10},     {"Flycam", 4},    {"Flycam2", 4},     {"CarBlue", 2},
                                     {"CarYellow", 2}, {"TruckBlue", 2}, {"TruckYellow", 2}, {"BusBlue", 2},
                                     {"BusYellow", 2}, {"Obstacles", 12}};
    // Effect name → seconds it plays before switching itself off (0: stays until switched off).
    std::map<std::string, float> effects{
        {"NextDestination", 0}, {"Perfect", 0.5F},           {"Good", 0.5F},
        {"TrigerStar", 0.5F},   {"TrigerStarPerfect", 0.5F}, {"TrigerDiamond", 0.5F},
        {"HitObstacles", 1},    {"SmokeTrigerRoad", 0.4F},   {"FireworkFinnish", 1.5F}};
    std::map<std::string, int> effectCounts{{"NextDestination", 1}, {"SmokeTrigerRoad", 3}, {"FireworkFinnish", 10}};
};
STARHOP_JSON_RECORD(PoolTuning, items, effects, effectCounts)

struct CameraTuning {
    Vec3Value position{0, 2.5F, -3};
    Vec3Value rotation{20, 0, 0};  // degrees; looks down at the runner
    float duration = 0.3F;
    float maxStrength = 0.15F;
    float remainingShakeTime = 0;
};
STARHOP_JSON_RECORD(CameraTuning, position, rotation, duration, maxStrength, remainingShakeTime)

struct RoadTuning {
    int countSpawnRoad = 3;
    float startPosZSpawnRoad = 2;
    float maxLenghtRoad = 22.8F;
    std::vector<std::string> sprBG{"bg_day.png", "bg_night.png"};
    std::vector<std::string> looks{"RoadDay", "RoadNight"};
};
STARHOP_JSON_RECORD(RoadTuning, countSpawnRoad, startPosZSpawnRoad, maxLenghtRoad, sprBG, looks)

struct LevelTuning {
    float gameSpeed = 4;
    std::string theme = "Theme1";
    float timeCheck = 0;
    float posYSpawnStar = 1.5F;
    float posXSpawnObstacles = 2;
    float spaceStarObstacles = 0.35F;
    // The progress widget's anchored position on the HUD in reference units, from the middle of
    // the bottom edge (centred like the score in any window shape).
    Vec3Value progressPosition{0, 1800, 0};
    std::string perfect = "label_perfect.png";
    std::string good = "label_good.png";
    std::vector<std::string> percentSprite{"percent_20.png", "percent_40.png", "percent_60.png", "percent_80.png"};
    RunnerTuning runner;
    ItemTuning items;
    PoolTuning pools;
    CameraTuning camera;
    RoadTuning road;
};
STARHOP_JSON_RECORD(LevelTuning, gameSpeed, theme, timeCheck, posYSpawnStar, posXSpawnObstacles, spaceStarObstacles,
                    progressPosition, perfect, good, percentSprite, runner, items, pools, camera, road)

// Reads a tuning text; throws engine::JsonError naming the source and key. Checks the values a
// level cannot run with (speed, theme, four milestone pictures).
[[nodiscard]] LevelTuning ReadLevelTuning(std::string_view text, std::string_view source);

}  // namespace starhop
