/*
 * Checks a star that can take on a diamond's look and tag, and that can fly upward. The fixture
 * builds a Star object with a Looks child holding one object per look, the diamond's switched off,
 * and adds the controller once both are in place. Changing the look switches these two objects and
 * the tag together, and the tests read the result straight from them.
 */
#include "level/star_controller.h"

#include "engine/game_object.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;

class StarControllerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject& object = GameObject::Create("Star");
        object.SetTag("Star");
        GameObject& looks = GameObject::Create("Looks", &object.transform());
        starLook = &GameObject::Create("StarLook", &looks.transform());
        diamondLook = &GameObject::Create("DiamondLook", &looks.transform());
        diamondLook->SetActive(false);
        star = &object.AddComponent<StarController>();
    }
    StarController* star = nullptr;
    GameObject* starLook = nullptr;
    GameObject* diamondLook = nullptr;
};

TEST_F(StarControllerTest, DiamondLookAndTagStayUntilChangedBack) {
    star->changeDiamond();
    EXPECT_EQ(star->gameObject().tag(), "Diamond");
    EXPECT_FALSE(starLook->activeSelf());
    EXPECT_TRUE(diamondLook->activeSelf());
    Frames(5);
    // Switching the object off and on stands for its reuse.
    star->gameObject().SetActive(false);
    star->gameObject().SetActive(true);
    EXPECT_EQ(star->gameObject().tag(), "Diamond") << "reuse alone does not make it a star again";

    star->changeStar();
    EXPECT_EQ(star->gameObject().tag(), "Star");
    EXPECT_TRUE(starLook->activeSelf());
    EXPECT_FALSE(diamondLook->activeSelf());
}

TEST_F(StarControllerTest, FlyRisesPointSevenOverOneSecond) {
    star->transform().SetPosition({0.3f, 0.8f, 12});
    star->Fly();
    Frames(30);
    // Half way through, out-cubic has covered 1 - 0.5^3 = 0.875 of the rise, about 0.61; a linear
    // rise would be at 0.35.
    EXPECT_GT(star->transform().position().y, 0.8f + 0.35f) << "out-cubic";
    // With the 30 frames before it this passes the full second, so the star must have come to
    // rest.
    Seconds(0.52);
    leveltest::ExpectNear(star->transform().position(), {0.3f, 1.5f, 12});
}

TEST_F(StarControllerTest, MissingLooksAreReportedNotFatal) {
    GameObject& bare = GameObject::Create("Star");
    auto& controller = bare.AddComponent<StarController>();
    engine::LogCapture log;
    controller.changeDiamond();
    // The tag changes even when there are no looks to switch.
    EXPECT_EQ(bare.tag(), "Diamond");
    EXPECT_TRUE(log.Contains("StarController: 'Star' lacks its star and diamond looks"));
}

}  // namespace
}  // namespace starhop
