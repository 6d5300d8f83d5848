/*
 * Builds a small level in code (camera, car pools, background, two road looks) and drives
 * ScrollRoadController through it frame by frame. BuildLevel only wires the objects together; the
 * road lays its segments and collects its car points in the frame that follows, so a test sets
 * prefs or changes fields before the first Frames call and reads results after it. From then on
 * the camera's depth drives the road: MoveCamera changes it, and the next frame recycles a segment
 * or sends a car. The look passes from one level load to the next through the stored "idmap"
 * value.
 */
#include "level/scroll_road_controller.h"

#include <set>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "engine/tween.h"
#include "level/car_controller.h"
#include "level/pooler_manager.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;
using engine::Vector3;
using leveltest::ExpectNear;

// Marks which map look a road segment was built from.
class Look : public engine::Component {
public:
    explicit Look(int look) : id(look) {}
    // Equals the index of the template in roadTemplates, so it can be compared directly with the
    // road's idOption.
    int id;
};

// A road segment whose three car points sit at the given local depths.
engine::Prefab Segment(int look, float p0 = 3, float p1 = 10, float p2 = 17) {
    // The builder captures by value because the prefab runs it later, after Segment has returned
    // and its parameters are gone.
    return engine::Prefab("Road" + std::to_string(look), [=](engine::Transform* parent) -> GameObject& {
        GameObject& road = GameObject::Create("Road" + std::to_string(look), parent);
        road.AddComponent<Look>(look);
        const float depths[] = {p0, p1, p2};
        for (int k = 0; k < 3; ++k) {
            GameObject::Create("CarPoint", &road.transform()).transform().SetLocalPosition({0, 0, depths[k]});
        }
        road.SetActive(false);  // the strip switches its copies on
        return road;
    });
}

// The strip's segment count and the local depths of each segment's car points.
struct Strip {
    // With these defaults and a start depth of 2, the first segment's car points lie at depths 5,
    // 12 and 19, and each further segment adds 22.8.
    int count = 4;
    float p0 = 3, p1 = 10, p2 = 17;
};

// Gives each test its own preference file in the test folder, so a look stored by one test cannot
// decide the look of another. The camera and background pointers belong to the level built last;
// every BuildLevel call replaces them.
class ScrollRoadControllerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PlayerPrefs::Reset();
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "settings.db"));
    }

    // The parts of a level scene the road needs: camera, pools with the six cars, the road.
    ScrollRoadController& BuildLevel(float startDepth = 2, Strip segment = {}) {
        camera = &GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        // A car is sent when its point is 20 units ahead, so from depth -3 the road already
        // reaches depth 17, and the default points at 5 and 12 are due without any camera
        // movement. Tests that need a quiet road move the camera back or lay the strip farther
        // away.
        camera->transform().SetPosition({0, 3, -3});
        auto& pools = GameObject::Create("Pools").AddComponent<PoolerManager>();
        // These are the six names SpawnCar draws from. The prefabs all create an object called
        // "Car", so the distinct names the tests read back are not given by this builder.
        for (const char* name : {"CarBlue", "CarYellow", "BusBlue", "BusYellow", "TruckBlue", "TruckYellow"}) {
            pools.allMapObjectItems.push_back({name, TypeMapObjectItem::Car, Theme::Theme1, 0,
                                               engine::Prefab(name,
                                                              [](engine::Transform* parent) -> GameObject& {
                                                                  GameObject& car = GameObject::Create("Car", parent);
                                                                  car.AddComponent<CarController>();
                                                                  return car;
                                                              }),
                                               nullptr});
        }
        GameObject& holder = GameObject::Create("ScrollRoad");
        background = &GameObject::Create("BG").AddComponent<SpriteRenderer>();
        // The fields are filled in after the component is added. That works because the road first
        // reads them in the next frame, which also lets a test shrink the lists after BuildLevel
        // returns.
        auto& road = holder.AddComponent<ScrollRoadController>();
        road.countSpawnRoad = segment.count;
        road.startPosZSpawnRoad = startDepth;
        road.roadTemplates = {Segment(0, segment.p0, segment.p1, segment.p2),
                              Segment(1, segment.p0, segment.p1, segment.p2)};
        road.sprBG = {"bg_city", "bg_desert"};
        road.bg = background;
        return road;
    }
    // Changes the depth alone and keeps x and y. The road reacts in the next frame, so a Frames
    // call has to follow before anything is checked.
    void MoveCamera(float depth) {
        Vector3 p = camera->transform().position();
        p.z = depth;
        camera->transform().SetPosition(p);
    }

    GameObject* camera = nullptr;
    SpriteRenderer* background = nullptr;
};

