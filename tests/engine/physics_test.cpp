/*
 * Checks trigger contacts, collider shapes and body motion by placing boxes, running whole frames
 * and looking at the outcome. Recorder components append each trigger call to one shared list, so
 * a test can compare who was told, about whom and in which order. Boxes with bodies have gravity
 * off and move by their velocity, where 60 units a second is one unit a frame. The later tests
 * cover the integration of forces and what happens when a receiver switches off the other side
 * during a call.
 */
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "tests/support/engine_test.h"

namespace {

using engine::BoxCollider;
using engine::FrameLoop;
using engine::GameObject;
using engine::Physics;
using engine::Rigidbody;
using engine::Vector3;

// Outlives the single test, so SetUp empties it, and a test that runs several scenes must do so
// between them.
std::vector<std::string> contacts;  // "receiver<-other", in call order

struct ContactRecorder : engine::Component {
    void OnTriggerEnter(engine::Collider& other) override { contacts.push_back(name() + "<-" + other.name()); }
};

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        contacts.clear();
    }

    // Makes a box that records its contacts, whether or not it has a body. The default size puts
    // each face 0.5 from the centre, so two such boxes touch when their centres are 1 apart.
    static GameObject& Box(const std::string& name, Vector3 position, bool trigger, bool body,
                           Vector3 size = {1, 1, 1}) {
        GameObject& object = GameObject::Create(name);
        object.transform().SetPosition(position);
        auto& collider = object.AddComponent<BoxCollider>();
        collider.isTrigger = trigger;
        collider.size = size;
        if (body) {
            auto& rigidbody = object.AddComponent<Rigidbody>();
            rigidbody.useGravity = false;
        }
        object.AddComponent<ContactRecorder>();
        return object;
    }
};

TEST_F(PhysicsTest, ABodyEnteringATriggerCallsBothSidesOncePerEntry) {
    GameObject& runner = Box("runner", {0, 0, -3}, false, true);
    Box("star", {0, 0, 0}, true, false);
    // The velocity is 60 / 60 = 1 unit a frame, and centres exactly 1 apart count as a contact, so
    // the entry is due at z = -1.
    runner.GetComponent<Rigidbody>()->velocity = {0, 0, 60};  // one unit a frame
    FrameLoop::RunFrames(1);                                  // z = -2: apart
    EXPECT_TRUE(contacts.empty());
    FrameLoop::RunFrames(1);  // z = -1: faces touch
    EXPECT_EQ(contacts, (std::vector<std::string>{"runner<-star", "star<-runner"}));
    // At z = 0 and z = 1 the pair is still the one already known, so neither side is called again.
    FrameLoop::RunFrames(2);  // still overlapping, then touching from the far side
    EXPECT_EQ(contacts.size(), 2u);
    FrameLoop::RunFrames(1);  // z = 2: apart
    runner.GetComponent<Rigidbody>()->velocity = {0, 0, -60};
    FrameLoop::RunFrames(1);  // back inside: a new entry
    EXPECT_EQ(contacts.size(), 4u);
    // Both sides were told, yet the two of them form one contact.
    EXPECT_EQ(Physics::ContactCount(), 1);
}

TEST_F(PhysicsTest, APairNeedsABodyAndATrigger) {
    // A pair that qualifies gives 2 calls, one for each side, and others give none. It takes at
    // least one trigger and at least one body, which may sit on the same box or on different ones.
    struct Case {
        bool triggerA, bodyA, triggerB, bodyB;
        std::size_t calls;
    };
    for (const Case c :
         {Case{true, false, true, false, 0}, Case{false, true, false, false, 0}, Case{false, true, false, true, 0},
          Case{true, true, false, false, 2}, Case{false, true, true, false, 2}, Case{true, true, true, true, 2},
          Case{false, false, true, true, 2}}) {
        // Each case puts its boxes in the same place, so those of the case before must be gone or
        // they would overlap the new ones.
        FrameLoop::Reset();
        contacts.clear();
        Box("a", {0, 0, 0}, c.triggerA, c.bodyA);
        Box("b", {0.5F, 0, 0}, c.triggerB, c.bodyB);
        // The second frame shows that a lasting overlap is not reported again.
        FrameLoop::RunFrames(2);
        EXPECT_EQ(contacts.size(), c.calls) << c.triggerA << c.bodyA << c.triggerB << c.bodyB;
    }
}

TEST_F(PhysicsTest, ChildCollidersMoveWithTheirBodyAndTellItsObject) {
    GameObject& car = GameObject::Create("car");
    auto& body = car.AddComponent<Rigidbody>();
    body.useGravity = false;
    car.AddComponent<ContactRecorder>();
    // The bumper has no body of its own and belongs to that of its parent, the car.
    GameObject& bumper = GameObject::Create("bumper", &car.transform());
    bumper.transform().SetLocalPosition({0, 0, 2});
    bumper.AddComponent<BoxCollider>().isTrigger = true;
    bumper.AddComponent<ContactRecorder>();
    car.AddComponent<BoxCollider>();  // the same body's colliders never pair with each other
    // The wall spans z 3 to 4 and the bumper 1.5 to 2.5, so they start half a unit apart.
    Box("wall", {0, 0, 3.5F}, false, false);
    FrameLoop::RunFrames(1);
    EXPECT_TRUE(contacts.empty());
    body.velocity = {0, 0, 60};
    FrameLoop::RunFrames(1);  // bumper spans z 2.5 … 3.5 and touches the wall
    // The car is told as well, since its body carries the bumper, though its own box is far from
    // the wall. The wall hears of the collider that touched it, not of the car.
    EXPECT_EQ(contacts, (std::vector<std::string>{"bumper<-wall", "car<-wall", "wall<-bumper"}));
}

