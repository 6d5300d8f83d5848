/*
 * Checks streamed playback through OpenAL: a clip is opened from its file, given to a voice, and
 * played, sought, paused or looped there. The fixture opens the backend on a device without sound,
 * a long song and one voice for each test. Time is real here, so the tests sleep and then compare
 * positions within bounds wide enough for a sleep that runs over. Streaming reads the file as it
 * plays, so the file matters after the clip is opened too.
 */
#include "platform/sdl/openal_audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/log.h"

namespace platform::sdl {
namespace {

// Built from the source folder, so the tests do not depend on the working directory.
const std::filesystem::path kSong = std::filesystem::path(STARHOP_SOURCE_DIR) / "assets/songs/coral_bounce.ogg";
const std::filesystem::path kTone =
    std::filesystem::path(STARHOP_SOURCE_DIR) / "tests/engine/data/tone_stereo_22050.ogg";

void Wait(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// OpenAL Soft's null device keeps real time without any sound hardware.
class OpenAlStreaming : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come before Open, since OpenAL Soft reads the variable when it starts up.
        // The 1 replaces a value set outside.
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        audio = OpenAlAudioBackend::Open(&error);
        // A machine without a device skips the tests, whereas a song that cannot be opened fails
        // them.
        if (!audio) GTEST_SKIP() << "no OpenAL device: " << error;
        song = engine::AudioClip::OpenStream(kSong, "song", &error);
        ASSERT_TRUE(song) << error;
        voice = audio->CreateVoice();
        ASSERT_TRUE(voice.valid());
    }
    std::unique_ptr<OpenAlAudioBackend> audio;
    std::shared_ptr<engine::AudioClip> song;
    engine::AudioVoiceId voice;
};

TEST_F(OpenAlStreaming, ASongPlaysFromItsFileAndItsPositionFollowsTheDevice) {
    EXPECT_TRUE(song->streamed());
    EXPECT_TRUE(song->samples.empty()) << "nothing decoded ahead";
    // The song must also be long enough for the seek to 45.25 s in the next test.
    EXPECT_GT(song->length(), 60.0F);
    audio->SetClip(voice, song);
    audio->Play(voice);
    double last = 0;
    for (int i = 0; i < 12; ++i) {  // across several refills of the buffer queue
        Wait(50);
        const auto point = audio->PlaybackPosition(voice);
        EXPECT_GE(point.seconds, last) << "the position never goes back";
        EXPECT_GE(point.latency, 0.0);
        last = point.seconds;
    }
    EXPECT_TRUE(audio->IsPlaying(voice));
    // The waits add up to 0.6 s. The lower bound allows for a slow start, the upper one for sleeps
    // that run over.
    EXPECT_GT(last, 0.35);
    EXPECT_LT(last, 1.5);
    EXPECT_TRUE(audio->HasSourceLatency());
}

TEST_F(OpenAlStreaming, SeekPauseAndResumeKeepTheSongWhereItWasPut) {
    audio->SetClip(voice, song);
    audio->Seek(voice, 30.0);  // stopped: the next Play starts there
    EXPECT_NEAR(audio->Position(voice), 30.0, 1e-9);
    audio->Play(voice);
    EXPECT_NEAR(audio->Position(voice), 30.0, 0.05);
    Wait(100);
    audio->Seek(voice, 45.25);  // playing: the queue starts again from there, to the sample
    const double afterSeek = audio->Position(voice);
    // The device is running, so the position may already be a little past the target, but never
    // before it.
    EXPECT_GE(afterSeek, 45.25);
    EXPECT_LT(afterSeek, 45.35);
    audio->Pause(voice);
    const double paused = audio->Position(voice);
    Wait(150);
    EXPECT_TRUE(audio->IsPaused(voice));
    // The position must not move at all during the wait while paused.
    EXPECT_DOUBLE_EQ(audio->Position(voice), paused);
    audio->Seek(voice, 10.0);  // the continue puts a paused song at the landing point
    EXPECT_NEAR(audio->Position(voice), 10.0, 1e-6);
    audio->Resume(voice);
    Wait(150);
    EXPECT_GT(audio->Position(voice), 10.05);
    EXPECT_LT(audio->Position(voice), 10.6);
    audio->Stop(voice);
    EXPECT_FALSE(audio->IsPlaying(voice));
    // Unlike Pause, Stop loses the place and goes back to the start.
    EXPECT_DOUBLE_EQ(audio->Position(voice), 0.0);
}

TEST_F(OpenAlStreaming, APreviewLoopsAndAPlainClipStopsAtItsEnd) {
    std::string error;
    const auto tone = engine::AudioClip::OpenStream(kTone, "tone", &error);  // 0.5 s
    ASSERT_TRUE(tone) << error;
    const engine::AudioVoiceId other = audio->CreateVoice();
    audio->SetClip(voice, tone);
    audio->SetLoop(voice, true);
    // Both voices share one clip, yet each must keep its own place in the file.
    audio->SetClip(other, tone);
    audio->Play(voice);
    audio->Play(other);
    Wait(800);
    EXPECT_TRUE(audio->IsPlaying(voice));
    // After 0.8 s the looping voice is about 0.3 s into its second round, while the other has
    // stopped and gone back to 0.
    EXPECT_LT(audio->Position(voice), 0.5) << "wrapped to the start";
    EXPECT_FALSE(audio->IsPlaying(other));
    EXPECT_DOUBLE_EQ(audio->Position(other), 0.0);
}

TEST_F(OpenAlStreaming, FlacAndMp3SongsStreamThroughTheSameQueue) {
    const std::filesystem::path data = kTone.parent_path();
    for (const char* file : {"tone_stereo_22050.flac", "tone_stereo_22050.mp3"}) {
        std::string error;
        const auto tone = engine::AudioClip::OpenStream(data / file, file, &error);  // 0.5 s
        ASSERT_TRUE(tone) << error;
        // A new capture for each file, so that one file's messages are not counted against the
        // next.
        engine::LogCapture log;
        audio->SetClip(voice, tone);
        audio->Play(voice);
        Wait(250);
        EXPECT_TRUE(audio->IsPlaying(voice)) << file;
        EXPECT_GT(audio->Position(voice), 0.1) << file;
        // 750 ms in all, well past the tone's 0.5 s.
        Wait(500);
        audio->Advance(0);
        EXPECT_FALSE(audio->IsPlaying(voice)) << file << " played out";
        // The text after the check is evaluated only when it fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
    }
}

TEST_F(OpenAlStreaming, ASongFileThatWentAwayIsAnErrorNamingIt) {
    const std::filesystem::path copy = std::filesystem::temp_directory_path() / "starhop_gone_song.ogg";
    // A copy is used because the file gets deleted below. Overwriting copes with one left behind
    // by an earlier run.
    std::filesystem::copy_file(kTone, copy, std::filesystem::copy_options::overwrite_existing);
    std::string error;
    const auto clip = engine::AudioClip::OpenStream(copy, "gone", &error);
    ASSERT_TRUE(clip) << error;
    std::filesystem::remove(copy);
    engine::LogCapture log;
    // The clip was opened while the file was still there; the loss shows only now, when the voice
    // needs to read it.
    audio->SetClip(voice, clip);
    // Comparing the whole list also makes sure that the error is reported just once.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"audio: " + copy.string() + ": no such file"});
    audio->Play(voice);  // nothing to play, and no crash
    EXPECT_DOUBLE_EQ(audio->Position(voice), 0.0);
}

}  // namespace
}  // namespace platform::sdl
