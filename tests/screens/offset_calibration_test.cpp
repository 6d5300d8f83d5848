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
#include "engine/scene_manager.h"
#include "engine/ui_image.h"
#include "screens/calibration_controller.h"
#include "screens/scene_flow.h"
#include "screens/timing_settings.h"
#include "tests/screens/screens_fixture.h"

namespace starhop {
namespace {

// Click k falls at kFirst + k × kPeriod seconds, so click 3 is at 2.5.
constexpr double kFirst = 1.0;
constexpr double kPeriod = 0.5;

// Taps `lateMs` after clicks 0..count-1, scattered by a fixed pattern of ±jitter.
OffsetCalibration Tapped(int count, double lateMs, double jitterMs) {
    OffsetCalibration session(kFirst, kPeriod);
    for (int k = 0; k < count; ++k) {
        // Even taps come later and odd ones earlier by the same amount. An even number of taps
        // thus keeps both mean and median at lateMs: 40 with a jitter of 5 gives taps at 45 and
        // 35.
        const double scatter = (k % 2 == 0 ? 1 : -1) * jitterMs;
        EXPECT_TRUE(session.Tap(kFirst + k * kPeriod + (lateMs + scatter) / 1000.0));
    }
    return session;
}

TEST(OffsetCalibrationTest, MedianSpreadAndSuggestionFromSteadyTaps) {
    // The argument of Result() is the offset in force during the tapping, in milliseconds: 40
    // measured plus 10 in force gives 50.
    const CalibrationResult r = Tapped(16, 40, 5).Result(10);
    EXPECT_EQ(r.taps, 16);
    EXPECT_EQ(r.used, 16);
    EXPECT_NEAR(r.medianMs, 40, 1e-6);
    EXPECT_NEAR(r.meanMs, 40, 1e-6);
    EXPECT_NEAR(r.spreadMs, 5, 1e-6);
    EXPECT_EQ(r.suggestedOffsetMs, 50) << "the median adds to the offset in force while tapping";
    EXPECT_TRUE(r.ready);
}

TEST(OffsetCalibrationTest, TheHistogramBinsEveryTapByTensOfMillisecondsWithTheTailsInTheEndBins) {
    OffsetCalibration session(kFirst, kPeriod);
    for (const double ms : {-120.0, -12.0, 0.0, 3.0, 8.0, 26.0, 60.0, 200.0})
        session.Tap(kFirst + 2 * kPeriod + ms / 1000);
    const CalibrationResult r = session.Result(0);
    // The bins are ten milliseconds wide and centred on multiples of ten: -12 falls in the -10
    // bin, 0 and 3 share the middle one, 8 goes to +10 and 26 to +30. The first bin takes -120,
    // and the last takes both 60 and 200, so the eight taps are all counted.
    EXPECT_EQ(r.histogram, (std::array<int, CalibrationResult::kHistogramBins>{1, 0, 0, 1, 2, 1, 0, 1, 2}));
}

TEST(OffsetCalibrationTest, OutliersAreDroppedAndDoNotCountTowardsReady) {
    OffsetCalibration session = Tapped(16, -20, 4);
    // Both stray taps lie within half a period, 250 ms, of their click, so they are accepted as
    // taps and have to be dropped later, when the result is computed.
    session.Tap(kFirst + 20 * kPeriod + 0.210);  // a missed click, answered late
    session.Tap(kFirst + 21 * kPeriod - 0.180);  // a double tap, early for the next click
    const CalibrationResult r = session.Result(0);
    EXPECT_EQ(r.taps, 18);
    EXPECT_EQ(r.used, 16);
    EXPECT_NEAR(r.medianMs, -20, 1e-6);
    // With the two strays included the mean would be (16 × -20 + 210 - 180) / 18, about -16, so
    // this line shows that they were left out.
    EXPECT_NEAR(r.meanMs, -20, 1e-6);
    EXPECT_EQ(r.suggestedOffsetMs, -20);
}

TEST(OffsetCalibrationTest, TooFewTapsOrTapsBeforeTheClicksGiveNoSuggestion) {
    // One tap short of the sixteen that the other tests find sufficient.
    OffsetCalibration session = Tapped(15, 30, 0);
    // 300 ms early is more than half a period before the first click, so there is no click it
    // could belong to and the tap is refused.
    EXPECT_FALSE(session.Tap(kFirst - 0.3)) << "before the first click's approach";
    EXPECT_FALSE(session.Result(0).ready);
    EXPECT_EQ(OffsetCalibration(kFirst, kPeriod).Result(0).taps, 0);
}

TEST(OffsetCalibrationTest, ErrorsAreMeasuredToTheNearestClick) {
    OffsetCalibration session(kFirst, kPeriod);
    double error = 0;
    ASSERT_TRUE(session.Tap(kFirst + 3 * kPeriod + 0.240, &error));
    // The change of click lies at half a period, 250 ms: 240 ms after click 3 still counts as
    // late, while 260 ms after it is 240 ms early for click 4.
    EXPECT_NEAR(error, 240, 1e-6);
    ASSERT_TRUE(session.Tap(kFirst + 3 * kPeriod + 0.260, &error));
    EXPECT_NEAR(error, -240, 1e-6);
}

class CalibrationScreenTest : public testing::ScreensTest {
protected:
    void TearDown() override {
        engine::Input::SetSource(nullptr);
        // Some tests switch to a named output device. A fresh default backend keeps that name, and
        // the offsets stored under it, away from the next test.
        engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>());
        ScreensTest::TearDown();
    }
    // The calibration screen with its metronome, started.
    CalibrationController& Screen() {
        engine::GameObject& object = engine::GameObject::Create("Calibration");
        auto& source = object.AddComponent<engine::AudioSource>();
        source.SetClip(CalibrationController::MetronomeClip());
        auto& screen = object.AddComponent<CalibrationController>();
        screen.metronome = engine::Handle<engine::AudioSource>(&source);
        engine::GameObject& accept = engine::GameObject::Create("BtnAccept");
        // The screen fades this picture while Accept cannot be pressed, which a test reads from
        // its alpha.
        accept.AddComponent<engine::Image>();
        screen.btnAccept = engine::Handle<engine::Button>(&accept.AddComponent<engine::Button>());
        Frames(2);  // the screen starts its metronome
        return screen;
    }
    // The position of the metronome in seconds, from which ScheduleTaps works out how far ahead a
    // click is.
    [[nodiscard]] static double Song(const CalibrationController& screen) {
        return screen.metronome.Get()->timeAsDouble();
    }
};

TEST_F(CalibrationScreenTest, StoredSettingsOutOfRangeFallBackAndTheOffsetsReachTheClock) {
    engine::PlayerPrefs::SetInt(TimingSettings::kAudioOffsetKey, 5000);
    engine::PlayerPrefs::SetInt(TimingSettings::kVisualOffsetKey, -900);
    engine::PlayerPrefs::SetInt(TimingSettings::kFrameRateCapKey, 45);
    const TimingSettings loaded = TimingSettings::Load();
    // Values out of range go back to the default of 0 and are not clamped to the nearest limit;
    // the same holds for a frame rate cap of 45.
    EXPECT_EQ(loaded.audioOffsetMs, 0);
    EXPECT_EQ(loaded.visualOffsetMs, 0);
    EXPECT_EQ(loaded.frameRateCap, 0);
    EXPECT_TRUE(loaded.vsync);
    TimingSettings::SetAudioOffsetMs(180);
    TimingSettings::SetVisualOffsetMs(-25);
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 180);
    // Setting an offset stores it in milliseconds and passes it on to the clock in seconds at
    // once.
    EXPECT_DOUBLE_EQ(engine::MusicClock::OffsetSeconds(), 0.180);
    EXPECT_DOUBLE_EQ(engine::MusicClock::VisualOffsetSeconds(), -0.025);
    EXPECT_EQ(TimingSettings::OffsetsCaption(), "AUDIO +180 ms   VISUAL -25 ms");
}

