#pragma once
// Particle effects: bursts at set times and a steady rate, each particle living `lifetime`
// seconds, leaving at a speed drawn from a range inside a cone, falling with gravity and
// fading from a start to an end colour and size. Particles live in world space (they stay where
// they were born when the object moves) or in the object's space.
//
// Simulation only runs where something draws it (see SetSimulated); a headless run keeps the
// systems idle. The draws come from the system's own generator, never the global one, so
// effects never change a seeded run.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/render_list.h"
#include "engine/ui_graphic.h"

namespace engine {

struct ParticleBurst {
    float time = 0;  // seconds after Play
    int count = 0;
};

enum class ParticleSpace { World, Local };

struct Particle {
    Vector3 position;  // world or local, by the system's space
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem final : public Component {
public:
    float duration = 1;
    bool loop = false;
    bool playOnEnable = true;
    float lifetime = 1;
    float speedMin = 1, speedMax = 2;
    Vector3 direction{0, 1, 0};  // in the object's space
    float spreadDegrees = 180;   // half angle of the cone around `direction`; 180 is every way
    float shapeRadius = 0;       // particles start this far (at most) from the object
    Vector3 gravity{0, -9.81f, 0};
    float drag = 0;  // share of the speed lost per second
    float startSize = 0.1f, endSize = 0;
    Color startColor = Color::white(), endColor = Color::clear();
    float rateOverTime = 0;  // particles per second while playing
    std::vector<ParticleBurst> bursts;
    int maxParticles = 64;
    ParticleSpace space = ParticleSpace::World;
    bool additive = true;    // light that adds up (sparks, glows) rather than covering (smoke)
    std::uint32_t seed = 0;  // 0: a seed of its own per system

    void Play();
    void Stop();  // stops emitting; live particles run out
    void Clear();
    // Advances by `seconds`: ages and moves the live particles, then emits what is due.
    void Simulate(float seconds);

    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool IsAlive() const { return playing_ || !particles_.empty(); }
    [[nodiscard]] float time() const { return time_; }
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    [[nodiscard]] int EmittedCount() const { return emitted_; }
    // Colour and size of a particle at its share of life, 0..1.
    [[nodiscard]] Color ColorAt(float life) const;
    [[nodiscard]] float SizeAt(float life) const;
    // A particle's world position.
    [[nodiscard]] Vector3 WorldPosition(const Particle& particle) const;

    // Whether systems advance in their updates, and the share of their particle counts they
    // emit (the quality level's choice). Off by default: only a renderer turns it on.
    static void SetSimulated(bool simulated, float countScale = 1);
    [[nodiscard]] static bool simulated() { return simulated_; }
    [[nodiscard]] static float countScale() { return countScale_; }
    // Restarts the sequence the systems' own seeds are drawn from (a scene built after it gets
    // the same particles every time).
    static void ResetSeeds();
    // The count a burst or rate of `count` really emits at the current scale.
    [[nodiscard]] static int ScaledCount(int count);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    template <class>
    friend class RenderList;
    void Emit(int count);
    [[nodiscard]] float NextUnit();  // uniform in [0, 1)

    std::vector<Particle> particles_;
    float time_ = 0;
    int rateEmitted_ = 0;  // by the rate, this cycle
    std::size_t nextBurst_ = 0;
    bool playing_ = false;
    int emitted_ = 0;
    std::uint32_t state_ = 0;
    std::size_t renderListIndex_ = RenderList<ParticleSystem>::kNone;

    static inline bool simulated_ = false;
    static inline float countScale_ = 1;
};

}  // namespace engine