TEST_F(ScrollRoadControllerTest, MapLookAlternatesAcrossLevelLoadsStartingWithZero) {
    // The scene is registered as a builder, so every load makes a new road that has to work out
    // its look from the stored value alone.
    engine::SceneManager::Register("MainGameTheme1", 0, [this] { BuildLevel(); });
    std::vector<int> looks;
    std::vector<std::string> pictures;
    for (int load = 0; load < 4; ++load) {
        if (load == 2) {  // the choice is on disk, not in memory
            engine::PlayerPrefs::Reset();
            ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "settings.db"));
        }
        engine::SceneManager::LoadScene("MainGameTheme1");
        Frames(2);
        auto* road = engine::FindFirstObjectByType<ScrollRoadController>();
        ASSERT_NE(road, nullptr);
        looks.push_back(road->idOption);
        // The fallback of -1 is no valid look, so a value that was never stored cannot pass for
        // look 0.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("idmap", -1), road->idOption);
        pictures.push_back(background->sprite);
        for (const auto& segment : road->listRoadObject) {
            EXPECT_EQ(segment->GetComponent<Look>()->id, road->idOption);
            EXPECT_TRUE(segment->activeSelf());
        }
    }
    // The rule behind the sequence is that a stored 0 gives look 1 and anything else gives look 0.
    // Nothing is stored at first, so the loads go 0, 1, 0, 1, each storing its own look for the
    // next.
    EXPECT_EQ(looks, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(pictures, (std::vector<std::string>{"bg_city", "bg_desert", "bg_city", "bg_desert"}));
}

TEST_F(ScrollRoadControllerTest, AnyStoredValueButZeroGivesLookZero) {
    for (const int stored : {1, 5, -3}) {
        engine::FrameLoop::Reset();
        // 1 is the ordinary case, left behind by a load that used look 1; 5 and -3 show that
        // values outside the two looks also lead back to 0 instead of being used as an index.
        engine::PlayerPrefs::SetInt("idmap", stored);
        ScrollRoadController& road = BuildLevel();
        Frames(1);
        EXPECT_EQ(road.idOption, 0) << stored;
    }
    engine::FrameLoop::Reset();
    engine::PlayerPrefs::SetString("idmap", "0");  // not an integer: not 0 either
    ScrollRoadController& road = BuildLevel();
    Frames(1);
    EXPECT_EQ(road.idOption, 0);
}

TEST_F(ScrollRoadControllerTest, StripIsLaidEndToEndAndRecyclesAtHalfSegments) {
    ScrollRoadController& road = BuildLevel();
    Frames(1);
    ASSERT_EQ(road.listRoadObject.size(), 4U);
    for (int k = 0; k < 4; ++k) {
        // Segments are 22.8 units long, so the four start at 2, 24.8, 47.6 and 70.4.
        EXPECT_FLOAT_EQ(road.listRoadObject[static_cast<std::size_t>(k)]->transform().localPosition().z,
                        2 + 22.8f * static_cast<float>(k));
        EXPECT_EQ(road.listRoadObject[static_cast<std::size_t>(k)]->transform().parent(), &road.transform());
    }
    // The first check lies half a segment past the start of the strip: 2 + 22.8 / 2 = 13.4.
    EXPECT_FLOAT_EQ(road.posZRoadCheck, 13.4f);

    // One segment length past the start of the last segment: 2 + 91.2 = 93.2. A recycled segment
    // lands here, so the strip stays free of gaps.
    const float stripEnd = 2 + 22.8f * 4;
    MoveCamera(13.39f);
    Frames(1);
    EXPECT_FLOAT_EQ(road.listRoadObject[0]->transform().localPosition().z, 2);
    // Reaching the check exactly is enough. The first segment then jumps to the end and the check
    // moves on by one segment length, 13.4 + 22.8 = 36.2.
    MoveCamera(13.4f);
    Frames(1);
    EXPECT_FLOAT_EQ(road.listRoadObject[0]->transform().localPosition().z, stripEnd);
    EXPECT_FLOAT_EQ(road.posZRoadCheck, 36.2f);
    MoveCamera(36.1f);
    Frames(1);
    EXPECT_FLOAT_EQ(road.listRoadObject[1]->transform().localPosition().z, 24.8f);
    MoveCamera(36.2f);
    Frames(1);
    // The second segment moves by the length of the whole strip as well, from 24.8 to 116,
    // directly behind the first one at 93.2.
    EXPECT_FLOAT_EQ(road.listRoadObject[1]->transform().localPosition().z, 24.8f + 22.8f * 4);
    EXPECT_NEAR(road.posZRoadCheck, 59.0f, 1e-4f);
}

