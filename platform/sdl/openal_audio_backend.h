#pragma once
// Audio through OpenAL: one source per voice. A decoded clip goes into one buffer set on the
// source; a streamed clip (a song in its Ogg, FLAC or MP3 file) is decoded a little at a time into a short
// queue of buffers that a feeder thread keeps topped up, so a playing song holds a few hundred
// kilobytes, never the whole song. Positions are counted in frames from the queue, to the sample,
// and the device latency comes from AL_SOFT_source_latency when the library has it.
#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio_backend.h"
#include "engine/audio_stream.h"

namespace platform::sdl {

class OpenAlAudioBackend final : public engine::AudioBackend {
public:
    // Frames a stream buffer holds, and how many are queued: about 190 ms at 44.1 kHz in all.
    static constexpr int kStreamBufferFrames = 2048;
    static constexpr int kStreamBuffers = 4;

    // Nullptr when no audio device opens.
    [[nodiscard]] static std::unique_ptr<OpenAlAudioBackend> Open(std::string* error);
    ~OpenAlAudioBackend() override;
    OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
    OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

    [[nodiscard]] engine::AudioVoiceId CreateVoice() override;
    void DestroyVoice(engine::AudioVoiceId voice) override;
    void SetClip(engine::AudioVoiceId voice, std::shared_ptr<const engine::AudioClip> clip) override;
    void Play(engine::AudioVoiceId voice) override;
    // A decoded clip queued behind a lead of silence and started inside it.
    void PlayIn(engine::AudioVoiceId voice, double delaySeconds) override;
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
    [[nodiscard]] std::string DeviceName() const override { return deviceName_; }

    // True when the library reports the device latency of a source.
    [[nodiscard]] bool HasSourceLatency() const { return getSourcei64v_ != nullptr; }

private:
    OpenAlAudioBackend() = default;
    enum class State { Stopped, Playing, Paused };
    // The queue of a streamed clip: which clip frame each queued buffer starts at, oldest first.
    struct Stream {
        std::unique_ptr<engine::AudioStream> decoder;
        std::array<ALuint, kStreamBuffers> buffers{};
        std::array<ALuint, kStreamBuffers> idle{};
        int idleCount = 0;
        std::array<std::int64_t, kStreamBuffers> startFrame{};
        std::array<std::int64_t, kStreamBuffers> frameCount{};
        int head = 0;
        int queued = 0;
        bool ended = false;           // the decoder reached the end of a clip that does not loop
        std::int64_t damagedAt = -1;  // the frame where damage ended the stream, or -1
        bool damageTold = false;
        std::vector<std::int16_t> pcm;
    };
    struct Voice {
        ALuint source = 0;
        ALuint buffer = 0;
        ALuint lead = 0;  // kMaxPlayDelaySeconds of silence in the buffer's format
        ALint leadFrames = 0;
        bool leadQueued = false;  // the source plays the queue lead + buffer
        std::unique_ptr<Stream> stream;
        std::shared_ptr<const engine::AudioClip> clip;
        State state = State::Stopped;
        double stoppedAt = 0;  // where a stopped voice starts when played
        bool loop = false;
        float volume = 1.0F;
    };
    [[nodiscard]] Voice* Find(engine::AudioVoiceId voice) { return voices_.Find(voice); }
    [[nodiscard]] const Voice* Find(engine::AudioVoiceId voice) const { return voices_.Find(voice); }
    void ReleaseClip(Voice& voice);
    void LoadBuffer(Voice& voice);
    // Puts a voice that played behind its lead back on its buffer alone.
    void UnqueueLead(Voice& voice);
    void OpenStream(Voice& voice);
    // Stream queue upkeep; the caller holds mutex_.
    void StartStreamAt(Voice& voice, std::int64_t frame, bool play);
    void DropQueue(Voice& voice);
    void Refill(Voice& voice);
    [[nodiscard]] std::int64_t StreamFrame(const Voice& voice, std::int64_t offsetInQueue) const;
    [[nodiscard]] double SecondsOf(const Voice& voice, ALint sampleOffset) const;
    void Feed();

    ALCdevice* device_ = nullptr;
    std::string deviceName_;
    ALCcontext* context_ = nullptr;
    using GetSourcei64v = void (*)(ALuint, ALenum, std::int64_t*);
    GetSourcei64v getSourcei64v_ = nullptr;
    engine::SlotTable<Voice> voices_;
    std::vector<std::int16_t> scratch_;

    // Every call and the feeder take this lock: voices and the AL sources move together.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread feeder_;
};

}  // namespace platform::sdl
