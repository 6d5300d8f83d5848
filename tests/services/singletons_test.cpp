/*
 * Checks when the singleton accessors find an instance, create one, or report none. The component
 * tests end instances with Destroy and a frame, then ask again. The plain singleton wraps a struct
 * that has no game object, so its test uses TEST without the engine fixture.
 */
#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "services/singletons.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;

class MapController : public starhop::SceneSingleton<MapController> {};
class FirebaseManager : public starhop::ComponentSingleton<FirebaseManager> {};
struct ResourceLoaderManager {
    int uses = 0;
};

class SingletonTest : public EngineTest {
protected:
};

TEST_F(SingletonTest, SceneSingletonFindsTheSceneInstanceOrCreatesAHolderNamedAfterTheType) {
    GameObject& placed = GameObject::Create("Level");
    auto& own = placed.AddComponent<MapController>();
    EXPECT_EQ(&MapController::Instance(), &own);
    // The handle outlives the object it points at: after Destroy and one frame it reads false,
    // where the reference own would dangle.
    engine::Handle<MapController> old(own);
    engine::Destroy(placed);
    engine::FrameLoop::Tick();
    EXPECT_FALSE(old);
    MapController& created = MapController::Instance();
    EXPECT_EQ(created.gameObject().name(), "MapController");
    EXPECT_EQ(&MapController::Instance(), &created) << "the stored instance is kept";
}

TEST_F(SingletonTest, InactiveInstancesAreNotFound) {
    GameObject& hidden = GameObject::Create("hidden");
    hidden.AddComponent<MapController>();
    // The object still exists, so the name in the check is what tells a newly created holder from
    // this one.
    hidden.SetActive(false);
    EXPECT_EQ(MapController::Instance().gameObject().name(), "MapController");
}

TEST_F(SingletonTest, ComponentSingletonHolderNameAndValidity) {
    // Comes first because Instance() would create the holder; asking for validity creates nothing.
    EXPECT_FALSE(FirebaseManager::IsInstanceValid());
    FirebaseManager& created = FirebaseManager::Instance();
    EXPECT_EQ(created.gameObject().name(), "[@FirebaseManager]");
    EXPECT_TRUE(FirebaseManager::IsInstanceValid());
    EXPECT_EQ(FirebaseManager::instance(), &created);
    engine::Destroy(created.gameObject());
    engine::FrameLoop::Tick();
    EXPECT_FALSE(FirebaseManager::IsInstanceValid());
}

TEST(PlainSingleton, IsCreatedOnceAndShared) {
    ResourceLoaderManager& first = starhop::Singleton<ResourceLoaderManager>::Instance();
    const int before = first.uses;  // the object lives as long as the process, across repeats
    starhop::Singleton<ResourceLoaderManager>::Instance().uses++;
    starhop::Singleton<ResourceLoaderManager>::Instance().uses++;
    EXPECT_EQ(&starhop::Singleton<ResourceLoaderManager>::Instance(), &first);
    EXPECT_EQ(first.uses, before + 2);
}

}  // namespace
