/*
 * Checks that game time follows the song as it is heard, which is the device's position less its
 * latency and the player's offset. The fixture installs a fake audio device and a fake frame
 * clock, and each Frame moves both by the same real time, device first, before the loop ticks. The
 * tests then compare MusicClock and Time with the source's position through starts, hitches,
 * seeks, pauses and suspensions. The parameterized tests add up the game's own time to show that
 * no error builds up over several interruptions.
 */
#include "engine/music_clock.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "tests/support/engine_test.h"

namespace {

using engine::FrameLoop;
using engine::MusicClock;
using engine::Time;

// An audio device: it plays on real time, whatever the game does, and reports a fixed latency.
class FakeDevice final : public engine::AudioBackend {
public:
    // Seconds between the position the device reports and what is heard. Tests may change it, and
    // PlaybackPosition reads it at each call.
    double latency = 0.030;
    // The one way playback moves on: the call takes real seconds from the test, not game seconds
    // from the engine.
    void Play(double realSeconds) { inner_.Advance(realSeconds); }

    engine::AudioVoiceId CreateVoice() override { return inner_.CreateVoice(); }
    void DestroyVoice(engine::AudioVoiceId v) override { inner_.DestroyVoice(v); }
    void SetClip(engine::AudioVoiceId v, std::shared_ptr<const engine::AudioClip> c) override {
        inner_.SetClip(v, std::move(c));
    }
    void Play(engine::AudioVoiceId v) override { inner_.Play(v); }
    void Pause(engine::AudioVoiceId v) override { inner_.Pause(v); }
    void Resume(engine::AudioVoiceId v) override { inner_.Resume(v); }
    void Stop(engine::AudioVoiceId v) override { inner_.Stop(v); }
    void Seek(engine::AudioVoiceId v, double s) override { inner_.Seek(v, s); }
    void SetLoop(engine::AudioVoiceId v, bool l) override { inner_.SetLoop(v, l); }
    void SetVolume(engine::AudioVoiceId v, float f) override { inner_.SetVolume(v, f); }
    [[nodiscard]] bool IsPlaying(engine::AudioVoiceId v) const override { return inner_.IsPlaying(v); }
    [[nodiscard]] bool IsPaused(engine::AudioVoiceId v) const override { return inner_.IsPaused(v); }
    [[nodiscard]] double Position(engine::AudioVoiceId v) const override { return inner_.Position(v); }
    [[nodiscard]] bool IsLooping(engine::AudioVoiceId v) const override { return inner_.IsLooping(v); }
    [[nodiscard]] float Volume(engine::AudioVoiceId v) const override { return inner_.Volume(v); }
    [[nodiscard]] PlaybackPoint PlaybackPosition(engine::AudioVoiceId v) const override {
        return {inner_.Position(v), latency};
    }
    // Left empty on purpose: if game time also moved the voices, the song would follow the clock
    // that is meant to follow it.
    void Advance(double /*gameSeconds*/) override {}

private:
    engine::HeadlessAudioBackend inner_;
};

// Frames of 1/60 s, or longer where a test asks for a hitch.
class StepClock final : public engine::Clock {
public:
    double next = 1.0 / 60.0;
    // Returns the step asked for and puts 1/60 s back, so a hitch lasts a single frame.
    double NextFrameSeconds() override { return std::exchange(next, 1.0 / 60.0); }
};

class MusicClockTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto device = std::make_unique<FakeDevice>();
        // The engine takes ownership of the device, and of the clock below; the fixture keeps
        // plain pointers to steer them, valid only while they stay installed.
        device_ = device.get();
        engine::SetAudioBackend(std::move(device));
        auto clock = std::make_unique<StepClock>();
        clock_ = clock.get();
        FrameLoop::SetClock(std::move(clock));
        MusicClock::SetDeviceLed(true);
        engine::GameObject& object = engine::GameObject::Create("Music");
        source_ = &object.AddComponent<engine::AudioSource>();
        source_->SetClip(engine::AudioClip::Silent("song", 60.0F, 1000, 1));
        // The source is made after the fake device is in place, and the clock follows it before
        // any test calls Play.
        MusicClock::Follow(*source_);
    }
    void TearDown() override {
        // The base class cleans up while the fake device is still installed; the swap afterwards
        // keeps the fake from reaching the next test.
        EngineTest::TearDown();
        engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>());
    }
    // One frame: the device plays the frame's real time, then the game runs it.
    void Frame(double seconds = 1.0 / 60.0) {
        // Both sides get the same length. The device plays before the tick so that the tick sees
        // the position at the end of this frame; the other way round, the game would lag by a
        // frame.
        clock_->next = seconds;
        device_->Play(seconds);
        FrameLoop::Tick();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    FakeDevice* device_ = nullptr;
    StepClock* clock_ = nullptr;
    engine::AudioSource* source_ = nullptr;
};

