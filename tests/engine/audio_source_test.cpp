/*
 * Checks the audio source component as a game uses it, with its position moved by the frame loop
 * and not by direct calls to the backend. A test builds sources on fresh objects through
 * MakeSource, runs whole frames of 1/60 s and compares the position with a frame count.
 * Suspension, engine resets and object activation are covered too, since each of them can stop a
 * song or hold it. The closing test needs a process of its own, because it checks what happens
 * during exit.
 */
#include "engine/audio_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::AudioSource;
using engine::FrameLoop;

constexpr double kFrame = 1.0 / 60.0;
// Far below one frame (about 0.0167 s), so a position that is a single frame early or late still
// fails.
constexpr double kTolerance = 1e-5;

// Reads the source's position during Update, as music-timed gameplay does.
class SongClockReader final : public engine::Component {
public:
    explicit SongClockReader(AudioSource& source) : source_(&source) {}
    void Update() override { seen.push_back(source_->timeAsDouble()); }
    std::vector<double> seen;

private:
    engine::Handle<AudioSource> source_;
};

class AudioSourceTest : public EngineTest {
protected:
    // Each call makes a new object, so one test can hold several independent sources. They all
    // carry the name 'Music', which the disabled-source test expects in its log message. The
    // returned reference is good only while that object lives.
    static AudioSource& MakeSource(float clipSeconds = 2.0f) {
        auto& object = engine::GameObject::Create("Music");
        auto& source = object.AddComponent<AudioSource>();
        source.SetClip(engine::AudioClip::Silent("song", clipSeconds, 1000, 1));
        return source;
    }
};

TEST_F(AudioSourceTest, PositionFollowsGameTimeThroughPauseUnpauseAndStop) {
    AudioSource& source = MakeSource();
    source.Play();
    FrameLoop::RunFrames(30);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.timeAsDouble(), 30 * kFrame, kTolerance);

    source.Pause();
    FrameLoop::RunFrames(30);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    EXPECT_NEAR(source.timeAsDouble(), 30 * kFrame, kTolerance);

    source.UnPause();
    FrameLoop::RunFrames(15);
    EXPECT_TRUE(source.isPlaying());
    // 30 + 15 played frames; the 30 frames spent paused are left out, otherwise this would read
    // 75.
    EXPECT_NEAR(source.timeAsDouble(), 45 * kFrame, kTolerance);

    source.Stop();
    FrameLoop::RunFrames(5);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_DOUBLE_EQ(source.timeAsDouble(), 0.0);
}

// The audio position has to move before the components' Update in the same frame. The first Update
// therefore sees one frame of playback, not 0; moving the audio step after Update would make each
// reading one frame late.
TEST_F(AudioSourceTest, UpdateSeesThisFramesPosition) {
    AudioSource& source = MakeSource();
    auto& reader = source.gameObject().AddComponent<SongClockReader>(source);
    source.Play();
    FrameLoop::RunFrames(3);
    // Fatal on purpose: the lines below index into the vector and would read past its end if
    // frames were missing.
    ASSERT_EQ(reader.seen.size(), 3u);
    EXPECT_NEAR(reader.seen[0], 1 * kFrame, kTolerance);
    EXPECT_NEAR(reader.seen[2], 3 * kFrame, kTolerance);
}

TEST_F(AudioSourceTest, ClipEndStopsUnlessLooping) {
    AudioSource& once = MakeSource(0.5f);
    AudioSource& looping = MakeSource(0.5f);
    looping.SetLoop(true);
    once.Play();
    looping.Play();
    FrameLoop::RunFrames(40);  // 0.667 s
    EXPECT_FALSE(once.isPlaying());
    EXPECT_DOUBLE_EQ(once.timeAsDouble(), 0.0);
    EXPECT_TRUE(looping.isPlaying());
    // 40 frames are 0.667 s, so a 0.5 s clip has wrapped once and stands at 0.167 s.
    EXPECT_NEAR(looping.timeAsDouble(), 40 * kFrame - 0.5, kTolerance);
}

