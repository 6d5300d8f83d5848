#pragma once
// Audio output behind one interface. A voice plays one clip at a time; positions are in
// seconds. The headless backend has no device: positions move only by Advance(), which the
// frame loop calls with the frame's game time, so music-timed code runs exactly under the
// fixed clock.
//
// Voice rules (every backend):
// - SetClip stops the voice and puts it at 0.
// - Play starts a stopped voice at its position (0, or where Seek put it); on a playing or paused
//   voice it starts over from 0. Resume continues a paused voice; Pause and Resume do nothing to
//   a voice in another state.
// - Stop ends playing and puts the voice at 0.
// - Seek clamps to [0, clip length] and keeps the playing state.
// - A voice that is not looping stops at its clip's end and goes back to 0; a looping voice wraps.
// - Calls with a destroyed or unknown voice do nothing; queries on one give false / 0.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/slot_table.h"

namespace engine {

// A voice's id: the voice table is a SlotTable, so an id of a destroyed voice finds nothing.
using AudioVoiceId = SlotId;

// A voice's volume runs from 0 to this: above 1 a quiet song is brought up to the others
// (+12 dB at most).
inline constexpr float kMaxVoiceGain = 4.0F;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    [[nodiscard]] virtual AudioVoiceId CreateVoice() = 0;
    virtual void DestroyVoice(AudioVoiceId voice) = 0;

    virtual void SetClip(AudioVoiceId voice, std::shared_ptr<const AudioClip> clip) = 0;
    virtual void Play(AudioVoiceId voice) = 0;
    // Plays from the start with its first sound `delaySeconds` from now (at most
    // kMaxPlayDelaySeconds), to the sample on a device: a sound timed to a beat between frames.
    // Streamed and looping clips, and backends without a device, start at once.
    static constexpr double kMaxPlayDelaySeconds = 0.1;
    virtual void PlayIn(AudioVoiceId voice, double delaySeconds) {
        static_cast<void>(delaySeconds);
        Play(voice);
    }
    virtual void Pause(AudioVoiceId voice) = 0;
    virtual void Resume(AudioVoiceId voice) = 0;
    virtual void Stop(AudioVoiceId voice) = 0;
    virtual void Seek(AudioVoiceId voice, double seconds) = 0;
    virtual void SetLoop(AudioVoiceId voice, bool loop) = 0;
    virtual void SetVolume(AudioVoiceId voice, float volume) = 0;

    [[nodiscard]] virtual bool IsPlaying(AudioVoiceId voice) const = 0;
    [[nodiscard]] virtual bool IsPaused(AudioVoiceId voice) const = 0;
    [[nodiscard]] virtual double Position(AudioVoiceId voice) const = 0;
    [[nodiscard]] virtual bool IsLooping(AudioVoiceId voice) const = 0;
    [[nodiscard]] virtual float Volume(AudioVoiceId voice) const = 0;

    // What the listener hears now: the voice's position in its clip to the sample, and how long
    // the device still needs to play out what it has already taken. A song clock subtracts the
    // latency; backends without a device report none.
    struct PlaybackPoint {
        double seconds = 0;
        double latency = 0;
    };
    [[nodiscard]] virtual PlaybackPoint PlaybackPosition(AudioVoiceId voice) const { return {Position(voice), 0.0}; }

    // Moves playing voices on by `seconds` of game time. Device backends follow their device's
    // clock instead and may ignore it.
    virtual void Advance(double seconds) = 0;

    // The output device's name, to keep timing settings per device; empty where there is none.
    [[nodiscard]] virtual std::string DeviceName() const { return {}; }
};

class HeadlessAudioBackend final : public AudioBackend {
public:
    // `deviceName`: the output it stands in for (none by default).
    explicit HeadlessAudioBackend(std::string deviceName = {}) : deviceName_(std::move(deviceName)) {}
    [[nodiscard]] std::string DeviceName() const override { return deviceName_; }
    [[nodiscard]] AudioVoiceId CreateVoice() override;
    void DestroyVoice(AudioVoiceId voice) override;
    void SetClip(AudioVoiceId voice, std::shared_ptr<const AudioClip> clip) override;
    void Play(AudioVoiceId voice) override;
    void Pause(AudioVoiceId voice) override;
    void Resume(AudioVoiceId voice) override;
    void Stop(AudioVoiceId voice) override;
    void Seek(AudioVoiceId voice, double seconds) override;
    void SetLoop(AudioVoiceId voice, bool loop) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    [[nodiscard]] bool IsPlaying(AudioVoiceId voice) const override;
    [[nodiscard]] bool IsPaused(AudioVoiceId voice) const override;
    [[nodiscard]] double Position(AudioVoiceId voice) const override;
    [[nodiscard]] bool IsLooping(AudioVoiceId voice) const override;
    [[nodiscard]] float Volume(AudioVoiceId voice) const override;
    // Allocation-free: walks the voice table only.
    void Advance(double seconds) override;

    [[nodiscard]] int LiveVoiceCount() const;

private:
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        State state = State::Stopped;
        double position = 0;
        bool loop = false;
        float volume = 1.0F;
    };
    [[nodiscard]] Voice* Find(AudioVoiceId voice) { return voices_.Find(voice); }
    [[nodiscard]] const Voice* Find(AudioVoiceId voice) const { return voices_.Find(voice); }

    SlotTable<Voice> voices_;
    std::string deviceName_;
};

// The backend the engine's audio players use; headless until the app installs another.
[[nodiscard]] AudioBackend& GetAudioBackend();
void SetAudioBackend(std::unique_ptr<AudioBackend> backend);

}  // namespace engine
