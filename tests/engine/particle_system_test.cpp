/*
 * Drives particle systems on the engine's fixed clock of 60 frames a second and checks what they
 * emit, how particles move and age, and when they are cleared. The fixture turns simulation on at
 * full quality around each test and hands out stopped systems without gravity, so a test sets just
 * the fields it is about, starts the system and runs a known number of frames. Emission is judged
 * by a running total and life by the list of current particles, which can differ.
 */
#include "engine/particle_system.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::ParticleSystem;

class ParticleSystemTest : public engine::testing::EngineTest {
protected:
    // The simulation switch is static and shared by all systems, so it is set for each test here
    // and put back in TearDown before the engine fixture is taken down.
    void SetUp() override {
        EngineTest::SetUp();
        ParticleSystem::SetSimulated(true, 1);
    }
    void TearDown() override {
        ParticleSystem::SetSimulated(false, 1);
        EngineTest::TearDown();
    }

    // A stopped system on a new object; the test sets it up and plays it.
    ParticleSystem& MakeSystem() {
        GameObject& object = GameObject::Create("Effect");
        auto& system = object.AddComponent<ParticleSystem>();
        system.playOnEnable = false;
        system.gravity = {0, 0, 0};
        system.seed = 7;
        return system;
    }
};

TEST_F(ParticleSystemTest, BurstsEmitTheirCountsAtTheirTimesOnTheFixedClock) {
    ParticleSystem& system = MakeSystem();
    system.duration = 1;
    system.lifetime = 5;
    system.bursts = {{0, 10}, {0.5F, 4}};
    system.Play();
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(system.EmittedCount(), 10);
    engine::FrameLoop::RunFrames(28);  // 29 frames: 0.483 s
    EXPECT_EQ(system.EmittedCount(), 10);
    engine::FrameLoop::RunFrames(2);  // past 0.5 s
    EXPECT_EQ(system.EmittedCount(), 14);
    // This reaches 91 frames, about 1.5 s, past the duration of 1 s. The particles have a lifetime
    // of 5 s, so isPlaying turns false while they are still within it: it follows the emission,
    // not the particles.
    engine::FrameLoop::RunFrames(60);
    EXPECT_EQ(system.EmittedCount(), 14) << "a system that does not loop bursts once";
    EXPECT_FALSE(system.isPlaying());
}

TEST_F(ParticleSystemTest, RateEmitsPerSecondCarryingFractionsAcrossFrames) {
    ParticleSystem& system = MakeSystem();
    system.duration = 2;
    system.lifetime = 10;
    system.maxParticles = 1000;
    // Rounding 0.75 down in each frame would emit nothing at all; with the remainder carried over,
    // 60 frames give 60 * 0.75 = 45.
    system.rateOverTime = 45;  // 0.75 a frame
    system.Play();
    engine::FrameLoop::RunFrames(60);
    EXPECT_EQ(system.EmittedCount(), 45);
    engine::FrameLoop::RunFrames(60);
    EXPECT_EQ(system.EmittedCount(), 90);
    // Now at 150 frames or 2.5 s, but the duration is 2 s, so the total stays at 2 * 45 = 90.
    engine::FrameLoop::RunFrames(30);
    EXPECT_EQ(system.EmittedCount(), 90) << "emission ends with the duration";
}

TEST_F(ParticleSystemTest, LoopingSystemsBurstAgainEachCycle) {
    ParticleSystem& system = MakeSystem();
    system.duration = 0.5F;
    system.loop = true;
    system.lifetime = 0.1F;
    system.bursts = {{0, 3}};
    system.Play();
    engine::FrameLoop::RunFrames(61);  // 1.0167 s: cycles starting at 0, 0.5 and 1.0
    // Three cycles of 3 particles make 9. The total includes particles that have died since, as
    // they live just 0.1 s.
    EXPECT_EQ(system.EmittedCount(), 9);
    EXPECT_TRUE(system.isPlaying());
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem& system = MakeSystem();
    // The duration is shorter than the lifetime, so by the end of the test emission is long over
    // and IsAlive depends on the particles alone.
    system.duration = 0.2F;
    system.lifetime = 0.5F;
    system.bursts = {{0, 5}};
    system.Play();
    engine::FrameLoop::RunFrames(29);  // the burst frame plus 28 frames: ages 0.467 s
    EXPECT_EQ(system.particles().size(), 5U);
    // Two more frames bring the age to 30 / 60 = 0.5 s, which equals the lifetime and already
    // counts as dead.
    engine::FrameLoop::RunFrames(2);
    EXPECT_TRUE(system.particles().empty());
    EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheLifeLinearly) {
    ParticleSystem& system = MakeSystem();
    system.startColor = {1, 0.5F, 0, 1};
    system.endColor = {0, 0.5F, 1, 0};
    system.startSize = 0.2F;
    system.endSize = 0.6F;
    // A quarter of the way through life, red is 1 - 0.25 = 0.75 and blue is 0.25, while green has
    // equal ends and stays. Size at the half is 0.2 + 0.5 * 0.4 = 0.4.
    const engine::Color mid = system.ColorAt(0.25F);
    EXPECT_FLOAT_EQ(mid.r, 0.75F);
    EXPECT_FLOAT_EQ(mid.g, 0.5F);
    EXPECT_FLOAT_EQ(mid.b, 0.25F);
    EXPECT_FLOAT_EQ(mid.a, 0.75F);
    EXPECT_FLOAT_EQ(system.SizeAt(0.5F), 0.4F);
    // Without the clamp, alpha at 2 would run on to 1 - 2 = -1.
    EXPECT_EQ(system.ColorAt(2).a, 0) << "past the end of life keeps the end colour";
}

