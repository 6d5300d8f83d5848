/*
 * Tests the pool that hands out level items and effects. A request first looks for a switched-off
 * copy of the right name in the list for its kind, and builds a new copy from a matching
 * definition if there is none. Being inactive is the one mark of a free copy, so callers return an
 * object simply by switching it off. StartPooler fills the lists ahead of time by the counts in
 * the definitions. The fixture registers definitions whose templates leave a mark on each copy,
 * which lets a test tell which definition built it.
 */
#include "level/pooler_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;

// Remembers which template built a copy.
class Origin : public engine::Component {
public:
    explicit Origin(std::string origin) : from(std::move(origin)) {}
    std::string from;
};

// Makes a prefab whose factory builds a fresh object on each use. The lambda captures by value
// because the prefab is stored in the pool and outlives this call's arguments. The object is named
// "template-..." so that a copy bearing the requested name proves the pool renamed it.
engine::Prefab Template(const std::string& origin, bool active = true) {
    return engine::Prefab(origin, [origin, active](engine::Transform* parent) -> GameObject& {
        GameObject& object = GameObject::Create("template-" + origin, parent);
        object.AddComponent<Origin>(origin);
        object.SetActive(active);
        return object;
    });
}

// Gives an empty string for a null object or one without an Origin, so a failed request shows up
// as a mismatch instead of a crash.
std::string OriginOf(const GameObject* object) {
    return object != nullptr && object->GetComponent<Origin>() != nullptr ? object->GetComponent<Origin>()->from : "";
}

class PoolerManagerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        parent = &GameObject::Create("Items");
        pool = &GameObject::Create("Pools").AddComponent<PoolerManager>();
    }
    // Adds a definition for one name, kind and theme. The count matters to StartPooler alone; at
    // its default of 0 nothing is made in advance.
    void Define(const std::string& name, TypeMapObjectItem type, Theme theme, const std::string& origin,
                int count = 0) {
        pool->allMapObjectItems.push_back({name, type, theme, count, Template(origin), parent});
    }
    // Effects have neither kind nor theme: the name is all that identifies them.
    void DefineEffect(const std::string& name, const std::string& origin, int count = 0) {
        pool->allEffectItems.push_back({name, count, Template(origin), parent});
    }

    GameObject* parent = nullptr;
    PoolerManager* pool = nullptr;
};

TEST_F(PoolerManagerTest, NewCopyIsNamedTaggedAndParentedAndFreeCopiesComeBack) {
    Define("Star", TypeMapObjectItem::Star, Theme::Theme1, "star");
    Define("Flycam", TypeMapObjectItem::Obstacles, Theme::Theme1, "flycam");
    Define("CarBlue", TypeMapObjectItem::Car, Theme::Theme1, "car");

    GameObject* star = pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1);
    GameObject* flycam = pool->GetMapObjectItem("Flycam", TypeMapObjectItem::Obstacles, Theme::Theme1);
    GameObject* car = pool->GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1);
    ASSERT_NE(star, nullptr);
    ASSERT_NE(flycam, nullptr);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(star->name(), "Star");
    EXPECT_EQ(star->tag(), "Star");
    // The tag comes from the kind, not the name: a "Flycam" requested as Obstacles is tagged
    // Obstacles.
    EXPECT_EQ(flycam->tag(), "Obstacles");
    EXPECT_EQ(car->tag(), "Car");
    EXPECT_EQ(star->transform().parent(), &parent->transform());
    EXPECT_EQ(pool->listStarPooler.size(), 1U);
    EXPECT_EQ(pool->listObstaclesPooler.size(), 1U);
    EXPECT_EQ(pool->listCarPooler.size(), 1U);

    // In use: a second request makes a second copy.
    GameObject* second = pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, star);

    // Freed in this very frame: handed out again at once, switched back on.
    star->SetActive(false);
    // Reuse must switch the copy on again, otherwise it would still count as free and be given to
    // the next caller too.
    EXPECT_EQ(pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1), star);
    EXPECT_TRUE(star->activeSelf());
    EXPECT_EQ(pool->listStarPooler.size(), 2U);
}