TEST_F(ScrollRoadControllerTest, CarPointSendsItsCarTwentyUnitsAheadFromASide) {
    // One segment at depth 40 whose car points lie at depths 50, 55 and 60.
    ScrollRoadController& road = BuildLevel(40, {1, 10, 15, 20});
    // Seeding before the first frame makes the side and the car repeatable. The test still reads
    // the side from typeSpawn, so it does not depend on which one this seed gives.
    engine::Random::InitState(3);
    Frames(1);
    ASSERT_EQ(road.listPointSpawnCar.size(), 3U);
    ExpectNear(road.listPointSpawnCar[0], {0, 0, 50});
    // The point at 50 is 20.1 units away here, just out of reach, so three frames pass without a
    // car.
    MoveCamera(29.9f);
    Frames(3);
    EXPECT_EQ(road.indexPointCar, 0);
    std::vector<CarController*> cars;
    engine::FindObjectsByType(cars);
    EXPECT_TRUE(cars.empty());

    MoveCamera(30);
    Frames(1);
    // Only the point at 50 is used up; those at 55 and 60 wait until the camera reaches 35 and 40.
    EXPECT_EQ(road.indexPointCar, 1);
    engine::FindObjectsByType(cars);
    ASSERT_EQ(cars.size(), 1U);
    CarController& car = *cars[0];
    EXPECT_FALSE(car.isMove) << "side cars only make their one short move";
    EXPECT_EQ(car.gameObject().tag(), "Car");
    // typeSpawn 1 means the left side, at x = -3, and 2 the right, at x = 3. The same sign gives
    // the direction the car's forward axis points in.
    const float side = road.typeSpawn == 1 ? -1.0f : 1.0f;
    ExpectNear(car.transform().position(), {3 * side, 0, 50});
    ExpectNear(car.transform().localRotation() * Vector3::forward(), {side, 0, 0});  // turned +-90 degrees

    Seconds(0.98);
    EXPECT_NEAR(car.transform().position().x, 3 * side, 1e-4f) << "waits 1 s";
    // About 1.48 s after the spawn the one-second move is near its middle: 3 - 0.48 = 2.52, within
    // the 0.02 allowed around 2.5. An eased curve could pass here only by being close to its
    // midpoint.
    Seconds(0.5);
    EXPECT_NEAR(car.transform().position().x, 2.5f * side, 0.02f) << "then moves inward, linearly";
    Seconds(0.55);
    EXPECT_NEAR(car.transform().position().x, 2 * side, 1e-4f);
    EXPECT_FALSE(engine::Tweens::IsTweening(car.gameObject()));
}

TEST_F(ScrollRoadControllerTest, SideMoveEndingStopsEveryOtherTweenOfTheCar) {
    ScrollRoadController& road = BuildLevel();
    // The nearest car point is at depth 5, which becomes due at camera depth -15, so the car
    // spawned by hand below stays the only one.
    MoveCamera(-100);  // no traffic of its own
    Frames(1);
    road.SpawnCar({0, 0, 80});
    std::vector<CarController*> cars;
    engine::FindObjectsByType(cars);
    ASSERT_EQ(cars.size(), 1U);
    CarController& car = *cars[0];
    // The side move waits one second and then runs for one, so at 1.5 s it is half done, and
    // CarMove starts a second tween beside it.
    Seconds(1.5);
    car.CarMove();  // still running when the side move ends
    // At 2.02 s the side move has just ended and must have taken the CarMove tween with it. The
    // depth below 80 proves that CarMove really ran, and the still second afterwards proves that
    // it was stopped, not merely finished from the tween list.
    Seconds(0.52);
    EXPECT_FALSE(engine::Tweens::IsTweening(car.gameObject()));
    const float depth = car.transform().position().z;
    EXPECT_LT(depth, 80);
    Seconds(1);
    EXPECT_FLOAT_EQ(car.transform().position().z, depth);
}

TEST_F(ScrollRoadControllerTest, AtMostOneCarPerFrameAndBothSidesAndAllSixNamesOccur) {
    // Six segments with three points each give 18 points, the farthest laid at 2 + 5 * 22.8 + 3 =
    // 119. At camera depth 200 the reach is 220, so all of them are due at once and only the limit
    // per frame spreads them out.
    ScrollRoadController& road = BuildLevel(2, {6, 1, 2, 3});
    engine::Random::InitState(11);
    Frames(1);
    MoveCamera(200);
    std::set<int> sides;
    std::set<std::string> names;
    for (int frame = 0; frame < 18; ++frame) {
        const int before = road.indexPointCar;
        Frames(1);
        ASSERT_LE(road.indexPointCar - before, 1);
        sides.insert(road.typeSpawn);
    }
    std::vector<CarController*> cars;
    engine::FindObjectsByType(cars);
    for (const CarController* car : cars) names.insert(car->gameObject().name());
    EXPECT_EQ(sides, (std::set<int>{1, 2}));
    // Eighteen draws need not show all six names, so four are enough here; the next test makes
    // enough draws to ask for the full set.
    EXPECT_GE(names.size(), 4U);
}

