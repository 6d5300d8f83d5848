/*
 * Checks the random rules that place stars across the road and choose where the flycam starts. A
 * StarPath carries its last position and a pending correction from one Next call to the next, so
 * the result depends on both and on the time gap passed in. The draws come from the engine's
 * shared generator, which each test seeds first; many seeds or draws are tried because only bounds
 * can be checked, not single values.
 */
#include "level/spawn_rules.h"

#include <gtest/gtest.h>
#include <cmath>

#include "engine/random.h"

namespace starhop {
namespace {

TEST(StarPath, StarNearAnEdgeIsPulledInThenPushedOnward) {
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random::InitState(seed);
        StarPath path{0.6F, 0};
        // From 0.6 the star is pulled in by 0.5 to 0.1. The 1 left in checkDirection makes the
        // next call go on the same way, by 0.5 to 0.7, and then clears it.
        EXPECT_NEAR(path.Next(0.5F), 0.1F, 1e-6);
        EXPECT_EQ(path.checkDirection, 1);
        const float x = path.Next(0.5F);
        EXPECT_GE(0.1F - x, 0.5F - 1e-6);
        EXPECT_LE(0.1F - x, 0.7F + 1e-6);
        EXPECT_EQ(path.checkDirection, 0);

        StarPath left{-0.55F, 0};
        EXPECT_NEAR(left.Next(0.2F), -0.05F, 1e-6);
        // 2 is the mirror case: the next star is pushed on to the right.
        EXPECT_EQ(left.checkDirection, 2);
        EXPECT_GE(left.Next(0.2F), -0.05F + 0.5F - 1e-6);
    }
}

TEST(StarPath, GapOfOneSecondOrMoreDrawsAFreshPositionAndKeepsTheCorrection) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        engine::Random::InitState(seed);
        StarPath path{0.1F, 1};
        const float far = path.Next(1.0F);
        EXPECT_LE(std::fabs(far), 0.7F);
        EXPECT_EQ(path.checkDirection, 1) << "a far beat leaves the pending correction";
        const float close = path.Next(0.4F);
        // A fresh position of 0.5 or more is near an edge, where the pull inward can apply instead
        // of the push.
        if (std::fabs(far) < 0.5F) {
            EXPECT_GE(far - close, 0.5F - 1e-6);
            EXPECT_LE(far - close, 0.7F + 1e-6);
        }
    }
}

TEST(StarPath, CloseBeatsWanderAtMostPointFourWithinTheRoad) {
    engine::Random::InitState(7);
    StarPath path;
    for (int i = 0; i < 2000; ++i) {
        const float before = path.posX;
        const int pending = path.checkDirection;
        const float x = path.Next(0.6F);
        // Only free moves count here: no correction pending and no edge close by.
        if (pending == 0 && std::fabs(before) < 0.5F) {
            EXPECT_LE(std::fabs(x - before), 0.4F + 1e-6);
            // A step of 0.4 from just under 0.5 could reach 0.9, so the road's limit needs its own
            // check.
            EXPECT_LE(std::fabs(x), 0.7F + 1e-6);
        }
    }
}

TEST(StarPath, SameSeedSamePath) {
    const auto run = [] {
        engine::Random::InitState(42);
        StarPath path;
        std::vector<float> xs;
        // Every third gap is over a second, so both fresh draws and close steps are repeated.
        for (int i = 0; i < 100; ++i) xs.push_back(path.Next(i % 3 == 0 ? 1.2F : 0.6F));
        return xs;
    };
    EXPECT_EQ(run(), run());
}

TEST(FlycamStart, NeverBeyondTheRoadNorCloserThanPointFourToTheStar) {
    engine::Random::InitState(3);
    for (float star : {-1.2F, -0.7F, -0.3F, 0.0F, 0.35F, 0.7F, 1.1F}) {
        for (int i = 0; i < 500; ++i) {
            // Some stars leave one side only: at 0.35 the right side would have to start at 0.75,
            // beyond the road, so the result must be -0.05 or less.
            const float f = FlycamStartX(star);
            EXPECT_LE(std::fabs(f), 0.7F + 1e-6) << star;
            EXPECT_GE(std::fabs(f - star), 0.4F - 1e-6) << star;
        }
    }
}

TEST(FlycamStart, DrawsTheDistanceBeforeTheSign) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random::InitState(seed);
        const float r = engine::Random::Range(0.4F, 0.7F);
        const float s = StarPath::random[static_cast<std::size_t>(engine::Random::RangeInclusive(0, 1))];
        // Seeding again replays the same two draws inside FlycamStartX. Drawing the sign first
        // would give each draw the other's random number.
        engine::Random::InitState(seed);
        EXPECT_FLOAT_EQ(FlycamStartX(0), r * s) << seed;
    }
}

}  // namespace
}  // namespace starhop