// Theme plays no part in reuse and matters just when a new copy has to be built.
TEST_F(PoolerManagerTest, ReuseMatchesNameAndKindButNotTheme) {
    Define("Star", TypeMapObjectItem::Star, Theme::Theme1, "star1");
    Define("Star", TypeMapObjectItem::Star, Theme::Theme2, "star2");
    Define("Flycam", TypeMapObjectItem::Obstacles, Theme::Theme1, "flycam");
    Define("Flycam2", TypeMapObjectItem::Obstacles, Theme::Theme1, "flycam2");

    GameObject* star = pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1);
    star->SetActive(false);
    EXPECT_EQ(pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme2), star)
        << "a free Theme1 star serves a Theme2 request";

    // A creation takes the definition of the requested theme.
    EXPECT_EQ(OriginOf(pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme2)), "star2");
    EXPECT_EQ(OriginOf(pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1)), "star1");

    // Names must match exactly: a free "Flycam" does not serve "Flycam2".
    GameObject* flycam = pool->GetMapObjectItem("Flycam", TypeMapObjectItem::Obstacles, Theme::Theme1);
    flycam->SetActive(false);
    GameObject* flycam2 = pool->GetMapObjectItem("Flycam2", TypeMapObjectItem::Obstacles, Theme::Theme1);
    // The freed "Flycam" must also stay off: a failed match may not switch it on along the way.
    EXPECT_NE(flycam2, flycam);
    EXPECT_EQ(OriginOf(flycam2), "flycam2");
    EXPECT_FALSE(flycam->activeSelf());

    // The kind picks the list: a free obstacle named "Star" is not a star.
    Define("Star", TypeMapObjectItem::Obstacles, Theme::Theme1, "obstacle-star");
    GameObject* obstacle = pool->GetMapObjectItem("Star", TypeMapObjectItem::Obstacles, Theme::Theme1);
    obstacle->SetActive(false);
    // All the stars made so far are in use, so the one free object called "Star" is the obstacle,
    // and the request has to build a new star instead of taking it.
    EXPECT_NE(pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1), obstacle);
}

TEST_F(PoolerManagerTest, EarliestFreeCopyIsHandedOut) {
    Define("CarBlue", TypeMapObjectItem::Car, Theme::Theme1, "car");
    GameObject* a = pool->GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1);
    GameObject* b = pool->GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1);
    GameObject* c = pool->GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1);
    // Freed in the order c, b but handed out as b, c: the search walks the list in order of
    // creation, and the order of release has no effect. The list stays at 3 because nothing new is
    // built.
    c->SetActive(false);
    b->SetActive(false);
    EXPECT_EQ(pool->GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1), b);
    EXPECT_EQ(pool->GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1), c);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(pool->listCarPooler.size(), 3U);
}

TEST_F(PoolerManagerTest, CopyIsAsActiveAsItsTemplate) {
    pool->allMapObjectItems.push_back(
        {"Obstacles", TypeMapObjectItem::Obstacles, Theme::Theme2, 0, Template("off", false), parent});
    GameObject* copy = pool->GetMapObjectItem("Obstacles", TypeMapObjectItem::Obstacles, Theme::Theme2);
    ASSERT_NE(copy, nullptr);
    // A newly built copy is not switched on by the pool, unlike a reused one, so an inactive
    // template yields an inactive copy.
    EXPECT_FALSE(copy->activeSelf());
    // Being inactive, it is the free copy for the next request.
    EXPECT_EQ(pool->GetMapObjectItem("Obstacles", TypeMapObjectItem::Obstacles, Theme::Theme1), copy);
    EXPECT_TRUE(copy->activeSelf());
}

TEST_F(PoolerManagerTest, UndefinedRequestsYieldNothing) {
    Define("Star", TypeMapObjectItem::Star, Theme::Theme1, "star");
    // Has to exist before the requests, since it catches the messages they log.
    engine::LogCapture log;
    EXPECT_EQ(pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme2), nullptr);
    EXPECT_EQ(pool->GetMapObjectItem("Stars", TypeMapObjectItem::Star, Theme::Theme1), nullptr);
    // A kind outside the known three has no list to search and must yield null like any other
    // failed request.
    EXPECT_EQ(pool->GetMapObjectItem("Star", static_cast<TypeMapObjectItem>(7), Theme::Theme1), nullptr);
    EXPECT_EQ(pool->GetEffectItem("Perfect"), nullptr);
    // The theme is printed as its number, so Theme1 appears as 0.
    EXPECT_TRUE(log.Contains("PoolerManager: no item 'Stars' of kind Star for theme 0"));
    EXPECT_TRUE(log.Contains("PoolerManager: no effect 'Perfect'"));
    // A failed request leaves no empty entry behind that a later search would have to step over.
    EXPECT_TRUE(pool->listStarPooler.empty());
}

