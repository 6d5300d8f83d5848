/*
 * Checks the engine's transform hierarchy and rotations, along with type names, random ranges and
 * polled input. Transform tests set local or world values on small parent and child trees and read
 * back the other side. Input tests install a source, tick the frame loop so that it is polled, and
 * then read the button, key and touch state of that frame.
 */
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/type_name.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Compares component by component, so a failure names the axis that is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public EngineTest {};

// The child's local (0, 0, 1) is doubled to (0, 0, 2), turned to (2, 0, 0) by the 90 degree yaw
// and moved by the parent to (3, 0, 0).
TEST_F(TransformTest, WorldAndLocalPositionsThroughRotatedScaledParents) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = GameObject::Create("child", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectNear(child.transform().position(), {3, 0, 0});
    // Going the other way, (1, 4, 0) less the parent's (1, 0, 0) is (0, 4, 0), and the scale of 2
    // halves it.
    child.transform().SetPosition({1, 4, 0});
    ExpectNear(child.transform().localPosition(), {0, 2, 0});
    // Detaching keeps the world pose, so the parent's scale of 2 moves into the child's own local
    // scale.
    child.transform().SetParent(nullptr);
    ExpectNear(child.transform().position(), {1, 4, 0});
    ExpectNear(child.transform().localScale(), {2, 2, 2});
}

TEST_F(TransformTest, ChildrenByPositionAndMovingAChild) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& a = GameObject::Create("a", &parent.transform());
    GameObject& b = GameObject::Create("b", &parent.transform());
    GameObject& c = GameObject::Create("c", &parent.transform());
    // Moving c to the front shifts the others along and gives c, a, b. Sending a to the end then
    // gives c, b, a.
    c.transform().SetSiblingIndex(0);
    EXPECT_EQ(&parent.transform().GetChild(0)->gameObject(), &c);
    EXPECT_EQ(&parent.transform().GetChild(1)->gameObject(), &a);
    EXPECT_EQ(parent.transform().GetChild(3), nullptr);
    a.transform().SetAsLastSibling();
    EXPECT_EQ(a.transform().GetSiblingIndex(), 2);
    EXPECT_EQ(parent.transform().Find("b"), &b.transform());
    // The new parent is a child of the object itself, so the request is ignored and the object
    // stays at the root.
    parent.transform().SetParent(&a.transform());
    EXPECT_EQ(parent.transform().parent(), nullptr) << "no cycles";
}

TEST(Rotation, EulerRoundTripsAndRotatesVectors) {
    // The angles lie from 0 up to 360 because that is the range EulerAngles returns: a roll of -30
    // would come back as 330.
    for (Vector3 e : {Vector3{0, 90, 0}, Vector3{30, 45, 60}, Vector3{0, 0, 330}, Vector3{350, 10, 0}}) {
        ExpectNear(Quaternion::Euler(e).EulerAngles(), e, 1e-2f);
    }
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3{0, 0, 1}, {0, -1, 0});
}

TEST(Rotation, EulerIsTheUnitProductOfTheAxisTurnsZThenXThenY) {
    for (Vector3 e :
         {Vector3{0, 1.5f, 0}, Vector3{30, 45, 60}, Vector3{-170, 720.5f, 33}, Vector3{89.9f, 0, -0.001f}}) {
        const Quaternion q = Quaternion::Euler(e);
        // The rightmost factor acts on a vector first, so this product turns about z, then x, then
        // y.
        const Quaternion expected = Quaternion::AngleAxis(e.y, {0, 1, 0}) * Quaternion::AngleAxis(e.x, {1, 0, 0}) *
                                    Quaternion::AngleAxis(e.z, {0, 0, 1});
        const float dot = q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w;
        // A quaternion and its negative are the same rotation, so a dot product of -1 is as good a
        // match as 1.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-6f) << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    }
}

TEST_F(TransformTest, ManySmallTurnsStayARotation) {
    GameObject& o = GameObject::Create("o");
    // 3600 turns of 1.5 degrees make 5400 degrees, which should end facing the start. Rounding
    // adds up over that many products, so the length is checked as well as the direction.
    for (int i = 0; i < 3600; ++i) o.transform().Rotate({0, 1.5f, 0});  // fifteen whole turns
    const Quaternion q = o.transform().localRotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    ExpectNear(o.transform().forward(), {0, 0, 1}, 1e-3f);
}

TEST_F(TransformTest, RotateInOwnAxesAndTranslate) {
    GameObject& o = GameObject::Create("o");
    o.transform().SetLocalEulerAngles({0, 90, 0});
    // Without a space argument the move follows the object's own axes, and after the yaw its
    // forward axis points along world x.
    o.transform().Translate({0, 0, 1});
    ExpectNear(o.transform().position(), {1, 0, 0});
    o.transform().Translate({0, 0, 1}, engine::Space::World);
    ExpectNear(o.transform().position(), {1, 0, 1});
    o.transform().Rotate({0, 0, -30});
    ExpectNear(o.transform().localEulerAngles(), {0, 90, 330}, 1e-2f);
}

TEST(TypeNames, AreReadableClassNames) {
    // The struct is local to the test, so the name must come back without the enclosing scope,
    // just as GameObject comes back without its namespace.
    struct MapController {};
    EXPECT_EQ(engine::TypeName<MapController>(), "MapController");
    EXPECT_EQ(engine::TypeName<engine::GameObject>(), "GameObject");
}

TEST(RandomTest, SeededSequencesRepeatAndRangesKeepTheirEnds) {
    engine::Random::InitState(42);
    const float first = engine::Random::Range(0.0f, 1.0f);
    engine::Random::InitState(42);
    EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), first);
    bool sawLow = false;
    bool sawHigh = false;
    // With three possible values, 20000 draws make it practically impossible to miss either end by
    // chance.
    for (int i = 0; i < 20000; ++i) {
        const int exclusive = engine::Random::Range(5, 8);
        ASSERT_GE(exclusive, 5);
        ASSERT_LT(exclusive, 8);
        const int inclusive = engine::Random::RangeInclusive(5, 7);
        ASSERT_GE(inclusive, 5);
        ASSERT_LE(inclusive, 7);
        sawLow |= inclusive == 5;
        sawHigh |= inclusive == 7;
        const float f = engine::Random::Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives back its lower end, although the upper end of an integer range is
    // otherwise excluded.
    EXPECT_EQ(engine::Random::Range(3, 3), 3);
    EXPECT_EQ(engine::Random::Range(2.5f, 2.5f), 2.5f);
}

