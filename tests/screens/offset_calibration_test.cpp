// The audio-offset calibration: its arithmetic on scripted taps, the stored timing settings, and
// the screen with the song clock's offset applied to the taps it judges.
#include "screens/offset_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/music_clock.h"
#include "engine/player_prefs.h"
#include "screens/calibration_controller.h"
#include "screens/timing_settings.h"
#include "tests/screens/screens_fixture.h"

namespace starhop {
namespace {

constexpr double kFirst = 1.0;
constexpr double kPeriod = 0.5;

// Taps `lateMs` after clicks 0..count-1, scattered by a fixed pattern of ±jitter.
OffsetCalibration Tapped(int count, double lateMs, double jitterMs) {
    OffsetCalibration session(kFirst, kPeriod);
    for (int k = 0; k < count; ++k) {
        const double scatter = (k % 2 == 0 ? 1 : -1) * jitterMs;
        EXPECT_TRUE(session.Tap(kFirst + k * kPeriod + (lateMs + scatter) / 1000.0));
    }
    return session;
}

TEST(OffsetCalibrationTest, MeanSpreadAndSuggestionFromSteadyTaps) {
    const CalibrationResult r = Tapped(16, 40, 5).Result(10);
    EXPECT_EQ(r.taps, 16);
    EXPECT_EQ(r.used, 16);
    EXPECT_NEAR(r.meanMs, 40, 1e-6);
    EXPECT_NEAR(r.spreadMs, 5, 1e-6);
    EXPECT_EQ(r.suggestedOffsetMs, 50) << "the mean adds to the offset in force while tapping";
    EXPECT_TRUE(r.ready);
}

TEST(OffsetCalibrationTest, OutliersAreDroppedAndDoNotCountTowardsReady) {
    OffsetCalibration session = Tapped(16, -20, 4);
    session.Tap(kFirst + 20 * kPeriod + 0.210);  // a missed click, answered late
    session.Tap(kFirst + 21 * kPeriod - 0.180);  // a double tap, early for the next click
    const CalibrationResult r = session.Result(0);
    EXPECT_EQ(r.taps, 18);
    EXPECT_EQ(r.used, 16);
    EXPECT_NEAR(r.meanMs, -20, 1e-6);
    EXPECT_EQ(r.suggestedOffsetMs, -20);
}

TEST(OffsetCalibrationTest, TooFewTapsOrTapsBeforeTheClicksGiveNoSuggestion) {
    OffsetCalibration session = Tapped(15, 30, 0);
    EXPECT_FALSE(session.Tap(kFirst - 0.3)) << "before the first click's approach";
    EXPECT_FALSE(session.Result(0).ready);
    EXPECT_EQ(OffsetCalibration(kFirst, kPeriod).Result(0).taps, 0);
}

TEST(OffsetCalibrationTest, ErrorsAreMeasuredToTheNearestClick) {
    OffsetCalibration session(kFirst, kPeriod);
    double error = 0;
    ASSERT_TRUE(session.Tap(kFirst + 3 * kPeriod + 0.240, &error));
    EXPECT_NEAR(error, 240, 1e-6);
    ASSERT_TRUE(session.Tap(kFirst + 3 * kPeriod + 0.260, &error));
    EXPECT_NEAR(error, -240, 1e-6);
}

class CalibrationScreenTest : public testing::ScreensTest {};

TEST_F(CalibrationScreenTest, StoredSettingsOutOfRangeFallBackAndTheOffsetReachesTheClock) {
    engine::PlayerPrefs::SetInt(TimingSettings::kAudioOffsetKey, 5000);
    engine::PlayerPrefs::SetInt(TimingSettings::kFrameRateCapKey, 45);
    const TimingSettings loaded = TimingSettings::Load();
    EXPECT_EQ(loaded.audioOffsetMs, 0);
    EXPECT_EQ(loaded.frameRateCap, 0);
    EXPECT_TRUE(loaded.vsync);
    TimingSettings::SetAudioOffsetMs(180);
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 180);
    EXPECT_DOUBLE_EQ(engine::MusicClock::OffsetSeconds(), 0.180);
}

// Taps 40 ms after clicks [from, from + 16), stamped where they fell inside their frames. The
// headless song stands at `songNow` in the current frame and moves 1/60 s a frame.
void ScheduleTaps(engine::ScriptedInput& input, int from, double songNow) {
    const std::int64_t now = engine::Time::frameCount();
    for (int k = from; k < from + 16; ++k) {
        const double ahead = CalibrationController::kFirstClick + k * CalibrationController::kPeriod + 0.040 - songNow;
        const auto frames = static_cast<std::int64_t>(std::ceil(ahead * 60.0));
        input.Press(now + frames, {540, 1500}, static_cast<double>(frames) / 60.0 - ahead);
        input.Release(now + frames + 1);
    }
}

TEST_F(CalibrationScreenTest, TapsAreJudgedOnTheSongClockWithTheOffsetApplied) {
    engine::GameObject& object = engine::GameObject::Create("Calibration");
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetClip(CalibrationController::MetronomeClip());
    auto& screen = object.AddComponent<CalibrationController>();
    screen.metronome = engine::Handle<engine::AudioSource>(&source);
    Frames(2);  // the screen starts its metronome
    engine::ScriptedInput taps;
    ScheduleTaps(taps, 0, source.timeAsDouble());
    engine::Input::SetSource(&taps);
    Frames(16 * 30 + 60);
    CalibrationResult r = screen.Result();
    ASSERT_EQ(r.used, 16);
    EXPECT_NEAR(r.meanMs, 40, 0.5);
    EXPECT_LT(r.spreadMs, 0.5) << "stamped taps do not scatter with the frames";
    screen.btnAcceptClick();
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 40);
    EXPECT_EQ(screen.Result().taps, 0);
    // The same taps once more: the offset now in force takes the 40 ms off every tap.
    engine::ScriptedInput again;
    ScheduleTaps(again, 20, source.timeAsDouble());
    engine::Input::SetSource(&again);
    Frames(16 * 30 + 150);
    r = screen.Result();
    ASSERT_EQ(r.used, 16);
    EXPECT_NEAR(r.meanMs, 0, 0.5);
    EXPECT_EQ(r.suggestedOffsetMs, 40);
    engine::Input::SetSource(nullptr);
}

}  // namespace
}  // namespace starhop
