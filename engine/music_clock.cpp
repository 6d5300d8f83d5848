#include "engine/music_clock.h"

#include <algorithm>

#include "engine/audio_source.h"
#include "engine/run_tape.h"

namespace engine {

void MusicClock::Follow(AudioSource& source) {
    followed_ = Handle<AudioSource>(&source);
    leading_ = false;
    jump_ = source.timeAsDouble();
}

void MusicClock::Unfollow(const AudioSource& source) {
    if (IsFollowing(source)) {
        followed_ = nullptr;
        leading_ = false;
    }
}

bool MusicClock::IsFollowing(const AudioSource& source) { return followed_.Get() == &source; }

void MusicClock::NoteJump(double songSeconds) { jump_ = songSeconds; }

void MusicClock::NoteResume() {
    // A seek while paused (a continue) already said where the game stands.
    if (!jump_) jump_ = gameSong_;
}

double MusicClock::SongTime() {
    if (leading_) return gameSong_ - visual_;
    if (taped_) return tapedSong_;
    const AudioSource* source = followed_.Get();
    if (source == nullptr) return 0;
    // Not leading: headless, or a paused song, which the player hears nothing of; the position
    // stands, and the offset still says when the player would hear it.
    return source->timeAsDouble() - offset_;
}

double MusicClock::SongTimeAt(double secondsBeforeFrame) { return SongTime() - SongAge(secondsBeforeFrame); }

double MusicClock::SongAge(double secondsBeforeFrame) {
    const double age = std::max(0.0, secondsBeforeFrame);
    if (taped_) return leading_ ? age : 0.0;
    // The visual offset is in both the game's point and the clock's, so the age holds without it.
    if (leading_) return QuantizedStep(gameSong_ - std::min(gameSong_, clock_.At(frameReal_ - age)));
    const AudioSource* source = followed_.Get();
    return source != nullptr && source->isPlaying() ? age : 0.0;
}

void MusicClock::PlayTapedFrame(bool leading, double step, std::optional<double> songTime) {
    if (leading) {
        // As the device-led frame does it: a jump (or a song that led no frame before) puts the
        // game at its point, then the step.
        if (!leading_ || jump_) {
            gameSong_ = jump_.value_or(gameSong_);
            jump_.reset();
        }
        leading_ = true;
        gameSong_ += step;
        return;
    }
    leading_ = false;
    if (songTime) tapedSong_ = *songTime;
}

double MusicClock::HeardNow() {
    const AudioSource* source = followed_.Get();
    if (!leading_ || taped_ || source == nullptr || !source->isPlaying()) return SongTime();
    // The report gives where the device's next mix starts in the song: a sound started now is
    // mixed from there on too.
    const AudioBackend::PlaybackPoint point = source->playbackPoint();
    return point.seconds - point.latency - offset_;
}

std::optional<double> MusicClock::FrameSeconds(double realNow) {
    frameReal_ = realNow;
    const AudioSource* source = followed_.Get();
    if (!deviceLed_ || source == nullptr || !source->isPlaying()) {
        leading_ = false;
        return std::nullopt;
    }
    const AudioBackend::PlaybackPoint point = source->playbackPoint();
    reading_ = {point.seconds, point.latency};
    const double heard = point.seconds - point.latency - offset_ + visual_;
    double now = 0;
    if (!leading_ || jump_) {
        // The song was put at the jump's position during the last frame (or resumed where the
        // game stands); the game waits there until the player hears it (output latency, the
        // offsets), or catches up at once with a song that is already further on.
        gameSong_ = jump_.value_or(gameSong_);
        jump_.reset();
        leading_ = true;
        clock_.Restart(realNow, heard);
        now = clock_.Now();
    } else {
        now = clock_.Update(realNow, heard);
    }
    // Whole microseconds: a recorded run carries each step exactly, in a few digits.
    const double seconds = QuantizedStep(std::max(0.0, now - gameSong_));
    gameSong_ += seconds;
    return seconds;
}

void MusicClock::OnSuspended(bool suspended) {
    AudioSource* source = followed_.Get();
    if (suspended) {
        pausedBySuspend_ = source != nullptr && source->isPlaying();
        if (pausedBySuspend_) source->Pause();
        return;
    }
    if (pausedBySuspend_ && source != nullptr && source->isPaused()) source->UnPause();
    pausedBySuspend_ = false;
}

void MusicClock::Reset() {
    followed_ = nullptr;
    clock_ = SongClock{};
    deviceLed_ = false;
    leading_ = false;
    pausedBySuspend_ = false;
    offset_ = 0;
    visual_ = 0;
    jump_.reset();
    gameSong_ = 0;
    taped_ = false;
    tapedSong_ = 0;
    frameReal_ = 0;
    reading_ = {};
}

}  // namespace engine