TEST_F(MusicClockTest, GameTimeWaitsForTheSoundThenRunsWithWhatIsHeard) {
    Frames(5);
    const double before = Time::timeAsDouble();
    source_->Play();
    Frames(120);
    EXPECT_NEAR(MusicClock::SongTime(), source_->timeAsDouble() - device_->latency, 0.002);
    // The song started from 0, so the game time since Play should equal the song time. 120 frames
    // are 2 s of playing, of which 30 ms had not been heard yet: about 1.97 s, under the bound of
    // 1.975 s.
    const double elapsed = Time::timeAsDouble() - before;
    EXPECT_NEAR(elapsed, MusicClock::SongTime(), 1e-9) << "game time is song time";
    EXPECT_LT(elapsed, 2.0 - 0.025) << "game time stood still while the first sound was on its way";
}

TEST_F(MusicClockTest, AHitchIsCaughtUpWhole) {
    source_->Play();
    // A second of play takes the clock past the silent start, so the hitch falls while the song
    // leads.
    Frames(60);
    const double before = Time::timeAsDouble();
    Frame(0.1 + 1.0 / 60.0);
    EXPECT_NEAR(Time::timeAsDouble() - before, 0.1 + 1.0 / 60.0, 1e-6) << "the song went on; the cap must not lose it";
    EXPECT_NEAR(MusicClock::SongTime(), source_->timeAsDouble() - device_->latency, 1e-6);
}

TEST_F(MusicClockTest, SeekBackResumesAlignedAndTheOffsetDelaysTheClock) {
    MusicClock::SetOffsetSeconds(0.200);
    source_->Play();
    Frames(120);
    EXPECT_NEAR(MusicClock::SongTime(), source_->timeAsDouble() - device_->latency - 0.200, 0.002);
    source_->Pause();
    Frames(30);
    source_->SetTime(0.5F);
    source_->UnPause();
    // One frame after the seek the device is near 0.517 s, and less 0.030 and 0.200 that is about
    // 0.287 s heard. This lies before the seek point, so the clock must hold at 0.5 rather than
    // step back; it takes about 14 frames for the sound to catch up.
    Frame();
    EXPECT_DOUBLE_EQ(MusicClock::SongTime(), 0.5) << "the game waits at the seek point";
    Frames(60);
    EXPECT_NEAR(MusicClock::SongTime(), source_->timeAsDouble() - device_->latency - 0.200, 0.002);
}

TEST_F(MusicClockTest, ASuspendedGamePausesItsSongAndResumesIt) {
    source_->Play();
    Frames(30);
    FrameLoop::SetSuspended(true);
    EXPECT_TRUE(source_->isPaused());
    const double song = source_->timeAsDouble();
    Frames(60);
    // The device went on playing real time for 60 frames, but a paused voice does not move, so the
    // position must be exactly equal.
    EXPECT_EQ(source_->timeAsDouble(), song);
    FrameLoop::SetSuspended(false);
    EXPECT_TRUE(source_->isPlaying());
    Frames(60);
    EXPECT_NEAR(MusicClock::SongTime(), source_->timeAsDouble() - device_->latency, 0.002);
}

