// Tuning values outside the ranges a level can be played with are refused with the key named.
#include "game/level_tuning.h"

#include <gtest/gtest.h>

namespace starhop {
namespace {

// Each row holds one out-of-range value and leaves the other settings out, so the reader has to
// tolerate absent keys. If it complained about a missing one, the reported key would not match the
// row.
TEST(LevelTuningRead, ValuesThatBreakTheLevelAreRefusedNamingTheKey) {
    struct Case {
        const char* text;
        // Full dotted path from the root object, down to a map entry such as pools.items.Star or a
        // vector component such as runner.body.size.x.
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
        // Values a level cannot be played with, however positive.
        {R"({"runner": {"swipeWidth": 0}})", "runner.swipeWidth"},
        {R"({"road": {"countSpawnRoad": 2000000}})", "road.countSpawnRoad"},
        {R"({"road": {"maxLenghtRoad": 1e-30}})", "road.maxLenghtRoad"},
        {R"({"gameSpeed": 1e9})", "gameSpeed"},
        {R"({"pools": {"items": {"Star": 100000}}})", "pools.items.Star"},
        {R"({"runner": {"body": {"size": {"x": 0, "y": 0.6, "z": 0.3}}}})", "runner.body.size.x"},
        {R"({"items": {"car": {"center": {"x": 1e6}}}})", "items.car.center.x"},
        {R"({"camera": {"rotation": {"x": 720}}})", "camera.rotation.x"},
        {R"({"progressPosition": {"x": 540, "y": 99999, "z": 0}})", "progressPosition.y"},
        {R"({"runner": {"speedSwipeMove": 0}})", "runner.speedSwipeMove"},
    };
    for (const Case& c : cases) {
        try {
            (void)ReadLevelTuning(c.text, "level/tuning.json");
            // Reached only when nothing was thrown. The failure is non-fatal, so the remaining
            // rows still run, and the JSON text in the message shows which row was accepted.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const engine::JsonError& e) {
            // The match is exact: for the body size row, reporting only "x" or "runner.body.size"
            // fails.
            EXPECT_EQ(e.key(), c.key) << c.text;
            EXPECT_EQ(e.source(), "level/tuning.json");
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
            // Ties the refusal to the range wording, so a JsonError for the right key but with a
            // message lacking this phrase still fails.
            EXPECT_NE(std::string(e.what()).find("must be"), std::string::npos) << e.what();
        }
    }
}

// Zero is legal for timeCheck, camera.duration and a pool entry, although the test above refuses
// negatives there. A JsonError from this first read is not caught here and fails the test.
TEST(LevelTuningRead, TheShippedValuesAndTheBoundariesAreAccepted) {
    const LevelTuning tuning = ReadLevelTuning(
        R"({"timeCheck": 0, "road": {"maxLenghtRoad": 1, "countSpawnRoad": 1}, "camera": {"duration": 0},
            "pools": {"items": {"Star": 0}}, "runner": {"swipeWidth": 20}, "gameSpeed": 50})",
        "level/tuning.json");
    EXPECT_EQ(tuning.road.countSpawnRoad, 1);
    EXPECT_FLOAT_EQ(tuning.road.maxLenghtRoad, 1);
    EXPECT_FLOAT_EQ(tuning.runner.swipeWidth, 20);
    try {
        (void)ReadLevelTuning(R"({"road": {"countSpawnRoad": 2000000}})", "level/tuning.json");
    } catch (const engine::JsonError& e) {
        // The limits are spelled out in the expected text, so changing the 1 to 16 range means
        // editing this string too. The rejected number must print as plain digits; 2e+06 would not
        // match.
        EXPECT_NE(std::string(e.what()).find("must be from 1 to 16, not 2000000"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace starhop