TEST_F(PhysicsTest, WorldBoxesFollowScaleOffsetAndRotation) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& scaled = GameObject::Create("scaled", &parent.transform());
    auto& collider = scaled.AddComponent<BoxCollider>();
    // The parent's scale of 2 applies to the offset and the size: the centre lands at 1 * 2 = 2
    // and the half size grows from 0.5 to 1.
    collider.center = {1, 0, 0};
    const auto box = collider.ComputeWorldBox();
    EXPECT_FLOAT_EQ(box.center.x, 2.0F);
    EXPECT_FLOAT_EQ(box.extents.x, 1.0F);

    // A 4 × 0.2 plank turned 45°: its world-axis box reaches the probe's corner, the plank does not.
    GameObject& plank = GameObject::Create("plank");
    plank.transform().SetEulerAngles({0, 0, 45});
    auto& plankCollider = plank.AddComponent<BoxCollider>();
    plankCollider.size = {4, 0.2F, 0.2F};
    GameObject& probe = GameObject::Create("probe");
    auto& probeCollider = probe.AddComponent<BoxCollider>();
    probeCollider.size = {0.5F, 0.5F, 0.5F};
    // The plank's world-axis box reaches (2 + 0.1) * 0.707 = 1.48 on x and y, so it covers the
    // probe. Across the plank the probe's centre is 1.8 * 0.707 = 1.27 away, more than the 0.35
    // and 0.1 that the two shapes reach, so the boxes are apart.
    probe.transform().SetPosition({1.2F, -0.6F, 0});
    EXPECT_FALSE(Physics::Overlaps(plankCollider.ComputeWorldBox(), probeCollider.ComputeWorldBox()));
    // This point lies on the plank's long axis, 1.41 from its centre and within its half length of
    // 2.
    probe.transform().SetPosition({1.0F, 1.0F, 0});
    EXPECT_TRUE(Physics::Overlaps(plankCollider.ComputeWorldBox(), probeCollider.ComputeWorldBox()));
}

TEST_F(PhysicsTest, BodiesIntegrateGravityForcesAndImpulses) {
    GameObject& falling = GameObject::Create("falling");
    auto& fallingBody = falling.AddComponent<Rigidbody>();
    GameObject& pushed = GameObject::Create("pushed");
    auto& pushedBody = pushed.AddComponent<Rigidbody>();
    pushedBody.useGravity = false;
    pushedBody.mass = 2.0F;
    GameObject& kinematic = GameObject::Create("kinematic");
    auto& kinematicBody = kinematic.AddComponent<Rigidbody>();
    kinematicBody.isKinematic = true;
    kinematicBody.velocity = {5, 0, 0};

    // The impulse is divided by the mass, 10 / 2 = 5, and shows in the velocity before a frame has
    // run.
    pushedBody.AddForce({0, 10, 0}, engine::ForceMode::Impulse);  // 5 units/s at once
    EXPECT_FLOAT_EQ(pushedBody.velocity.y, 5.0F);
    FrameLoop::RunFrames(60);
    EXPECT_NEAR(fallingBody.velocity.y, -9.81F, 1e-3);
    // Velocity changes before position, so the steps add up to 9.81 * (1 + ... + 60) / 3600, which
    // is 9.81 * 61 / 120.
    EXPECT_NEAR(falling.transform().position().y, -9.81F * (61.0F / 120.0F), 1e-3);  // semi-implicit Euler
    EXPECT_NEAR(pushed.transform().position().y, 5.0F, 1e-3);
    // A kinematic body is moved neither by gravity nor by the velocity it was given.
    EXPECT_EQ(kinematic.transform().position(), Vector3{});

    // 120 / 2 / 60 = 1. The second frame shows that the force is used up after one step, as
    // otherwise the speed would reach 2.
    pushedBody.AddForce({0, 0, 120}, engine::ForceMode::Force);  // over one 1/60 s step: +1 unit/s
    FrameLoop::RunFrames(2);
    EXPECT_NEAR(pushedBody.velocity.z, 1.0F, 1e-4);
}

// Changes the scene in the middle of contact delivery, so the delivery must cope with a side that
// goes inactive between two calls.
struct Deactivator : engine::Component {
    void OnTriggerEnter(engine::Collider& other) override {
        contacts.push_back(name() + "<-" + other.name());
        other.gameObject().SetActive(false);
    }
};

TEST_F(PhysicsTest, ReceiversMayDisableTheOtherSideAndInactiveObjectsTakeNoPart) {
    GameObject& runner = Box("runner", {0, 0, 0}, false, true);
    runner.GetComponent<ContactRecorder>()->SetEnabled(false);  // still told, as physics engines do
    runner.AddComponent<Deactivator>();
    GameObject& star = Box("star", {0, 0, 0.5F}, true, false);
    GameObject& hidden = Box("hidden", {0, 0, -0.5F}, true, false);
    hidden.SetActive(false);
    FrameLoop::RunFrames(1);
    // Both lines come from the runner, one from its disabled recorder and one from the
    // deactivator. The star is inactive by the time its own turn comes and records nothing.
    EXPECT_EQ(contacts, (std::vector<std::string>{"runner<-star", "runner<-star"}));
    EXPECT_FALSE(star.activeSelf());
    EXPECT_EQ(Physics::ColliderCount(), 1);

    star.SetActive(true);  // enters again once it is back
    FrameLoop::RunFrames(1);
    EXPECT_EQ(contacts.size(), 4u);
    // The star was switched off again by the second entry, and the destroyed runner takes its body
    // with it.
    engine::Destroy(runner);
    FrameLoop::RunFrames(2);
    EXPECT_EQ(contacts.size(), 4u);
    EXPECT_EQ(Physics::BodyCount(), 0);
}

}  // namespace