TEST_F(AudioSourceTest, SeekMovesThePositionAndKeepsThePlayingState) {
    AudioSource& source = MakeSource();
    source.SetTime(1.25f);
    source.Play();
    FrameLoop::RunFrames(6);
    EXPECT_NEAR(source.timeAsDouble(), 1.25 + 6 * kFrame, kTolerance);
    source.SetTime(0.5f);
    EXPECT_TRUE(source.isPlaying());
    FrameLoop::RunFrames(6);
    EXPECT_NEAR(source.timeAsDouble(), 0.5 + 6 * kFrame, kTolerance);
    source.SetTime(-3.0f);
    EXPECT_DOUBLE_EQ(source.timeAsDouble(), 0.0);
    source.SetTime(99.0f);
    // Only the upper limit is checked here: a seek to 99 s may not land beyond the 2 s clip.
    EXPECT_LE(source.timeAsDouble(), 2.0);
}

TEST_F(AudioSourceTest, ANewClipStopsTheSourceAtZero) {
    AudioSource& source = MakeSource();
    source.Play();
    FrameLoop::RunFrames(10);
    source.SetClip(engine::AudioClip::Silent("other", 1.0f, 1000, 1));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_DOUBLE_EQ(source.timeAsDouble(), 0.0);
    EXPECT_EQ(source.clip()->name, "other");
}

TEST_F(AudioSourceTest, SuspendedGameHoldsTheSong) {
    AudioSource& source = MakeSource();
    source.Play();
    FrameLoop::RunFrames(6);
    FrameLoop::SetSuspended(true);
    // These frames do run, but none of them may count for the song: the final position is 6 + 6 =
    // 12 frames, not 72.
    FrameLoop::RunFrames(60);
    EXPECT_NEAR(source.timeAsDouble(), 6 * kFrame, kTolerance);
    FrameLoop::SetSuspended(false);
    FrameLoop::RunFrames(6);
    EXPECT_NEAR(source.timeAsDouble(), 12 * kFrame, kTolerance);
}

TEST_F(AudioSourceTest, KeepsAdvancingAfterAnEngineReset) {
    // Playing a source before the reset matters: the audio system has then been set up once
    // already. If setup happened only once per process, the source made after the reset would stay
    // at 0.
    MakeSource().Play();
    FrameLoop::RunFrames(2);
    FrameLoop::Reset();  // drops every frame system, the audio one included
    AudioSource& source = MakeSource();
    source.Play();
    FrameLoop::RunFrames(6);
    EXPECT_NEAR(source.timeAsDouble(), 6 * kFrame, kTolerance);
}

TEST_F(AudioSourceTest, DeactivationStopsAndPlayOnAwakeStartsOnActivation) {
    AudioSource& source = MakeSource();
    source.Play();
    FrameLoop::RunFrames(6);
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying());
    source.gameObject().SetActive(true);
    FrameLoop::RunFrames(1);
    EXPECT_FALSE(source.isPlaying()) << "a source without playOnAwake stays quiet";

    source.playOnAwake = true;
    // The source is already active, and setting the flag alone starts nothing. It takes effect on
    // activation, hence the switch off and on again. The start comes early enough for the first
    // frame to count, giving 3 frames of playback.
    source.gameObject().SetActive(false);
    source.gameObject().SetActive(true);
    FrameLoop::RunFrames(3);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.timeAsDouble(), 3 * kFrame, kTolerance);
}

TEST_F(AudioSourceTest, AnInactiveSourceDoesNotPlay) {
    engine::LogCapture log;
    AudioSource& source = MakeSource();
    source.gameObject().SetActive(false);
    source.Play();
    FrameLoop::RunFrames(3);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on 'Music': cannot play a disabled audio source"));

    source.gameObject().SetActive(true);
    source.Play();
    // Pausing first leaves something to resume, so this shows that UnPause cannot bring back a
    // source that was disabled in the meantime.
    source.Pause();
    source.SetEnabled(false);
    source.UnPause();
    FrameLoop::RunFrames(3);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlaysAndAWarningNamesTheObject) {
    engine::LogCapture log;
    auto& source = engine::GameObject::Create("Sfx").AddComponent<AudioSource>();
    source.Play();
    // Without a clip there is nothing to resume or pause either, so both calls must leave the
    // source stopped at 0.
    source.UnPause();
    source.Pause();
    FrameLoop::RunFrames(2);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_DOUBLE_EQ(source.timeAsDouble(), 0.0);
    EXPECT_TRUE(log.Contains("AudioSource on 'Sfx': Play without a clip"));
}