// The game's own song time (what a runner's clock sums from game time) less the song the player
// hears at the same moment: where a landing sits against its click.
struct Drift {
    // In seconds, and it may be negative: -0.050 with a latency of 0.030 puts the song time 20 ms
    // ahead of the device's position.
    double offset;
    double latency;
};

class MusicClockRebaseTest : public MusicClockTest, public ::testing::WithParamInterface<Drift> {
protected:
    // Positive when the game is ahead of the sound, in seconds. It is meaningful only once the
    // song has played longer than latency plus offset, since the game waits until then.
    [[nodiscard]] double GameAheadOfHeard() const {
        return run_ - (source_->timeAsDouble() - device_->latency - GetParam().offset);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            // Summed frame by frame instead of read from MusicClock, so time lost or counted twice
            // in any frame stays in the total.
            run_ += Time::deltaTimeAsDouble();
        }
    }
    // The pause panel: the song stops, game time stands (time scale 0), real time goes on.
    void PauseFor(int frames) {
        source_->Pause();
        Time::SetTimeScale(0);
        // With the time scale at 0 these frames must add nothing to run_, while the device's real
        // time still passes.
        Run(frames);
        Time::SetTimeScale(1);
        source_->UnPause();
    }
    double run_ = 0;
};

TEST_P(MusicClockRebaseTest, PausesSuspensionsAndAContinueLeaveTheGameWhereItWasAgainstTheMusic) {
    device_->latency = GetParam().latency;
    MusicClock::SetOffsetSeconds(GetParam().offset);
    source_->Play();
    Run(180);
    // Measured once, after 3 s, and used for every later check, so small errors from separate
    // pauses add up instead of hiding behind a fresh baseline.
    const double before = GameAheadOfHeard();
    EXPECT_NEAR(before, 0, 0.002);
    for (int pause = 0; pause < 3; ++pause) {
        PauseFor(45 + pause * 20);
        Run(120);
        EXPECT_NEAR(GameAheadOfHeard(), before, 0.001) << "after pause " << pause + 1;
    }
    FrameLoop::SetSuspended(true);  // a full-screen ad
    Run(90);
    FrameLoop::SetSuspended(false);
    Run(120);
    EXPECT_NEAR(GameAheadOfHeard(), before, 0.001) << "after an ad";
    // A death pauses the song; the continue seeks it back to a landing and puts the game there.
    source_->Pause();
    Run(60);
    source_->SetTime(4.0F);
    // A sum of frame steps cannot jump back, so it is set by hand to the seek point. This also
    // discards whatever the 60 frames before it added.
    run_ = 4.0;
    source_->UnPause();
    Run(120);
    EXPECT_NEAR(GameAheadOfHeard(), before, 0.001) << "after a continue";
}

INSTANTIATE_TEST_SUITE_P(OffsetsAndLatencies, MusicClockRebaseTest,
                         ::testing::Values(Drift{0, 0.0437}, Drift{0.200, 0.0437}, Drift{0.200, 0.006},
                                           Drift{-0.050, 0.030}, Drift{0, 0.150}),
                         [](const ::testing::TestParamInfo<Drift>& p) {
                             // Test names may not hold a minus sign or a decimal point, hence the
                             // word Minus and whole units. Drift{-0.050, 0.030} becomes
                             // offsetMinus50msLatency300tenthsMs, and tenths keep 43.7 ms exact as
                             // 437.
                             const long offset = std::lround(p.param.offset * 1000);
                             return "offset" + std::string(offset < 0 ? "Minus" : "") +
                                    std::to_string(std::labs(offset)) + "msLatency" +
                                    std::to_string(std::lround(p.param.latency * 10000)) + "tenthsMs";
                         });

TEST_F(MusicClockTest, HeadlessRunsKeepTheFixedClock) {
    MusicClock::SetDeviceLed(false);
    source_->Play();
    // Without the device in the lead, a long frame is cut to the maximum step, unlike the hitch
    // that is caught up whole above.
    Frame(0.25);
    EXPECT_NEAR(Time::deltaTime(), Time::kMaxFrameSeconds, 1e-6);
    EXPECT_FALSE(MusicClock::Leading());
}

}  // namespace