TEST_F(PoolerManagerTest, EffectsAreReusedOnlyOnceTheySwitchThemselvesOff) {
    DefineEffect("Perfect", "perfect");
    DefineEffect("Good", "good");
    GameObject* perfect = pool->GetEffectItem("Perfect");
    ASSERT_NE(perfect, nullptr);
    EXPECT_EQ(perfect->name(), "Perfect");
    EXPECT_EQ(perfect->tag(), "Untagged");
    EXPECT_NE(pool->GetEffectItem("Perfect"), perfect) << "a playing effect is copied anew";
    perfect->SetActive(false);
    EXPECT_NE(pool->GetEffectItem("Good"), perfect);
    EXPECT_EQ(pool->GetEffectItem("Perfect"), perfect);
    // Two copies of "Perfect" and one of "Good" share this single list; the last request reused a
    // copy and added nothing.
    EXPECT_EQ(pool->listEffectPooler.size(), 3U);
}

TEST_F(PoolerManagerTest, PrewarmMakesInactiveCopiesOfTheThemeAndEveryEffect) {
    Define("Star", TypeMapObjectItem::Star, Theme::Theme1, "star1", 3);
    Define("Star", TypeMapObjectItem::Star, Theme::Theme2, "star2", 5);
    Define("Flycam", TypeMapObjectItem::Obstacles, Theme::Theme1, "flycam", 2);
    // An out-of-range kind, to show that prewarming still builds its copies even though no list
    // takes them.
    Define("Odd", static_cast<TypeMapObjectItem>(9), Theme::Theme1, "odd", 2);
    DefineEffect("Good", "good", 2);

    pool->StartPooler(Theme::Theme1);
    // Three and not eight: the five stars defined for Theme2 are skipped. The ASSERT also protects
    // the indexing of the list further down.
    ASSERT_EQ(pool->listStarPooler.size(), 3U);
    EXPECT_EQ(pool->listObstaclesPooler.size(), 2U);
    EXPECT_TRUE(pool->listCarPooler.empty());
    EXPECT_EQ(pool->listEffectPooler.size(), 2U);
    for (const auto& star : pool->listStarPooler) {
        EXPECT_FALSE(star->activeSelf());
        EXPECT_EQ(star->tag(), "Star");
        EXPECT_EQ(OriginOf(star.Get()), "star1");
    }
    // The kind outside the three was copied and switched off but is kept in no list.
    int odd = 0;
    // These copies can be reached through their parent alone, so the test counts them among its
    // children. With no tag known for kind 9, they carry the number itself as text.
    for (engine::Transform* child : parent->transform().Children()) {
        if (child->gameObject().name() == "Odd") {
            ++odd;
            EXPECT_FALSE(child->gameObject().activeSelf());
            EXPECT_EQ(child->gameObject().tag(), "9");
        }
    }
    EXPECT_EQ(odd, 2);

    GameObject* first = pool->listStarPooler[0].Get();
    // Prewarmed for Theme1 yet handed to a Theme2 request, since reuse ignores the theme here as
    // well.
    EXPECT_EQ(pool->GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme2), first);
    EXPECT_EQ(pool->GetEffectItem("Good"), pool->listEffectPooler[0].Get());
    EXPECT_EQ(pool->listStarPooler.size(), 3U) << "prewarmed copies are handed out before new ones are made";
}

// Compares addresses, so a second pool created by the look-up would make this fail.
TEST_F(PoolerManagerTest, InstanceFindsThePoolOfTheScene) { EXPECT_EQ(&PoolerManager::Instance(), pool); }

}  // namespace
}  // namespace starhop
