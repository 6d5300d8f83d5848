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
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio_clip.h"

namespace engine {

struct AudioVoiceId {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation = 0;
    [[nodiscard]] bool valid() const { return index != std::numeric_limits<std::uint32_t>::max(); }
    friend bool operator==(const AudioVoiceId&, const AudioVoiceId&) = default;
};

// The voice table a backend keeps: slots reused through a free list, ids carrying a generation so
// that an id of a destroyed voice finds nothing. `Voice` has `std::uint32_t generation` and
// `bool alive`.
template <class Voice>
class VoiceSlots {
public:
    // A fresh voice (default fields, alive) in a free slot.
    AudioVoiceId Acquire() {
        std::uint32_t index = 0;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(voices_.size());
            voices_.emplace_back();
        }
        Voice& voice = voices_[index];
        const std::uint32_t generation = voice.generation;
        voice = Voice{};
        voice.generation = generation;
        voice.alive = true;
        return {index, generation};
    }

    // Frees the slot; the caller has let go of what the voice held.
    void Release(AudioVoiceId id) {
        Voice* voice = Find(id);
        if (voice == nullptr) return;
        voice->alive = false;
        ++voice->generation;  // older ids now miss
        free_.push_back(id.index);
    }

    [[nodiscard]] Voice* Find(AudioVoiceId id) {
        if (!id.valid() || id.index >= voices_.size()) return nullptr;
        Voice& voice = voices_[id.index];
        return voice.alive && voice.generation == id.generation ? &voice : nullptr;
    }
    [[nodiscard]] const Voice* Find(AudioVoiceId id) const { return const_cast<VoiceSlots*>(this)->Find(id); }

    [[nodiscard]] std::vector<Voice>& All() { return voices_; }
    [[nodiscard]] const std::vector<Voice>& All() const { return voices_; }

private:
    std::vector<Voice> voices_;
    std::vector<std::uint32_t> free_;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    [[nodiscard]] virtual AudioVoiceId CreateVoice() = 0;
    virtual void DestroyVoice(AudioVoiceId voice) = 0;

    virtual void SetClip(AudioVoiceId voice, std::shared_ptr<const AudioClip> clip) = 0;
    virtual void Play(AudioVoiceId voice) = 0;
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
};

class HeadlessAudioBackend final : public AudioBackend {
public:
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
        std::uint32_t generation = 1;
        bool alive = false;
        std::shared_ptr<const AudioClip> clip;
        State state = State::Stopped;
        double position = 0;
        bool loop = false;
        float volume = 1.0F;
    };
    [[nodiscard]] Voice* Find(AudioVoiceId voice) { return voices_.Find(voice); }
    [[nodiscard]] const Voice* Find(AudioVoiceId voice) const { return voices_.Find(voice); }

    VoiceSlots<Voice> voices_;
};

// The backend the engine's audio players use; headless until the app installs another.
[[nodiscard]] AudioBackend& GetAudioBackend();
void SetAudioBackend(std::unique_ptr<AudioBackend> backend);

}  // namespace engine
