/*
 * Shows what the scene-bound singleton accessors hand out when scenes change and when a scene
 * holds two candidates. The fixture registers an empty scene and one that places its own
 * instances, and starts in the empty one. The accessors then either create a holder object or find
 * a placed one, and the checks tell these apart by object name or address.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "services/singletons.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;

class PoolerManager : public starhop::SceneSingleton<PoolerManager> {};
class DoOnMainThread : public starhop::ComponentSingleton<DoOnMainThread> {};

class SingletonSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::SceneManager::Register("Empty", 0, [] {});
        engine::SceneManager::Register("Level", 1, [] {
            GameObject::Create("Placed").AddComponent<PoolerManager>();
            GameObject::Create("Queue").AddComponent<DoOnMainThread>();
        });
        // The frame after the load lets the empty scene settle, so a later load is what ends
        // objects made in a test.
        engine::SceneManager::LoadScene(0);
        engine::FrameLoop::Tick();
    }
};

TEST_F(SingletonSceneTest, CreatedHoldersDieWithTheirSceneAndTheNextSceneOwnInstanceIsFound) {
    PoolerManager& created = PoolerManager::Instance();
    DoOnMainThread& createdQueue = DoOnMainThread::Instance();
    engine::Handle<GameObject> holder(created.gameObject());
    engine::Handle<GameObject> queueHolder(createdQueue.gameObject());

    engine::SceneManager::LoadScene("Level");
    engine::FrameLoop::Tick();
    EXPECT_FALSE(holder) << "a created holder is not kept across scene loads";
    EXPECT_FALSE(queueHolder);
    // Checked before the next Instance() call: the new scene already holds a Queue, yet validity
    // turns true only after the accessor has looked it up.
    EXPECT_FALSE(DoOnMainThread::IsInstanceValid());
    EXPECT_EQ(PoolerManager::Instance().gameObject().name(), "Placed");
    EXPECT_EQ(DoOnMainThread::Instance().gameObject().name(), "Queue") << "no holder while the scene has one";
    EXPECT_TRUE(DoOnMainThread::IsInstanceValid());
}

TEST_F(SingletonSceneTest, DuplicatesAreLeftAloneAndTheFirstIsUsed) {
    auto& first = GameObject::Create("First").AddComponent<PoolerManager>();
    GameObject::Create("Second").AddComponent<PoolerManager>();
    EXPECT_EQ(&PoolerManager::Instance(), &first);
    // Two frames give any deferred destruction time to happen before the count.
    engine::FrameLoop::RunFrames(2);
    std::vector<PoolerManager*> all;
    engine::FindObjectsByType(all);
    EXPECT_EQ(all.size(), 2u) << "the accessor removes no duplicates";
    EXPECT_EQ(&PoolerManager::Instance(), &first);
}

}  // namespace
