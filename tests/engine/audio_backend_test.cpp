/*
 * Drives the headless audio backend by hand, passing time steps to Advance, so positions can be
 * checked to within 1e-9 s. The fixture supplies one voice and a silent two-second clip; a test
 * binds the two with SetClip, mixes transport calls with frames and reads the state back. The last
 * test leaves the fixture and swaps the backend shared by the whole engine.
 */
#include "engine/audio_backend.h"

#include <gtest/gtest.h>

namespace {

using engine::AudioClip;
using engine::HeadlessAudioBackend;

constexpr double kFrame = 1.0 / 60.0;

class HeadlessAudioTest : public ::testing::Test {
protected:
    HeadlessAudioBackend audio;
    std::shared_ptr<AudioClip> clip = AudioClip::Silent("song", 2.0F, 1000, 2);
    // Members initialise in declaration order, so the voice has to stay below the backend that
    // creates it.
    engine::AudioVoiceId voice = audio.CreateVoice();

    void Frames(int count) {
        for (int i = 0; i < count; ++i) audio.Advance(kFrame);
    }
};

TEST_F(HeadlessAudioTest, PositionFollowsGameTimeWhilePlayingOnly) {
    audio.SetClip(voice, clip);
    EXPECT_FALSE(audio.IsPlaying(voice));
    Frames(30);
    EXPECT_DOUBLE_EQ(audio.Position(voice), 0.0);
    audio.Play(voice);
    Frames(60);
    EXPECT_TRUE(audio.IsPlaying(voice));
    EXPECT_NEAR(audio.Position(voice), 1.0, 1e-9);
    audio.Pause(voice);
    // Paused frames add nothing: the position stays at the 1.0 s that 60 played frames gave.
    Frames(30);
    EXPECT_TRUE(audio.IsPaused(voice));
    EXPECT_FALSE(audio.IsPlaying(voice));
    EXPECT_NEAR(audio.Position(voice), 1.0, 1e-9);
    audio.Resume(voice);
    Frames(15);
    EXPECT_NEAR(audio.Position(voice), 1.25, 1e-9);
    audio.Seek(voice, 0.5);  // keeps playing
    EXPECT_TRUE(audio.IsPlaying(voice));
    Frames(6);
    EXPECT_NEAR(audio.Position(voice), 0.6, 1e-9);
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    EXPECT_DOUBLE_EQ(audio.Position(voice), 0.0);
}

TEST_F(HeadlessAudioTest, PlayStartsAtTheSeekPositionWhenStoppedAndOverWhenRunning) {
    audio.SetClip(voice, clip);
    audio.Seek(voice, 1.5);
    audio.Play(voice);
    EXPECT_NEAR(audio.Position(voice), 1.5, 1e-9);
    Frames(6);
    // Play on a running voice starts over, so the 1.6 s reached here drops to 0. The paused voice
    // below restarts the same way instead of resuming.
    audio.Play(voice);
    EXPECT_DOUBLE_EQ(audio.Position(voice), 0.0);
    Frames(6);
    audio.Pause(voice);
    audio.Play(voice);
    EXPECT_TRUE(audio.IsPlaying(voice));
    EXPECT_DOUBLE_EQ(audio.Position(voice), 0.0);
    // Seek clamps to the clip, here 0 to 2 s.
    audio.Seek(voice, 99.0);
    EXPECT_DOUBLE_EQ(audio.Position(voice), 2.0);
    audio.Seek(voice, -1.0);
    EXPECT_DOUBLE_EQ(audio.Position(voice), 0.0);
    audio.SetClip(voice, AudioClip::Silent("other", 1.0F));
    EXPECT_FALSE(audio.IsPlaying(voice));
}

TEST_F(HeadlessAudioTest, StopsAtTheEndUnlessLoopingAndThenWraps) {
    audio.SetClip(voice, clip);
    audio.Seek(voice, 1.9);
    audio.Play(voice);
    Frames(5);  // 1.9833…
    EXPECT_TRUE(audio.IsPlaying(voice));
    Frames(1);  // passes 2.0
    EXPECT_FALSE(audio.IsPlaying(voice));
    EXPECT_DOUBLE_EQ(audio.Position(voice), 0.0);

    audio.SetLoop(voice, true);
    audio.Seek(voice, 1.9);
    audio.Play(voice);
    audio.Advance(0.3);
    EXPECT_TRUE(audio.IsPlaying(voice));
    EXPECT_NEAR(audio.Position(voice), 0.2, 1e-9);
    audio.Advance(4.5);  // more than one whole loop in a step
    // 0.2 + 4.5 = 4.7 s, and two whole loops of 2 s leave 0.7. Subtracting the length only once
    // would leave 2.7.
    EXPECT_NEAR(audio.Position(voice), 0.7, 1e-9);
}

TEST_F(HeadlessAudioTest, VoicesWithoutClipsAndDestroyedVoicesAreInert) {
    audio.Play(voice);  // no clip
    EXPECT_FALSE(audio.IsPlaying(voice));
    audio.SetClip(voice, clip);
    audio.SetVolume(voice, 9.0F);
    EXPECT_FLOAT_EQ(audio.Volume(voice), engine::kMaxVoiceGain);
    audio.Play(voice);
    audio.DestroyVoice(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    const auto reused = audio.CreateVoice();  // takes the freed slot
    EXPECT_EQ(reused.index, voice.index);
    // The slot index repeats but the ids differ, which lets a stale id be told from the slot's new
    // owner.
    EXPECT_NE(reused, voice);
    audio.SetClip(voice, clip);  // the stale id touches nothing
    audio.Play(voice);
    EXPECT_FALSE(audio.IsPlaying(reused));
    EXPECT_EQ(audio.LiveVoiceCount(), 1);
    audio.Advance(-1.0);
    EXPECT_FALSE(audio.IsPlaying(engine::AudioVoiceId{}));
}

TEST(AudioBackend, TheEngineStartsHeadlessAndTakesAnInstalledBackend) {
    auto& backend = engine::GetAudioBackend();
    EXPECT_NE(dynamic_cast<HeadlessAudioBackend*>(&backend), nullptr);
    auto installed = std::make_unique<HeadlessAudioBackend>();
    // Taken before the move, which leaves the unique_ptr empty.
    auto* raw = installed.get();
    engine::SetAudioBackend(std::move(installed));
    EXPECT_EQ(&engine::GetAudioBackend(), raw);
    // Null takes the installed backend out, yet the getter still has to return a reference to some
    // backend.
    engine::SetAudioBackend(nullptr);
    EXPECT_NE(&engine::GetAudioBackend(), raw);
}

}  // namespace
