/*
 * Drives one backend voice per source, created when first needed, and keeps clip, loop and volume
 * itself so that a new voice can be given them. A voice made by a backend other than the installed
 * one counts as none. Starting, resuming or seeking tells MusicClock when it follows this source.
 * During an ad hold a voice that starts is paused at once and marked heldByAd_; when the hold
 * ends, HoldAll resumes the marked sources that are still paused.
 */
#include "engine/audio_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/music_clock.h"
#include "engine/time.h"

namespace engine {

namespace {
// Objects still alive at exit are destroyed after the installed backend. This watch is made
// after the backend (on a source's first voice), so it goes first and tells sources to let
// their voices be.
bool backendGone = false;
struct ExitWatch {
    ExitWatch() = default;
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;
    ~ExitWatch() { backendGone = true; }
};
void WatchExit() { static ExitWatch watch; }
}  // namespace

AudioSource::~AudioSource() {
    MusicClock::Unfollow(*this);
    // The flag is tested first because BackendOfVoice calls GetAudioBackend, which must not be
    // used once its static is destroyed.
    if (!backendGone && BackendOfVoice() != nullptr) backend_->DestroyVoice(voice_);
}

// Only compares addresses and never dereferences backend_, since SetAudioBackend may have
// destroyed what it points to. Other methods reach through backend_ only after this check or after
// Voice().
const AudioBackend* AudioSource::BackendOfVoice() const {
    return voice_.valid() && backend_ == &GetAudioBackend() ? backend_ : nullptr;
}

// Returns the current voice, or makes one on the installed backend and hands it loop, volume and
// clip. Position and playing state are not carried over, so a replacement starts stopped at 0.
AudioVoiceId AudioSource::Voice() {
    if (BackendOfVoice() != nullptr) return voice_;
    backend_ = &GetAudioBackend();
    // Comes after GetAudioBackend: statics are destroyed in reverse order of construction, so the
    // watch has to be built later than the backend.
    WatchExit();
    voice_ = backend_->CreateVoice();
    backend_->SetLoop(voice_, loop_);
    ApplyVolume();
    if (clip_) backend_->SetClip(voice_, clip_);
    return voice_;
}

// One system serves all sources, through the shared frameSystem_. A second one would advance every
// voice twice a frame.
void AudioSource::EnsureFrameSystem() {
    if (FrameLoop::HasSystem(frameSystem_)) return;
    frameSystem_ = FrameLoop::AddSystem(FramePhase::Time, [] { GetAudioBackend().Advance(Time::deltaTime()); });
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    // The new clip leaves the source stopped, so the end of an ad has nothing to resume.
    heldByAd_ = false;
    const AudioVoiceId voice = Voice();
    backend_->SetClip(voice, clip_);
}

// Needs a valid voice, so it is called right after Play or Resume. Pausing keeps the start
// position for when the hold ends.
void AudioSource::HoldIfHeld() {
    if (!holding_) return;
    backend_->Pause(voice_);
    heldByAd_ = true;
}

void AudioSource::HoldAll(bool hold) {
    if (holding_ == hold) return;
    // Set before the loop, because UnPause ends in HoldIfHeld, which would pause the voice again
    // if this were still true.
    holding_ = hold;
    for (AudioSource* source : RenderList<AudioSource>::All()) {
        if (hold) {
            if (source->isPlaying()) {
                source->backend_->Pause(source->voice_);
                source->heldByAd_ = true;
            }
        } else if (source->heldByAd_) {
            source->heldByAd_ = false;
            if (source->isPaused()) source->UnPause();
        }
    }
}

void AudioSource::Play() { PlayIn(0); }

void AudioSource::PlayIn(double delaySeconds) {
    if (!clip_) {
        LogWarning("AudioSource on '" + name() + "': Play without a clip");
        return;
    }
    // An inactive object makes no sound (deactivating one stops it).
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on '" + name() + "': cannot play a disabled audio source");
        return;
    }
    EnsureFrameSystem();
    const AudioVoiceId voice = Voice();
    // Zero, negative and NaN delays all play at once.
    if (delaySeconds > 0) {
        backend_->PlayIn(voice, delaySeconds);
    } else {
        backend_->Play(voice);
    }
    HoldIfHeld();
    // Noted after the start, so that the clock reads the new position.
    NoteJump();
}