TEST_F(CalibrationScreenTest, OffsetsAreKeptPerOutputDeviceAndAnUncalibratedOneStartsFromTheCommonValue) {
    engine::PlayerPrefs::SetInt(TimingSettings::kAudioOffsetKey, 30);  // stored before devices were told apart
    engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>("Headphones A"));
    // No value exists for this device yet, so the common one is used.
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 30);
    TimingSettings::SetAudioOffsetMs(190);
    TimingSettings::SetVisualOffsetMs(12);
    // The device's name is part of the key, which is how two devices keep separate values.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("AudioOffsetMs@Headphones A", 0), 190);
    engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>("Speakers B"));
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 30);
    // Neither the 12 ms of the headphones nor a common visual offset applies here, so the visual
    // offset is 0.
    EXPECT_EQ(TimingSettings::Load().visualOffsetMs, 0);
    TimingSettings::SetAudioOffsetMs(4);
    engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>("Headphones A"));
    // Hands the offsets of the device now in use to the clock, which still has to learn about the
    // switch.
    TimingSettings::ApplyOffsets();
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 190);
    EXPECT_DOUBLE_EQ(engine::MusicClock::VisualOffsetSeconds(), 0.012);
    // Calibrating a device leaves the common value alone, so another new device still starts from
    // 30.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TimingSettings::kAudioOffsetKey, 0), 30);
}