TEST_F(TransformTest, ScriptedInputGivesDownHeldUpAndKeys) {
    // Script entries are keyed by frame, and the first tick is frame 1, so seen[i] holds frame i +
    // 1. The press at frame 2 therefore shows in seen[1] and the release at frame 5 in seen[4].
    engine::ScriptedInput script;
    script.Press(2, {100, 200});
    script.Move(3, {150, 200});
    script.Release(5);
    script.Key(5, engine::KeyCode::Escape);
    engine::Input::SetSource(&script);
    struct Seen {
        bool down, held, up, back, backHeld;
        float x;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 6; ++i) {
        engine::FrameLoop::Tick();
        seen.push_back({engine::Input::GetMouseButtonDown(0), engine::Input::GetMouseButton(0),
                        engine::Input::GetMouseButtonUp(0), engine::Input::GetKeyDown(engine::KeyCode::Escape),
                        engine::Input::GetKey(engine::KeyCode::Escape), engine::Input::mousePosition().x});
    }
    EXPECT_FALSE(seen[0].down || seen[0].held);
    EXPECT_TRUE(seen[1].down && seen[1].held);
    EXPECT_TRUE(!seen[2].down && seen[2].held);
    EXPECT_EQ(seen[2].x, 150.0f);
    EXPECT_TRUE(seen[4].up && !seen[4].held && seen[4].back && seen[4].backHeld);
    EXPECT_FALSE(seen[5].up || seen[5].back || seen[5].backHeld);
    // The script is a local object, so Input must let go of it before the test returns.
    engine::Input::SetSource(nullptr);
}

TEST_F(TransformTest, TouchCountFollowsTheMultiTouchSwitchAndTheDownArrowIsAKey) {
    struct TwoFingers final : engine::InputSource {
        void Poll(std::int64_t frame, engine::InputFrame& out) override {
            out.pointerHeld = frame >= 2;
            out.pointerDown = frame == 2;
            // Extra touches come on top of the held pointer, so one extra finger makes a touch
            // count of 2.
            out.extraTouches = frame >= 2 ? 1 : 0;
            out.keysDown.fill(false);
            out.keysDown[static_cast<std::size_t>(engine::KeyCode::DownArrow)] = frame == 3;
        }
    } fingers;
    engine::Input::SetSource(&fingers);
    EXPECT_TRUE(engine::Input::multiTouchEnabled()) << "on by default";
    engine::FrameLoop::Tick();
    EXPECT_EQ(engine::Input::touchCount(), 0);
    engine::FrameLoop::Tick();
    EXPECT_EQ(engine::Input::touchCount(), 2);
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::DownArrow));
    // Switched off before frame 3, when the second finger is still down, so the count falls to 1
    // through the switch and not through the source.
    engine::Input::SetMultiTouchEnabled(false);
    engine::FrameLoop::Tick();
    EXPECT_EQ(engine::Input::touchCount(), 1) << "only the primary touch while multi-touch is off";
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::DownArrow));
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    engine::Input::SetSource(nullptr);
    engine::FrameLoop::Reset();
    EXPECT_TRUE(engine::Input::multiTouchEnabled()) << "a reset engine starts with multi-touch on";
}

}  // namespace
