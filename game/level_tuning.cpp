/*
 * Turns the level's JSON text into a LevelTuning and refuses values a level cannot be played with.
 * The text is parsed into the record first, then each checked field is compared with its limits
 * through one RangeCheck that remembers the source for error messages. The first bad value throws
 * a JsonError naming its key, so a caller receives either a tuning that passed all the checks or
 * no tuning at all.
 */
#include "game/level_tuning.h"

#include <cmath>

#include "engine/number_text.h"

namespace starhop {

namespace {

// Every value has a range a level can be played with: a swipe width of 0 cannot steer, two
// million road segments do not fit in memory, a road a hair long recycles itself every frame.
class RangeCheck {
public:
    explicit RangeCheck(std::string_view source) : source_(source) {}

    // Both bounds are inclusive, and NaN or infinity is refused as well. A camera.duration of 7
    // against 0 to 5 throws with that key and both limits in the message.
    void Number(const std::string& key, double value, double low, double high) const {
        if (std::isfinite(value) && value >= low && value <= high) return;
        throw engine::JsonError(source_, 0, 0, key,
                                "must be from " + engine::NumberText(low) + " to " + engine::NumberText(high) +
                                    ", not " + engine::NumberText(value));
    }
    void Point(const std::string& key, const Vec3Value& point, double reach) const {
        Number(key + ".x", point.x, -reach, reach);
        Number(key + ".y", point.y, -reach, reach);
        Number(key + ".z", point.z, -reach, reach);
    }
    // The center may lie on either side of the origin, but each size needs a positive minimum so
    // the box cannot be flat or inverted. With a reach of 10, center.y may be -10 while size.y may
    // not.
    void Box(const std::string& key, const BoxValue& box, double reach) const {
        Point(key + ".center", box.center, reach);
        Number(key + ".size.x", box.size.x, 0.01, reach);
        Number(key + ".size.y", box.size.y, 0.01, reach);
        Number(key + ".size.z", box.size.z, 0.01, reach);
    }
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        throw engine::JsonError(source_, 0, 0, key, what);
    }

private:
    std::string source_;
};

constexpr int kMostPooled = 256;  // copies of one item or effect made at load

}  // namespace

LevelTuning ReadLevelTuning(std::string_view text, std::string_view source) {
    LevelTuning tuning = engine::ReadJsonRecord<LevelTuning>(text, source);
    const RangeCheck check(source);
    check.Number("gameSpeed", tuning.gameSpeed, 0.5, 50);
    check.Number("timeCheck", tuning.timeCheck, 0, 10);
    check.Number("posYSpawnStar", tuning.posYSpawnStar, 0, 10);
    check.Number("posXSpawnObstacles", tuning.posXSpawnObstacles, 0, 10);
    check.Number("spaceStarObstacles", tuning.spaceStarObstacles, 0, 5);
    check.Number("progressPosition.x", tuning.progressPosition.x, 0, 1080);
    check.Number("progressPosition.y", tuning.progressPosition.y, 0, 1920);
    check.Number("progressPosition.z", tuning.progressPosition.z, -100, 100);

    check.Number("runner.speedSwipeMove", tuning.runner.speedSwipeMove, 0.05, 20);
    check.Number("runner.swipeWidth", tuning.runner.swipeWidth, 0.1, 20);
    check.Box("runner.body", tuning.runner.body, 20);
    check.Box("runner.behindBox", tuning.runner.behindBox, 20);
    // Only entries that are present get checked. A state left out passes here and gets its default
    // length when the templates are built.
    for (const auto& [state, seconds] : tuning.runner.clipSeconds) {
        check.Number("runner.clipSeconds." + state, seconds, 0.05, 10);
    }

    check.Box("items.star", tuning.items.star, 10);
    check.Box("items.flycam", tuning.items.flycam, 10);
    check.Box("items.car", tuning.items.car, 10);
    check.Box("items.obstacles", tuning.items.obstacles, 10);
    check.Number("items.moveTowardSpeed", tuning.items.moveTowardSpeed, 0.1, 50);

    // Zero is allowed for an entry, and the entry's name becomes part of the key, so an error
    // points at the exact item.
    for (const auto& [name, count] : tuning.pools.items) check.Number("pools.items." + name, count, 0, kMostPooled);
    // These values are durations in seconds; the copies per effect are in effectCounts, checked
    // next.
    for (const auto& [name, seconds] : tuning.pools.effects) check.Number("pools.effects." + name, seconds, 0, 10);
    for (const auto& [name, count] : tuning.pools.effectCounts) {
        check.Number("pools.effectCounts." + name, count, 0, kMostPooled);
    }

    check.Point("camera.position", tuning.camera.position, 50);
    check.Point("camera.rotation", tuning.camera.rotation, 180);
    check.Number("camera.duration", tuning.camera.duration, 0, 5);
    check.Number("camera.maxStrength", tuning.camera.maxStrength, 0, 2);
    check.Number("camera.remainingShakeTime", tuning.camera.remainingShakeTime, 0, 5);

    check.Number("road.countSpawnRoad", tuning.road.countSpawnRoad, 1, 16);
    check.Number("road.startPosZSpawnRoad", tuning.road.startPosZSpawnRoad, -100, 100);
    // The lower limit keeps the length positive, which the road template needs for spacing its car
    // points and scaling its surface.
    check.Number("road.maxLenghtRoad", tuning.road.maxLenghtRoad, 1, 500);

    // The match is exact, including case, so "theme1" is refused.
    if (tuning.theme != "Theme1" && tuning.theme != "Theme2") check.Fail("theme", "must be \"Theme1\" or \"Theme2\"");
    // This is a minimum: extra pictures pass, and only the number of entries is checked, not what
    // they name. The same holds for the looks below.
    if (tuning.percentSprite.size() < 4) check.Fail("percentSprite", "needs the four milestone pictures");
    if (tuning.road.looks.size() < 2) check.Fail("road.looks", "needs the two map looks");
    return tuning;
}

}  // namespace starhop
