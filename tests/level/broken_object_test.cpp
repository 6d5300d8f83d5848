/*
 * Checks how an obstacle shatters: brocken() switches it off, puts a set of pieces in its place
 * and pushes each one away at random. The fixture supplies the obstacle, and each test gives it a
 * template with or without physics bodies before breaking it. Since the pushes come from the
 * shared random generator, the expected velocities are found by seeding it again and repeating the
 * draws.
 */
#include "level/broken_object.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;
using engine::Vector3;

// The builder lambda runs later, when the prefab is instantiated, so it copies count and
// withBodies instead of referring to them. Gravity is off so that a piece's velocity remains the
// push it was given.
engine::Prefab Pieces(int count, bool withBodies = true) {
    return engine::Prefab("Pieces", [=](engine::Transform* parent) -> GameObject& {
        GameObject& pieces = GameObject::Create("Pieces", parent);
        for (int k = 0; k < count; ++k) {
            GameObject& piece = GameObject::Create("Piece", &pieces.transform());
            if (withBodies) piece.AddComponent<engine::Rigidbody>().useGravity = false;
        }
        return pieces;
    });
}

class BrokenObjectTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        obstacle = &GameObject::Create("Obstacles");
        // A position and turn other than the defaults, so that pieces left at the origin or
        // unrotated would be noticed.
        obstacle->transform().SetPosition({-0.6f, 1.5f, 30});
        obstacle->transform().SetEulerAngles({0, 180, 0});
        broken = &obstacle->AddComponent<BrokenObject>();
    }
    GameObject* obstacle = nullptr;
    BrokenObject* broken = nullptr;
};

TEST_F(BrokenObjectTest, PiecesTakeItsPlaceAndFlyOffWithUnitPushesTimesTen) {
    broken->piecesTemplate = Pieces(4);
    engine::Random::InitState(21);
    broken->brocken();
    EXPECT_FALSE(obstacle->activeSelf()) << "back to its pool";

    GameObject* pieces = GameObject::Find("Pieces");
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->transform().parent(), nullptr);
    leveltest::ExpectNear(pieces->transform().position(), {-0.6f, 1.5f, 30});
    EXPECT_EQ(pieces->transform().rotation(), obstacle->transform().rotation());

    // The same draws, in the same order: x then z for each piece.
    engine::Random::InitState(21);
    // Each push is (x, 1.5, z) scaled to length 10, so the draws set only its direction. With x =
    // 2 and z = 2 the length is about 3.2, which gives roughly (6.25, 4.69, 6.25). Drawing z
    // before x, or visiting the pieces in another order, would break the match.
    for (engine::Transform* piece : pieces->transform().Children()) {
        const float x = engine::Random::Range(-2.0f, 2.0f);
        const float z = engine::Random::Range(2.0f, 4.5f);
        const Vector3 v = piece->gameObject().GetComponent<engine::Rigidbody>()->velocity;
        leveltest::ExpectNear(v, Vector3{x, 1.5f, z}.Normalized() * 10);
        EXPECT_GE(v.z, 0) << "away from the runner";
    }
    EXPECT_GE(broken->directionX, -2);
    EXPECT_LE(broken->directionX, 2);

    // Nothing removes the pieces.
    Seconds(3);
    EXPECT_NE(GameObject::Find("Pieces"), nullptr);
}

TEST_F(BrokenObjectTest, PieceWithoutBodyIsReportedAndTheObstacleStillBreaks) {
    broken->piecesTemplate = Pieces(2, false);
    engine::LogCapture log;
    broken->brocken();
    EXPECT_FALSE(obstacle->activeSelf());
    // One report per piece: the first piece without a body doesn't stop the loop from reaching the
    // second.
    EXPECT_EQ(log.Count("BrokenObject: piece 'Piece' of 'Pieces' has no physics body"), 2);
}

}  // namespace
}  // namespace starhop