TEST_F(ParticleSystemTest, GravityAndSpeedMoveParticlesOnTheClock) {
    ParticleSystem& system = MakeSystem();
    system.lifetime = 5;
    // Equal speed limits and no spread take chance out of the launch, leaving a velocity of
    // exactly 2 upwards.
    system.speedMin = system.speedMax = 2;
    system.direction = {0, 1, 0};
    system.spreadDegrees = 0;
    system.gravity = {0, -2, 0};
    system.bursts = {{0, 1}};
    system.Play();
    engine::FrameLoop::RunFrames(1);
    engine::FrameLoop::RunFrames(60);  // one second after birth: v = 0, y = 2 - 1 (explicit Euler)
    ASSERT_EQ(system.particles().size(), 1U);
    const engine::Particle& p = system.particles()[0];
    EXPECT_NEAR(p.velocity.y, 0, 1e-4);
    // This height results when gravity is added to the velocity before each move: 2 - 2 * (1 + ...
    // + 60) / 3600 = 2 - 1.0167 = 0.9833. Moving first would give 1.0167, which the tolerance
    // rejects.
    EXPECT_NEAR(p.position.y, 1.0F - 1.0F / 60, 1e-3);
}

TEST_F(ParticleSystemTest, QualityScalesCountsButNeverSilencesABurst) {
    // Replaces the full quality set by the fixture. 40 * 0.25 gives 10; 1 * 0.25 would round to
    // nothing and is lifted to 1, but a count of 0 stays 0.
    ParticleSystem::SetSimulated(true, 0.25F);
    EXPECT_EQ(ParticleSystem::ScaledCount(40), 10);
    EXPECT_EQ(ParticleSystem::ScaledCount(1), 1);
    EXPECT_EQ(ParticleSystem::ScaledCount(0), 0);
    ParticleSystem& system = MakeSystem();
    system.lifetime = 5;
    system.maxParticles = 100;
    system.bursts = {{0, 40}};
    system.Play();
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(system.EmittedCount(), 10);
}

TEST_F(ParticleSystemTest, CapacityCapsEmissionAndIsReservedUpFront) {
    ParticleSystem& system = MakeSystem();
    system.lifetime = 5;
    system.maxParticles = 8;
    system.bursts = {{0, 20}};
    system.Play();
    // Taken after Play and before the first emission, so the storage must already have its full
    // size by then. The burst of 20 is cut to the 8 that fit.
    const auto* before = system.particles().data();
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(system.particles().size(), 8U);
    EXPECT_EQ(system.particles().data(), before) << "emitting must not reallocate";
}

TEST_F(ParticleSystemTest, WorldParticlesStayBehindAMovingObjectLocalOnesFollowIt) {
    ParticleSystem& world = MakeSystem();
    ParticleSystem& local = MakeSystem();
    local.space = engine::ParticleSpace::Local;
    for (ParticleSystem* s : {&world, &local}) {
        s->lifetime = 5;
        // With no speed and no gravity, a change in world position can come from the object's move
        // alone.
        s->speedMin = s->speedMax = 0;
        s->bursts = {{0, 1}};
        s->Play();
    }
    engine::FrameLoop::RunFrames(1);
    world.transform().SetPosition({3, 0, 0});
    local.transform().SetPosition({3, 0, 0});
    EXPECT_FLOAT_EQ(world.WorldPosition(world.particles()[0]).x, 0);
    EXPECT_FLOAT_EQ(local.WorldPosition(local.particles()[0]).x, 3);
}

TEST_F(ParticleSystemTest, SwitchingOffClearsAndSwitchingOnReplays) {
    ParticleSystem& system = MakeSystem();
    system.playOnEnable = true;
    system.lifetime = 5;
    system.bursts = {{0, 4}};
    // Play is never called here: switching the object back on starts the system because
    // playOnEnable is set.
    system.gameObject().SetActive(false);
    system.gameObject().SetActive(true);
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(system.particles().size(), 4U);
    system.gameObject().SetActive(false);
    // No frame runs in between, so the particles must go during the deactivation itself.
    EXPECT_TRUE(system.particles().empty());
}

TEST_F(ParticleSystemTest, HeadlessRunsLeaveSystemsIdle) {
    // Undoes the fixture's setting. Play may still be called, but the burst due at time 0 does not
    // come.
    ParticleSystem::SetSimulated(false);
    ParticleSystem& system = MakeSystem();
    system.bursts = {{0, 4}};
    system.Play();
    engine::FrameLoop::RunFrames(10);
    EXPECT_EQ(system.EmittedCount(), 0);
}

}  // namespace
