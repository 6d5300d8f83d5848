// One physics step of a level-sized scene: 200 colliders (most of them static triggers along the
// road), 5 moving bodies. Reports the heap allocations made per step in the steady state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/physics.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Rigidbody;

struct Counter : engine::Component {
    int entered = 0;
    void OnTriggerEnter(engine::Collider&) override { ++entered; }
};

std::vector<GameObject*> runners;

void BuildScene() {
    runners.clear();
    engine::FrameLoop::Reset();
    for (int i = 0; i < 195; ++i) {
        GameObject& item = GameObject::Create("item");
        item.transform().SetPosition({static_cast<float>(i % 3) - 1.0F, 0.5F, static_cast<float>(i) * 1.5F});
        item.AddComponent<BoxCollider>().isTrigger = true;
        item.AddComponent<Counter>();
    }
    for (int i = 0; i < 5; ++i) {
        GameObject& runner = GameObject::Create("runner");
        runner.transform().SetPosition({static_cast<float>(i) * 0.3F - 0.6F, 0.5F, 0});
        auto& body = runner.AddComponent<Rigidbody>();
        body.useGravity = false;
        body.velocity = {0, 0, 9.0F};  // crosses items every few frames
        runner.AddComponent<BoxCollider>();
        runner.AddComponent<Counter>();
        runners.push_back(&runner);
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    BuildScene();
    for (int i = 0; i < 120; ++i) engine::Physics::Step(1.0F / 60.0F);  // tables reach their size
    const std::uint64_t before = bench::AllocationCount();
    std::int64_t steps = 0;
    for (auto _ : state) {
        engine::Physics::Step(1.0F / 60.0F);
        // Runners loop over the item field so contacts keep starting and ending.
        for (GameObject* runner : runners) {
            engine::Transform& t = runner->transform();
            if (t.position().z > 290.0F) t.SetPosition({t.position().x, t.position().y, 0.0F});
        }
        ++steps;
    }
    state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                           static_cast<double>(std::max<std::int64_t>(steps, 1)));
    state.counters["contacts"] = engine::Physics::ContactCount();
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