TEST_F(AudioSourceTest, VolumeIsClampedToTheUnitRange) {
    AudioSource& source = MakeSource();
    source.SetVolume(1.5f);
    EXPECT_FLOAT_EQ(source.volume(), 1.0f);
    source.SetVolume(-0.5f);
    EXPECT_FLOAT_EQ(source.volume(), 0.0f);
    source.SetVolume(0.25f);
    EXPECT_FLOAT_EQ(source.volume(), 0.25f);
}

TEST_F(AudioSourceTest, TheVoicePlaysAtTheVolumeTimesTheSongsGain) {
    AudioSource& source = MakeSource();
    source.SetVolume(0.5f);
    source.SetGainDecibels(-6.0f);
    // A gain in decibels becomes the factor 10^(dB/20): -6 dB gives 0.50119, so the voice gets
    // about 0.2506.
    EXPECT_NEAR(source.outputVolume(), 0.5f * 0.50119f, 1e-4);
    EXPECT_FLOAT_EQ(source.volume(), 0.5f) << "the player's setting is not the song's gain";
    source.SetVolume(1.0f);
    // 20 dB is a factor of 10, so the product is cut to the ceiling.
    source.SetGainDecibels(20.0f);  // lifting a quiet song stops at the voice's ceiling
    EXPECT_FLOAT_EQ(source.outputVolume(), engine::kMaxVoiceGain);
    source.SetGainDecibels(0.0f);
    EXPECT_FLOAT_EQ(source.outputVolume(), 1.0f);
}

TEST_F(AudioSourceTest, AnAdHoldsEverySoundAndLetsWhatWasPlayingGoOnAfter) {
    AudioSource& preview = MakeSource();
    AudioSource& pausedBefore = MakeSource();
    AudioSource& startedDuring = MakeSource();
    AudioSource& pausedDuring = MakeSource();
    AudioSource& stoppedDuring = MakeSource();
    // startedDuring is left out, as its first Play comes under the ad.
    for (AudioSource* source : {&preview, &pausedBefore, &pausedDuring, &stoppedDuring}) source->Play();
    pausedBefore.Pause();
    FrameLoop::RunFrames(6);

    FrameLoop::SetSuspended(true);
    // Calls made during the suspension make no sound, but they are remembered and decide the state
    // each source has afterwards.
    startedDuring.Play();
    pausedDuring.Pause();
    stoppedDuring.Stop();
    FrameLoop::RunFrames(30);
    for (AudioSource* source : {&preview, &pausedBefore, &startedDuring, &pausedDuring, &stoppedDuring}) {
        EXPECT_FALSE(source->isPlaying()) << "nothing sounds under the ad";
    }

    FrameLoop::SetSuspended(false);
    // Checked before another frame runs: ending the suspension restores playback by itself, and
    // the position is still exactly the 6 frames from before.
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_NEAR(preview.timeAsDouble(), 6 * kFrame, kTolerance) << "it goes on where the ad stopped it";
    EXPECT_TRUE(startedDuring.isPlaying()) << "a sound asked for under the ad starts when it closes";
    EXPECT_TRUE(pausedBefore.isPaused());
    EXPECT_TRUE(pausedDuring.isPaused()) << "a pause the game made under the ad stands";
    EXPECT_FALSE(stoppedDuring.isPlaying());
    EXPECT_FALSE(stoppedDuring.isPaused());
}

}  // namespace

namespace {

// Objects still alive when the process exits are destroyed after the audio backend.
TEST(AudioSourceExit, ASourceAliveAtExitDoesNotTouchTheDestroyedBackend) {
    // The threadsafe style runs the test binary again for the child process, so the child starts
    // with fresh static objects instead of a forked copy of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the destructors of static objects, which is the moment under test. The object
    // is left alive and playing, so a crash while it is torn down ends the child with something
    // other than code 0 and fails the test.
    EXPECT_EXIT(
        {
            engine::FrameLoop::Reset();
            auto& source = engine::GameObject::Create("Left over").AddComponent<AudioSource>();
            source.SetClip(engine::AudioClip::Silent("song", 1.0f, 1000, 1));
            source.Play();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