// Taps `lateMs` after clicks [from, from + 16), stamped where they fell inside their frames of
// `frameSeconds`. The headless song stands at `songNow` in the current frame.
void ScheduleTaps(engine::ScriptedInput& input, int from, double songNow, double lateMs, double frameSeconds,
                  bool keys = false) {
    const std::int64_t now = engine::Time::frameCount();
    for (int k = from; k < from + 16; ++k) {
        // Seconds from the current frame to the tap. It has to be positive, so the first click
        // chosen must still lie ahead of the song.
        const double ahead =
            CalibrationController::kFirstClick + k * CalibrationController::kPeriod + lateMs / 1000 - songNow;
        // The tap is delivered in the first frame at or after its moment, and the stamp says how
        // long before that frame it fell. At 60 frames a second a tap 0.51 s ahead is 30.6 frames
        // away: it goes into frame 31 with a stamp of about 0.0067 s.
        const auto frames = static_cast<std::int64_t>(std::ceil(ahead / frameSeconds));
        const double stamp = static_cast<double>(frames) * frameSeconds - ahead;
        if (keys) {
            // Alternates the two keys, so a result with all sixteen taps shows that both of them
            // count.
            input.Key(now + frames, k % 2 == 0 ? engine::KeyCode::Space : engine::KeyCode::Return, stamp);
        } else {
            input.Press(now + frames, {540, 1500}, stamp);
            // Released one frame later, so that the next press is a new tap and not a held finger.
            input.Release(now + frames + 1);
        }
    }
}

TEST_F(CalibrationScreenTest, TapsAreJudgedOnTheSongClockWithTheOffsetApplied) {
    CalibrationController& screen = Screen();
    engine::ScriptedInput taps;
    ScheduleTaps(taps, 0, Song(screen), 40, 1.0 / 60);
    engine::Input::SetSource(&taps);
    // 540 frames, nine seconds at 60 a second, which leaves room after the sixteenth tap.
    Frames(16 * 30 + 60);
    CalibrationResult r = screen.Result();
    ASSERT_EQ(r.used, 16);
    EXPECT_NEAR(r.medianMs, 40, 0.5);
    EXPECT_LT(r.spreadMs, 0.5) << "stamped taps do not scatter with the frames";
    screen.btnAcceptClick();
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 40);
    // Accepting starts a new measurement, because the old taps were judged with the former offset.
    EXPECT_EQ(screen.Result().taps, 0);
    // The same taps once more: the offset now in force takes the 40 ms off every tap.
    engine::ScriptedInput again;
    // Starts at click 20, which the song has not reached after the first sixteen taps and the wait
    // that followed.
    ScheduleTaps(again, 20, Song(screen), 40, 1.0 / 60);
    engine::Input::SetSource(&again);
    Frames(16 * 30 + 150);
    r = screen.Result();
    ASSERT_EQ(r.used, 16);
    EXPECT_NEAR(r.medianMs, 0, 0.5);
    // The remaining error is 0 and 40 ms are in force, so the suggestion stays at 40: repeating
    // the calibration does not add the offset twice.
    EXPECT_EQ(r.suggestedOffsetMs, 40);
}

