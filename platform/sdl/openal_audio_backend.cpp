#include "platform/sdl/openal_audio_backend.h"

#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::sdl {

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open(std::string* error) {
    std::unique_ptr<OpenAlAudioBackend> backend(new OpenAlAudioBackend());
    backend->device_ = alcOpenDevice(nullptr);
    if (backend->device_ == nullptr) {
        if (error != nullptr) *error = "no audio device opens";
        return nullptr;
    }
    backend->context_ = alcCreateContext(backend->device_, nullptr);
    if (backend->context_ == nullptr || alcMakeContextCurrent(backend->context_) == ALC_FALSE) {
        if (error != nullptr) *error = "the audio device gives no context";
        return nullptr;
    }
    if (alIsExtensionPresent("AL_SOFT_source_latency") == AL_TRUE) {
        backend->getSourcedv_ = reinterpret_cast<void (*)(ALuint, ALenum, ALdouble*)>(alGetProcAddress("alGetSourcedvSOFT"));
    }
    return backend;
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
    for (Voice& voice : voices_.All()) {
        if (!voice.alive) continue;
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        alDeleteSources(1, &voice.source);
        if (voice.buffer != 0) alDeleteBuffers(1, &voice.buffer);
    }
    if (context_ != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_ != nullptr) alcCloseDevice(device_);
}

engine::AudioVoiceId OpenAlAudioBackend::CreateVoice() {
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return {};
    const engine::AudioVoiceId id = voices_.Acquire();
    Voice& voice = *voices_.Find(id);
    voice.source = source;
    return id;
}

void OpenAlAudioBackend::ReleaseBuffer(Voice& voice) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    if (voice.buffer != 0) alDeleteBuffers(1, &voice.buffer);
    voice.buffer = 0;
}

void OpenAlAudioBackend::DestroyVoice(engine::AudioVoiceId id) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    ReleaseBuffer(*voice);
    alDeleteSources(1, &voice->source);
    voice->clip.reset();
    voices_.Release(id);
}

void OpenAlAudioBackend::SetClip(engine::AudioVoiceId id, std::shared_ptr<const engine::AudioClip> clip) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    ReleaseBuffer(*voice);
    voice->state = State::Stopped;
    voice->stoppedAt = 0;
    voice->clip = std::move(clip);
    if (voice->clip == nullptr || voice->clip->samples.empty() || voice->clip->channels <= 0 || voice->clip->frequency <= 0) {
        return;
    }
    const engine::AudioClip& c = *voice->clip;
    // Mono and stereo go as they are; more channels are mixed down to mono.
    const int outChannels = c.channels <= 2 ? c.channels : 1;
    const std::size_t frames = c.samples.size() / static_cast<std::size_t>(c.channels);
    scratch_.resize(frames * static_cast<std::size_t>(outChannels));
    for (std::size_t f = 0; f < frames; ++f) {
        for (int ch = 0; ch < outChannels; ++ch) {
            float value = 0;
            if (outChannels == c.channels) {
                value = c.samples[f * static_cast<std::size_t>(c.channels) + static_cast<std::size_t>(ch)];
            } else {
                for (int k = 0; k < c.channels; ++k) value += c.samples[f * static_cast<std::size_t>(c.channels) + static_cast<std::size_t>(k)];
                value /= static_cast<float>(c.channels);
            }
            scratch_[f * static_cast<std::size_t>(outChannels) + static_cast<std::size_t>(ch)] =
                static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
        }
    }
    alGenBuffers(1, &voice->buffer);
    alBufferData(voice->buffer, outChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch_.data(),
                 static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)), c.frequency);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(voice->buffer));
    scratch_.clear();
    scratch_.shrink_to_fit();
}

void OpenAlAudioBackend::Play(engine::AudioVoiceId id) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    const double start = voice->state == State::Stopped ? voice->stoppedAt : 0;
    alSourceStop(voice->source);
    alSourceRewind(voice->source);
    voice->state = State::Playing;
    voice->stoppedAt = 0;
    if (voice->buffer == 0) return;
    alSourcePlay(voice->source);
    if (start > 0) alSourcef(voice->source, AL_SEC_OFFSET, static_cast<ALfloat>(start));
}

void OpenAlAudioBackend::Pause(engine::AudioVoiceId id) {
    Voice* voice = Find(id);
    if (voice == nullptr || voice->state != State::Playing) return;
    alSourcePause(voice->source);
    voice->state = State::Paused;
}

void OpenAlAudioBackend::Resume(engine::AudioVoiceId id) {
    Voice* voice = Find(id);
    if (voice == nullptr || voice->state != State::Paused) return;
    if (voice->buffer != 0) alSourcePlay(voice->source);
    voice->state = State::Playing;
}

void OpenAlAudioBackend::Stop(engine::AudioVoiceId id) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    alSourceStop(voice->source);
    alSourceRewind(voice->source);
    voice->state = State::Stopped;
    voice->stoppedAt = 0;
}

void OpenAlAudioBackend::Seek(engine::AudioVoiceId id, double seconds) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    const double length = voice->clip != nullptr ? voice->clip->length() : 0;
    const double to = std::clamp(seconds, 0.0, length);
    if (voice->state == State::Stopped) {
        voice->stoppedAt = to;
    } else if (voice->buffer != 0) {
        alSourcef(voice->source, AL_SEC_OFFSET, static_cast<ALfloat>(to));
    }
}

void OpenAlAudioBackend::SetLoop(engine::AudioVoiceId id, bool loop) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    voice->loop = loop;
    alSourcei(voice->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudioBackend::SetVolume(engine::AudioVoiceId id, float volume) {
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    voice->volume = std::clamp(volume, 0.0f, 1.0f);
    alSourcef(voice->source, AL_GAIN, voice->volume);
}

bool OpenAlAudioBackend::IsPlaying(engine::AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr && voice->state == State::Playing;
}

bool OpenAlAudioBackend::IsPaused(engine::AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr && voice->state == State::Paused;
}

double OpenAlAudioBackend::Position(engine::AudioVoiceId id) const {
    const Voice* voice = Find(id);
    if (voice == nullptr) return 0;
    if (voice->state == State::Stopped) return voice->stoppedAt;
    ALfloat offset = 0;
    alGetSourcef(voice->source, AL_SEC_OFFSET, &offset);
    return offset;
}

engine::AudioBackend::PlaybackPoint OpenAlAudioBackend::PlaybackPosition(engine::AudioVoiceId id) const {
    const Voice* voice = Find(id);
    if (voice == nullptr || voice->state == State::Stopped || getSourcedv_ == nullptr) return {Position(id), 0.0};
    // Offset and latency read together, so the pair describes one instant of the mixer.
    std::array<ALdouble, 2> values{};
    getSourcedv_(voice->source, AL_SEC_OFFSET_LATENCY_SOFT, values.data());
    return {values[0], values[1]};
}

bool OpenAlAudioBackend::IsLooping(engine::AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr && voice->loop;
}

float OpenAlAudioBackend::Volume(engine::AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice != nullptr ? voice->volume : 0.0F;
}

void OpenAlAudioBackend::Advance(double /*seconds*/) {
    for (Voice& voice : voices_.All()) {
        if (!voice.alive || voice.state != State::Playing || voice.buffer == 0) continue;
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            voice.state = State::Stopped;
            voice.stoppedAt = 0;
        }
    }
}

}  // namespace platform::sdl
