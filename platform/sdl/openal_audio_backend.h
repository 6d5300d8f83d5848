#pragma once
// Audio through OpenAL: one source per voice, one buffer per clip set on it. Positions come from
// the device (AL_SEC_OFFSET); Advance only notices voices the device stopped at their clip's end.
#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <vector>

#include "engine/audio_backend.h"

namespace platform::sdl {

class OpenAlAudioBackend final : public engine::AudioBackend {
public:
    // Nullptr when no audio device opens.
    [[nodiscard]] static std::unique_ptr<OpenAlAudioBackend> Open(std::string* error);
    ~OpenAlAudioBackend() override;
    OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
    OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

    [[nodiscard]] engine::AudioVoiceId CreateVoice() override;
    void DestroyVoice(engine::AudioVoiceId voice) override;
    void SetClip(engine::AudioVoiceId voice, std::shared_ptr<const engine::AudioClip> clip) override;
    void Play(engine::AudioVoiceId voice) override;
    void Pause(engine::AudioVoiceId voice) override;
    void Resume(engine::AudioVoiceId voice) override;
    void Stop(engine::AudioVoiceId voice) override;
    void Seek(engine::AudioVoiceId voice, double seconds) override;
    void SetLoop(engine::AudioVoiceId voice, bool loop) override;
    void SetVolume(engine::AudioVoiceId voice, float volume) override;
    [[nodiscard]] bool IsPlaying(engine::AudioVoiceId voice) const override;
    [[nodiscard]] bool IsPaused(engine::AudioVoiceId voice) const override;
    [[nodiscard]] double Position(engine::AudioVoiceId voice) const override;
    [[nodiscard]] PlaybackPoint PlaybackPosition(engine::AudioVoiceId voice) const override;
    [[nodiscard]] bool IsLooping(engine::AudioVoiceId voice) const override;
    [[nodiscard]] float Volume(engine::AudioVoiceId voice) const override;
    void Advance(double seconds) override;

private:
    OpenAlAudioBackend() = default;
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        std::uint32_t generation = 1;
        bool alive = false;
        ALuint source = 0;
        ALuint buffer = 0;
        std::shared_ptr<const engine::AudioClip> clip;
        State state = State::Stopped;
        double stoppedAt = 0;  // where a stopped voice starts when played
        bool loop = false;
        float volume = 1.0F;
    };
    [[nodiscard]] Voice* Find(engine::AudioVoiceId voice) { return voices_.Find(voice); }
    [[nodiscard]] const Voice* Find(engine::AudioVoiceId voice) const { return voices_.Find(voice); }
    void ReleaseBuffer(Voice& voice);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    engine::VoiceSlots<Voice> voices_;
    std::vector<std::int16_t> scratch_;
    void (*getSourcedv_)(ALuint, ALenum, ALdouble*) = nullptr;  // AL_SOFT_source_latency
};

}  // namespace platform::sdl