void AudioSource::Pause() {
    // A pause by the game during an ad drops the mark, so HoldAll leaves the source paused.
    heldByAd_ = false;
    if (BackendOfVoice() != nullptr) backend_->Pause(voice_);
}

void AudioSource::UnPause() {
    if (BackendOfVoice() == nullptr || !isActiveAndEnabled()) return;
    EnsureFrameSystem();
    backend_->Resume(voice_);
    HoldIfHeld();
    if (MusicClock::IsFollowing(*this)) MusicClock::NoteResume();
}

void AudioSource::Stop() {
    heldByAd_ = false;
    if (BackendOfVoice() != nullptr) backend_->Stop(voice_);
}

float AudioSource::time() const { return static_cast<float>(timeAsDouble()); }

double AudioSource::timeAsDouble() const {
    const AudioBackend* backend = BackendOfVoice();
    return backend != nullptr ? backend->Position(voice_) : 0.0;
}

void AudioSource::SetTime(float seconds) {
    // Creates the voice if need be, so a seek before the first Play is kept and Play starts from
    // there.
    const AudioVoiceId voice = Voice();
    // With 0 as the first argument, max also turns NaN into 0. The upper end is left to the
    // backend, which clamps to the clip.
    backend_->Seek(voice, std::max(0.0f, seconds));
    NoteJump();
}

void AudioSource::NoteJump() const {
    if (MusicClock::IsFollowing(*this)) MusicClock::NoteJump(timeAsDouble());
}

AudioBackend::PlaybackPoint AudioSource::playbackPoint() const {
    const AudioBackend* backend = BackendOfVoice();
    return backend != nullptr ? backend->PlaybackPosition(voice_) : AudioBackend::PlaybackPoint{};
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (BackendOfVoice() != nullptr) backend_->SetLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume) {
    // Stored even without a voice; Voice() applies it later.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (BackendOfVoice() != nullptr) ApplyVolume();
}

void AudioSource::SetGainDecibels(float decibels) {
    gainDecibels_ = std::isfinite(decibels) ? decibels : 0.0f;
    if (BackendOfVoice() != nullptr) ApplyVolume();
}

float AudioSource::outputVolume() const {
    const AudioBackend* backend = BackendOfVoice();
    return backend != nullptr ? backend->Volume(voice_) : 0.0f;
}

void AudioSource::ApplyVolume() {
    // Twenty decibels are a factor of ten: +6 dB gives about 2, so volume 0.5 plays near 1, while
    // +20 dB at volume 1 gives 10 and is capped at kMaxVoiceGain.
    const float gain = std::pow(10.0f, gainDecibels_ / 20.0f);
    backend_->SetVolume(voice_, std::clamp(volume_ * gain, 0.0f, kMaxVoiceGain));
}

bool AudioSource::isPlaying() const {
    const AudioBackend* backend = BackendOfVoice();
    return backend != nullptr && backend->IsPlaying(voice_);
}

bool AudioSource::isPaused() const {
    const AudioBackend* backend = BackendOfVoice();
    return backend != nullptr && backend->IsPaused(voice_);
}

void AudioSource::OnEnable() {
    // HoldAll walks this list, so a source started here during an ad must be on it to go on
    // afterwards.
    RenderList<AudioSource>::Add(*this);
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    RenderList<AudioSource>::Remove(*this);
    // An inactive object makes no sound; it does not pick the song up again when re-activated.
    Stop();
}

}  // namespace engine
