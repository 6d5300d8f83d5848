/*
 * Plays voices without a sound device: each is a small state machine whose position moves by
 * itself only when Advance adds game time. Every call looks its id up in the slot table, and one
 * that finds no voice is ignored or answered with false or 0. SetClip, Stop and the end of a clip
 * that does not loop all lead back to Stopped at 0. The installed backend lives in one
 * function-local static that starts out headless and is swapped by SetAudioBackend.
 */
#include "engine/audio_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// In seconds. One frame at 48 kHz lasts about 21 microseconds, so ending a nanosecond early drops
// no sound.
constexpr double kEndTolerance = 1e-9;

// A missing clip has length 0, which makes Seek clamp to 0 and Advance stop the voice. The floor
// of 1 keeps a clip without a frequency from dividing by zero.
double ClipLength(const std::shared_ptr<const AudioClip>& clip) {
    return clip ? static_cast<double>(clip->frames) / std::max(1, clip->frequency) : 0.0;
}

std::unique_ptr<AudioBackend>& Installed() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
    return backend;
}

}  // namespace

AudioBackend& GetAudioBackend() { return *Installed(); }

void SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
    // The previous backend is destroyed here, so references to it end now. Null installs a
    // headless one, because GetAudioBackend dereferences the pointer unchecked.
    Installed() = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

AudioVoiceId HeadlessAudioBackend::CreateVoice() { return voices_.Acquire(); }

void HeadlessAudioBackend::DestroyVoice(AudioVoiceId id) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    voice->clip.reset();
    voices_.Release(id);
}

void HeadlessAudioBackend::SetClip(AudioVoiceId id, std::shared_ptr<const AudioClip> clip) {
    if (Voice* voice = Find(id)) {
        voice->clip = std::move(clip);
        voice->state = State::Stopped;
        voice->position = 0;
    }
}

void HeadlessAudioBackend::Play(AudioVoiceId id) {
    Voice* voice = Find(id);
    if (voice == nullptr || !voice->clip) return;
    // A stopped voice keeps the position Seek gave it: after Seek to 30, the first Play starts at
    // 30 and a second one at 0.
    if (voice->state != State::Stopped) voice->position = 0;
    voice->state = State::Playing;
}

void HeadlessAudioBackend::Pause(AudioVoiceId id) {
    if (Voice* voice = Find(id); voice != nullptr && voice->state == State::Playing) voice->state = State::Paused;
}

void HeadlessAudioBackend::Resume(AudioVoiceId id) {
    if (Voice* voice = Find(id); voice != nullptr && voice->state == State::Paused) voice->state = State::Playing;
}

void HeadlessAudioBackend::Stop(AudioVoiceId id) {
    if (Voice* voice = Find(id)) {
        voice->state = State::Stopped;
        voice->position = 0;
    }
}

void HeadlessAudioBackend::Seek(AudioVoiceId id, double seconds) {
    if (Voice* voice = Find(id)) {
        // NaN and infinity go to 0; clamp would let NaN through into the position.
        voice->position = std::isfinite(seconds) ? std::clamp(seconds, 0.0, ClipLength(voice->clip)) : 0.0;
    }
}

void HeadlessAudioBackend::SetLoop(AudioVoiceId id, bool loop) {
    if (Voice* voice = Find(id)) voice->loop = loop;
}

void HeadlessAudioBackend::SetVolume(AudioVoiceId id, float volume) {
    if (Voice* voice = Find(id)) voice->volume = std::clamp(volume, 0.0F, kMaxVoiceGain);
}

bool HeadlessAudioBackend::IsPlaying(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr && voice->state == State::Playing;
}

bool HeadlessAudioBackend::IsPaused(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr && voice->state == State::Paused;
}

double HeadlessAudioBackend::Position(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr ? voice->position : 0.0;
}

bool HeadlessAudioBackend::IsLooping(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr && voice->loop;
}

float HeadlessAudioBackend::Volume(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr ? voice->volume : 0.0F;
}

void HeadlessAudioBackend::Advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0)) return;
    voices_.ForEachLive([seconds](Voice& voice) {
        if (voice.state != State::Playing) return;
        const double length = ClipLength(voice.clip);
        voice.position += seconds;
        // Frame steps summed in floating point fall a hair short of an end they reach exactly.
        if (voice.position < length - kEndTolerance) return;
        // A looping voice of length 0 takes the other branch and stops, since fmod by 0 gives NaN.
        if (voice.loop && length > 0) {
            // The remainder copes with steps longer than the clip: at length 2, a position of 6.2
            // becomes 0.2. One within the tolerance below 2 is left as it is by fmod, so the next
            // line sends it to 0.
            voice.position = std::fmod(voice.position, length);
            if (voice.position > length - kEndTolerance) voice.position = 0;
        } else {
            voice.state = State::Stopped;
            voice.position = 0;
        }
    });
}

int HeadlessAudioBackend::LiveVoiceCount() const { return voices_.LiveCount(); }

}  // namespace engine
