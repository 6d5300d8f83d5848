// Tuning values the level loops on or divides by are refused with the key named.
#include "game/level_tuning.h"

#include <gtest/gtest.h>

namespace starhop {
namespace {

// Each text sets a single bad value and leaves the other keys out, so the key named in the error
// can only come from that value.
TEST(LevelTuningRead, ValuesThatBreakTheLevelAreRefusedNamingTheKey) {
    struct Case {
        const char* text;
        // Dotted path from the root of the JSON: a bad maxLenghtRoad inside road is expected as
        // road.maxLenghtRoad.
        const char* key;
    };
    const Case cases[] = {
        {R"({"gameSpeed": 0})", "gameSpeed"},
        {R"({"gameSpeed": -4})", "gameSpeed"},
        {R"({"timeCheck": -0.5})", "timeCheck"},
        {R"({"road": {"maxLenghtRoad": 0}})", "road.maxLenghtRoad"},
        {R"({"road": {"maxLenghtRoad": -22.8}})", "road.maxLenghtRoad"},
        {R"({"road": {"countSpawnRoad": 0}})", "road.countSpawnRoad"},
        {R"({"items": {"moveTowardSpeed": 0}})", "items.moveTowardSpeed"},
        {R"({"camera": {"duration": -1}})", "camera.duration"},
        {R"({"camera": {"maxStrength": -0.1}})", "camera.maxStrength"},
        {R"({"runner": {"clipSeconds": {"Jump": 0}}})", "runner.clipSeconds.Jump"},
        {R"({"pools": {"items": {"Star": -1}}})", "pools.items.Star"},
        {R"({"pools": {"effects": {"Good": -0.5}}})", "pools.effects.Good"},
        {R"({"pools": {"effectCounts": {"Good": -2}}})", "pools.effectCounts.Good"},
    };
    for (const Case& c : cases) {
        try {
            (void)ReadLevelTuning(c.text, "level/tuning.json");
            // Reached only if the read returns. The failure is non-fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const engine::JsonError& e) {
            EXPECT_EQ(e.key(), c.key) << c.text;
            EXPECT_EQ(e.source(), "level/tuning.json");
            // A substring search leaves the message free to change its wording as long as it keeps
            // the full dotted key.
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
}

TEST(LevelTuningRead, TheShippedValuesAndTheBoundariesAreAccepted) {
    // Zero passes for timeCheck, camera.duration and a pool item, where the cases above refuse
    // negatives; countSpawnRoad passes at 1 but not at 0. A throw here fails the test.
    const LevelTuning tuning = ReadLevelTuning(
        R"({"timeCheck": 0, "road": {"maxLenghtRoad": 0.5, "countSpawnRoad": 1}, "camera": {"duration": 0},
            "pools": {"items": {"Star": 0}}})",
        "level/tuning.json");
    EXPECT_EQ(tuning.road.countSpawnRoad, 1);
    EXPECT_FLOAT_EQ(tuning.road.maxLenghtRoad, 0.5F);
}

}  // namespace
}  // namespace starhop