TEST_F(CalibrationScreenTest, KeyTapsCountAndTheSuggestionStartsFromTheOffsetInForceNotTheStoredOne) {
    TimingSettings::SetAudioOffsetMs(100);
    // Has to follow the setter above, which also puts its 100 ms into the clock.
    engine::MusicClock::SetOffsetSeconds(0.020);  // an offset given for this run only
    CalibrationController& screen = Screen();
    const engine::Button& accept = *screen.btnAccept.Get();
    EXPECT_FALSE(accept.interactable);
    EXPECT_LT(accept.gameObject().GetComponent<engine::Image>()->color.a, 0.5F) << "Accept looks disabled";
    engine::ScriptedInput keys;
    ScheduleTaps(keys, 0, Song(screen), 30, 1.0 / 60, true);
    engine::Input::SetSource(&keys);
    Frames(16 * 30 + 60);
    const CalibrationResult r = screen.Result();
    ASSERT_EQ(r.used, 16) << "Space and Enter tap";
    EXPECT_NEAR(r.medianMs, 10, 0.5) << "30 ms after the clicks, 20 of them the offset in force";
    // 10 ms measured plus 20 in force gives 30; starting from the stored value would give 110.
    EXPECT_EQ(r.suggestedOffsetMs, 30) << "from the 20 ms in force, not the 100 stored";
    EXPECT_TRUE(accept.interactable);
    EXPECT_EQ(accept.gameObject().GetComponent<engine::Image>()->color.a, 1.0F);
}

TEST_F(CalibrationScreenTest, EscapeLeavesForTheSongListAndTheVisualStepNudgesItsOwnOffset) {
    engine::SceneManager::Register(std::string(kListSongScene), 1, [] {});
    CalibrationController& screen = Screen();
    // Moves from the tapping step to the visual one, where the arrow keys change the visual
    // offset.
    screen.btnStepClick();
    ASSERT_EQ(screen.step(), CalibrationController::Step::Visual);
    engine::ScriptedInput keys;
    const std::int64_t now = engine::Time::frameCount();
    // Two steps to the right and one to the left leave +1, so a press is worth one millisecond.
    keys.Key(now + 1, engine::KeyCode::RightArrow);
    keys.Key(now + 2, engine::KeyCode::RightArrow);
    keys.Key(now + 3, engine::KeyCode::LeftArrow);
    keys.Key(now + 4, engine::KeyCode::Space);  // no tap in the visual step
    keys.Key(now + 6, engine::KeyCode::Escape);
    engine::Input::SetSource(&keys);
    // Stops one frame short of Escape, so the settings are read while the screen is still there.
    Frames(5);
    EXPECT_EQ(TimingSettings::Load().visualOffsetMs, 1);
    EXPECT_EQ(TimingSettings::Load().audioOffsetMs, 0);
    EXPECT_EQ(screen.Result().taps, 0);
    Frames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
}

// Taps stamped as the window stamps them give the same result whatever the frame rate.
class CalibrationAtFrameRate : public CalibrationScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(CalibrationAtFrameRate, StampedTapsGiveTheSameOffset) {
    // Has to be set before the screen is built, and the same frame length goes to ScheduleTaps;
    // otherwise the taps would miss their clicks.
    engine::FrameLoop::SetClock(std::make_unique<engine::FixedStepClock>(1.0 / GetParam()));
    CalibrationController& screen = Screen();
    engine::ScriptedInput taps;
    ScheduleTaps(taps, 0, Song(screen), 40, 1.0 / GetParam());
    engine::Input::SetSource(&taps);
    // Ten seconds of song at either frame rate.
    Frames(GetParam() * 10);
    const CalibrationResult r = screen.Result();
    ASSERT_EQ(r.used, 16);
    // At 30 frames a second a frame lasts 33 ms, so judging taps by their frame alone would miss
    // this tolerance of 1 ms; the stamps make it possible.
    EXPECT_NEAR(r.medianMs, 40, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Displays, CalibrationAtFrameRate, ::testing::Values(30, 144));

}  // namespace
}  // namespace starhop
