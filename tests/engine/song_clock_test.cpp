/*
 * Drives a song clock with simulated frame times and device positions and compares it with the
 * song a player would hear. The clock is started with Restart, then Update takes the real time and
 * the reported position once a frame and returns the song time. Small differences are blended in,
 * large ones are snapped to, and between restarts the result must not decrease.
 */
#include "engine/song_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::SongClock;

constexpr double kFrame = 1.0 / 60.0;

struct Case {
    std::string name;
    // Frame start times: 60 Hz, with a hitch where `hitch` says so.
    std::function<bool(int frame)> hitch;
    // What the device reports at real time r, and the song the player hears then.
    std::function<double(double r)> report;
    std::function<double(double r)> heard;
    double settledFrom;  // real time after which the clock must match `heard`
    double tolerance;
};

double Steps(double r, double period) { return std::floor(r / period) * period; }

// The tolerance of the stepped cases is just over half a step, 3 ms against 2.5 ms. In the jump
// case the clock has to wait at 1.0 until the device has caught up at 1.5 s, so it is compared
// from 1.6 s on.
std::vector<Case> Cases() {
    const auto never = [](int) { return false; };
    const auto identity = [](double r) { return r; };
    return {
        {"device position in 5 ms mix steps", never, [](double r) { return Steps(r, 0.005); }, identity, 0.5, 0.003},
        {"device position in 21 ms mix steps", never, [](double r) { return Steps(r, 0.0213); }, identity, 0.5, 0.012},
        {"device clock 300 ppm slow", never, [](double r) { return r * (1 - 3e-4); },
         [](double r) { return r * (1 - 3e-4); }, 0.5, 0.001},
        {"small step in the reports (latency changes by 8 ms)", never, [](double r) { return r < 1 ? r : r - 0.008; },
         [](double r) { return r < 1 ? r : r - 0.008; }, 2.0, 0.001},
        {"game stalls 100 ms every second", [](int f) { return f % 60 == 59; }, identity, identity, 0.0, 1e-9},
        {"device stands still 0.2 s, then plays on", never,
         [](double r) { return r < 1 ? r : (r < 1.2 ? 1.0 : r - 0.2); },
         [](double r) { return r < 1 ? r : (r < 1.2 ? 1.0 : r - 0.2); }, 1.5, 1e-9},
        {"device jumps back 0.5 s", never, [](double r) { return r < 1 ? r : r - 0.5; },
         [](double r) { return r < 1 ? r : std::max(1.0, r - 0.5); }, 1.6, 1e-9},
    };
}

TEST(SongClockTest, FollowsTheDeviceNeverBackwardsAndSnapsOnLargeGaps) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        SongClock clock;
        clock.Restart(0, 0);
        double real = 0;
        double last = 0;
        double worst = 0;
        for (int frame = 0; frame < 300; ++frame) {
            // A hitch lengthens this one frame to about 0.117 s, and the report is taken at the
            // later time too.
            real += kFrame + (c.hitch(frame) ? 0.1 : 0.0);
            const double now = clock.Update(real, c.report(real));
            ASSERT_GE(now, last) << "ran backwards at " << real;
            last = now;
            if (real >= c.settledFrom) worst = std::max(worst, std::fabs(now - c.heard(real)));
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(SongClockTest, SmallDifferencesArePulledInGentlyNotJumped) {
    SongClock clock;
    clock.Restart(0, 0);
    // The device leads by 20 ms, and one update may take in less than half of that.
    const double now = clock.Update(kFrame, kFrame + 0.020);
    EXPECT_GT(now, kFrame);
    EXPECT_LT(now, kFrame + 0.010) << "a 20 ms lead must not show as a 20 ms jump";
}

TEST(SongClockTest, AStalledDeviceHoldsTheClockWithinTheSnapGap) {
    SongClock clock;
    clock.Restart(0, 1.0);
    double lead = 0;
    // The device stays at 1.0 for half a second, so any lead comes from the clock running on by
    // itself.
    for (int frame = 1; frame <= 30; ++frame) lead = std::max(lead, clock.Update(frame * kFrame, 1.0) - 1.0);
    EXPECT_LE(lead, SongClock::kSnapSeconds + kFrame);
    const double held = clock.Now();
    EXPECT_EQ(clock.Update(31 * kFrame, 1.0), held);
}

TEST(SongClockTest, RestartGoesWhereTheSongWasPutBackwardsIncluded) {
    SongClock clock;
    clock.Restart(0, 0);
    // Two seconds of play bring the clock near 2.0, so the restart at 0.75 really goes backwards.
    for (int frame = 1; frame <= 120; ++frame) (void)clock.Update(frame * kFrame, frame * kFrame);
    clock.Restart(2.0, 0.75);  // a continue puts the song back at the landing point
    EXPECT_EQ(clock.Now(), 0.75);
    EXPECT_NEAR(clock.Update(2.0 + kFrame, 0.75 + kFrame), 0.75 + kFrame, 1e-9);
}

TEST(SongClockTest, EventStampsMapOntoTheSongWithoutPassingNow) {
    SongClock clock;
    clock.Restart(10.0, 3.0);
    (void)clock.Update(10.5, 3.5);
    EXPECT_NEAR(clock.At(10.25), 3.25, 1e-9);
    // Running on from the restart would give 4.0, but the result is capped at the last update's
    // 3.5.
    EXPECT_NEAR(clock.At(11.0), 3.5, 1e-9) << "a stamp after the last update maps to now";
}

}  // namespace
