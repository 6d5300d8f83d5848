// Pool hand-out and a running frame of the road, traffic, camera and map items: time and heap
// allocations per iteration once everything is filled.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "engine/camera.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "level/auto_round.h"
#include "level/camera_controller.h"
#include "level/car_controller.h"
#include "level/flycam_controller.h"
#include "level/pooler_manager.h"
#include "level/rotate.h"
#include "level/scroll_road_controller.h"
#include "level/star_controller.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

using engine::GameObject;

// Builds one template that serves as star, car and fly-cam alike: every instance carries all three
// controllers, and the pool entry decides how it is used. The lambda keeps the name as a bare
// pointer, so callers must pass text that outlives the prefab, as the string literals here do.
engine::Prefab Item(const char* name) {
    return engine::Prefab(name, [name](engine::Transform* parent) -> GameObject& {
        GameObject& item = GameObject::Create(name, parent);
        item.AddComponent<CarController>();
        item.AddComponent<FlycamController>();
        GameObject& looks = GameObject::Create("Looks", &item.transform());
        looks.AddComponent<Rotate>().rotateSpeed = 6;
        GameObject::Create("Star", &looks.transform());
        // Star and Diamond sit side by side under Looks, with only Star active at first.
        GameObject::Create("Diamond", &looks.transform()).SetActive(false);
        item.AddComponent<StarController>();
        return item;
    });
}

// Registers eight entries, all for Theme1, the theme the benchmarks later ask for. The list is
// complete before StartPooler() is called on it.
PoolerManager& Pools() {
    auto& pools = GameObject::Create("Pools").AddComponent<PoolerManager>();
    for (const char* name : {"Star", "CarBlue", "CarYellow", "BusBlue", "BusYellow", "TruckBlue", "TruckYellow"}) {
        // The first letter picks the type: "Star" is the only name here with an S, so the other
        // six become cars. A new name starting with S would be registered as a star.
        const auto type = name[0] == 'S' ? TypeMapObjectItem::Star : TypeMapObjectItem::Car;
        pools.allMapObjectItems.push_back({name, type, Theme::Theme1, 40, Item(name), nullptr});
    }
    pools.allMapObjectItems.push_back(
        {"Flycam", TypeMapObjectItem::Obstacles, Theme::Theme1, 40, Item("Flycam"), nullptr});
    pools.StartPooler(Theme::Theme1);
    return pools;
}

// Takes one star and one truck per iteration and deactivates both before the next, so no active
// items pile up however many iterations run.
void BM_PoolHandOut(benchmark::State& state) {
    engine::FrameLoop::Reset();
    engine::SetLogToStderr(false);
    PoolerManager& pools = Pools();
    // Read after the pools are built, so filling them is not counted.
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        GameObject* star = pools.GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1);
        GameObject* car = pools.GetMapObjectItem("TruckYellow", TypeMapObjectItem::Car, Theme::Theme1);
        benchmark::DoNotOptimize(star);
        star->SetActive(false);
        car->SetActive(false);
    }
    // kAvgIterations divides the total by the iteration count: 1,000 allocations over 500
    // iterations show as 2.
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolHandOut);

// A level without beat map and runner logic: the camera runs forward, the road recycles, side
// cars come in, stars spin and rise, fly-cams fly in; the box behind recycles passed items.
void BM_RunningLevelFrame(benchmark::State& state) {
    engine::FrameLoop::Reset();
    engine::SetLogToStderr(false);
    engine::PlayerPrefs::Reset();
    // Static, because the library may call this function several times while it looks for an
    // iteration count; the later calls reuse the same folder.
    static const engine::testing::TempFolder folder;
    (void)engine::PlayerPrefs::Bind(folder / "settings.db");
    // A fixed seed gives each run the same random sequence, so results can be compared.
    engine::Random::InitState(1);
    PoolerManager& pools = Pools();
    auto& runner = GameObject::Create("Player").AddComponent<PlayerController>();
    runner.isJump = true;
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>();
    auto& camera = cameraObject.AddComponent<CameraController>();
    camera.isFollow = true;
    GameObject::Create("Helix").AddComponent<AutoRound>().isRound = true;
    auto& road = GameObject::Create("ScrollRoad").AddComponent<ScrollRoadController>();
    road.countSpawnRoad = 5;
    // A segment is a parent with three points at local z 0, 5 and 10.
    const engine::Prefab segment("Road", [](engine::Transform* parent) -> GameObject& {
        GameObject& r = GameObject::Create("Road", parent);
        for (int k = 0; k < 3; ++k)
            GameObject::Create("Point", &r.transform())
                .transform()
                .SetLocalPosition({0, 0, 5.0f * static_cast<float>(k)});
        return r;
    });
    // Both templates are the same segment, so whichever is chosen builds the same objects.
    road.roadTemplates = {segment, segment};
    engine::FrameLoop::Tick();

    float nextBeat = 10;
    // One simulated frame: move the runner, spawn what has come within reach, retire what lies
    // behind, then tick the engine. The warm-up and the measured loop share this lambda, so they
    // do the same work.
    auto frame = [&] {
        engine::Transform& t = runner.transform();
        // 6 units per second at 60 frames per second, so 0.1 units a frame.
        t.SetPosition(t.position() + engine::Vector3{0, 0, 6.0f / 60.0f});
        const float depth = t.position().z;
        // Spawns up to 20 units ahead, at most one pair per frame. From depth 0, the first three
        // frames place the beats at 10, 14 and 18; the beat at 22 waits until the depth passes 2,
        // and from then on one falls due about every 40 frames.
        if (depth + 20 > nextBeat) {
            if (GameObject* star = pools.GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1)) {
                star->transform().SetPosition({0.3f, 0.3f, nextBeat});
                star->GetComponent<StarController>()->Fly();
                star->GetComponent<StarController>()->changeStar();
            }
            // Placed 1.5 units beyond the star of the same beat. If a pool returns null, that item
            // is left out and the beat still advances.
            if (GameObject* flycam = pools.GetMapObjectItem("Flycam", TypeMapObjectItem::Obstacles, Theme::Theme1)) {
                flycam->transform().SetPosition({-2.6f, 0.3f, nextBeat + 1.5f});
                flycam->GetComponent<FlycamController>()->StartMove(false);
            }
            nextBeat += 4;
        }
        // What the box behind the runner would take out of play.
        for (auto* list : {&pools.listStarPooler, &pools.listObstaclesPooler, &pools.listCarPooler}) {
            for (const auto& item : *list) {
                // Items are only deactivated and stay in their list. One standing at z 10 is
                // retired once the depth passes 12, which keeps the number of active items bounded
                // while the runner moves on.
                if (item->activeSelf() && item->transform().position().z < depth - 2) item->SetActive(false);
            }
        }
        engine::FrameLoop::Tick();
    };
    // 600 frames carry the runner 60 units, so spawning and retiring are both well under way
    // before counting starts.
    for (int k = 0; k < 600; ++k) frame();  // fill every pool to its running size

    // Taken after the warm-up, so the counter shows the running level without its setup.
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
    engine::PlayerPrefs::Reset();
}
BENCHMARK(BM_RunningLevelFrame);

}  // namespace
}  // namespace starhop

BENCHMARK_MAIN();