TEST_F(ScrollRoadControllerTest, AllSixCarNamesAndBothSidesAreDrawn) {
    ScrollRoadController& road = BuildLevel();
    Frames(1);
    // Seeded after the first frame, because that frame can already send a car and use up random
    // numbers.
    engine::Random::InitState(2);
    std::set<std::string> names;
    std::set<int> sides;
    // If the six names are equally likely, the chance that 120 draws miss one of them is about 6 *
    // (5/6)^120, or two in a billion.
    for (int k = 0; k < 120; ++k) {
        road.SpawnCar({0, 0, 500.0f + static_cast<float>(k)});
        sides.insert(road.typeSpawn);
    }
    std::vector<CarController*> cars;
    engine::FindObjectsByType(cars);
    for (const CarController* car : cars) names.insert(car->gameObject().name());
    // The last name too: the draw includes both ends.
    EXPECT_EQ(names,
              (std::set<std::string>{"CarBlue", "CarYellow", "BusBlue", "BusYellow", "TruckBlue", "TruckYellow"}));
    EXPECT_EQ(sides, (std::set<int>{1, 2}));
}

TEST_F(ScrollRoadControllerTest, RunningLevelConsumesCarPointsWithoutGrowingTheList) {
    ScrollRoadController& road = BuildLevel();
    Frames(1);
    // Taken once the strip is laid. Recycling has to reuse the existing entries: a list that was
    // appended to for each recycled segment would outgrow this over some 130 segments.
    const std::size_t capacity = road.listPointSpawnCar.capacity();
    int sent = 0;
    // Car points are at least 7 units apart, which is 28 steps of 0.25, so the limit of one car
    // per frame never holds a car back here.
    for (float depth = -3; depth < 3000; depth += 0.25f) {
        MoveCamera(depth);
        const int before = road.indexPointCar;
        Frames(1);
        // Counts any change of the index, not only an increase, so a return to the start of the
        // list counts as a car too.
        if (road.indexPointCar != before) ++sent;
    }
    EXPECT_EQ(road.listPointSpawnCar.capacity(), capacity);
    // Three car points per 22.8 units of road, all used: one car each.
    EXPECT_NEAR(sent, static_cast<int>(3 * (3000 + 20) / 22.8), 12);
}

TEST_F(ScrollRoadControllerTest, MissingLookOrCameraIsReportedNotFatal) {
    engine::LogCapture log;
    engine::PlayerPrefs::SetInt("idmap", 0);  // this load uses look 1
    ScrollRoadController& road = BuildLevel();
    // Both lists keep only look 0 while the stored 0 asks for look 1, so each lookup falls one
    // past the end and has to be refused with a message.
    road.roadTemplates.resize(1);
    road.sprBG.resize(1);
    camera->SetTag("Untagged");
    // More than one frame, so the road also has to survive its later updates with no segments and
    // no camera.
    Frames(3);
    EXPECT_TRUE(road.listRoadObject.empty());
    EXPECT_TRUE(log.Contains(
        "ScrollRoadController: no background picture for map look 1 (1 defined); the background stays as it is"));
    EXPECT_EQ(background->sprite, "");
    EXPECT_TRUE(log.Contains("ScrollRoadController: no road template for map look 1 (1 defined); no road is laid"));
    EXPECT_TRUE(log.Contains("ScrollRoadController: the scene has no main camera; the road will not scroll"));
}

// A count below zero has to be refused before it is used as a list size; both lists stay empty and
// the frames after that still run.
TEST_F(ScrollRoadControllerTest, NegativeSegmentCountIsReportedNotFatal) {
    engine::LogCapture log;
    ScrollRoadController& road = BuildLevel(2, {-3});
    Frames(3);
    EXPECT_TRUE(road.listRoadObject.empty());
    EXPECT_TRUE(road.listPointSpawnCar.empty());
    EXPECT_TRUE(log.Contains("ScrollRoadController: countSpawnRoad is -3, not a segment count; no road is laid"));
}

}  // namespace
}  // namespace starhop
