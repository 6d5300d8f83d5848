/*
 * Simulates particles on the CPU and keeps them in one unordered array capped at maxParticles.
 * Each Update passes the frame's time to Simulate, which ages and moves the live particles first
 * and then lets Emit add the new ones, so a newborn starts at age 0. Play resets the cycle's
 * counters; the random state carries on from Awake.
 */
#include "engine/particle_system.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine {

namespace {
constexpr std::uint32_t kFirstSeed = 0x2545F491u;
// Shared by all systems: each one that wakes with seed 0 steps it, so their seeds depend on the
// order of waking.
std::uint32_t nextSeed = kFirstSeed;

Color Mix(Color a, Color b, float t) {
    return {mathf::LerpUnclamped(a.r, b.r, t), mathf::LerpUnclamped(a.g, b.g, t), mathf::LerpUnclamped(a.b, b.b, t),
            mathf::LerpUnclamped(a.a, b.a, t)};
}

// Any unit vector perpendicular to `axis` (unit).
Vector3 Perpendicular(Vector3 axis) {
    // Near the y axis the cross product with y would shrink towards zero and could not be
    // normalised, so x takes over there.
    const Vector3 other = std::fabs(axis.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    return Vector3::Cross(axis, other).Normalized();
}
}  // namespace

void ParticleSystem::ResetSeeds() { nextSeed = kFirstSeed; }

void ParticleSystem::SetSimulated(bool simulated, float countScale) {
    simulated_ = simulated;
    countScale_ = std::max(countScale, 0.0f);
}

int ParticleSystem::ScaledCount(int count) {
    if (count <= 0) return 0;
    // At scale 0.25 a burst of 10 gives 3 (2.5 rounds up) and a burst of 1 still gives 1, so
    // scaling never removes a burst entirely.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * countScale_)));
}

void ParticleSystem::Awake() {
    particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
    if (seed == 0) {
        nextSeed = nextSeed * 1664525u + 1013904223u;
        // Xorshift stays at zero forever once its state is zero; the set low bit rules that out.
        state_ = nextSeed | 1u;
    } else {
        state_ = seed;
    }
}

void ParticleSystem::OnEnable() {
    RenderList<ParticleSystem>::Add(*this);
    if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
    RenderList<ParticleSystem>::Remove(*this);
    Clear();
    playing_ = false;
}

void ParticleSystem::Update() {
    if (simulated_) Simulate(Time::deltaTime());
}

void ParticleSystem::Play() {
    Clear();
    // Covers a maxParticles raised since Awake, so emitting need not reallocate.
    if (particles_.capacity() < static_cast<std::size_t>(std::max(maxParticles, 0))) {
        particles_.reserve(static_cast<std::size_t>(maxParticles));
    }
    time_ = 0;
    rateEmitted_ = 0;
    nextBurst_ = 0;
    emitted_ = 0;
    playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::NextUnit() {
    // xorshift32: small, fast and the same on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly, so the result can't round up to 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0) return;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 makes a long step stop a
    // particle instead of reversing it.
    const float keep = std::max(0.0f, 1 - drag * seconds);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, and i stays put so that this one gets its step too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * seconds) * keep;
        p.position += p.velocity * seconds;
        ++i;
    }
    if (!playing_) return;

    time_ += seconds;
    // Emission stops at the cycle's end even when the step runs past it.
    const float until = std::min(time_, duration);
    int due = 0;
    // Bursts must be sorted by time: a later one placed first holds back those behind it.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < until + 1e-6f) {
        due += ScaledCount(bursts[nextBurst_].count);
        ++nextBurst_;
    }
    // Counted from the cycle's start rather than summed per frame, so rounding never drops one.
    const int rateTotal = static_cast<int>(std::floor(rateOverTime * countScale_ * until + 1e-3f));
    // At rate 10 and scale 1, 0.25 s makes a total of 2 and 0.3 s a total of 3, so the second step
    // emits 1.
    const int fromRate = std::max(rateTotal - rateEmitted_, 0);
    rateEmitted_ += fromRate;
    Emit(due + fromRate);

    if (time_ >= duration) {
        if (loop) {
            // The overshoot carries into the next cycle, so loops don't drift: 1.02 s of a 1 s
            // cycle restarts at 0.02.
            time_ -= duration;
            nextBurst_ = 0;
            rateEmitted_ = 0;
        } else {
            playing_ = false;
        }
    }
}

// Particles beyond maxParticles are dropped, not postponed, since the callers' counters have
// already moved on.
void ParticleSystem::Emit(int count) {
    const Transform& t = transform();
    const bool world = space == ParticleSpace::World;
    const Quaternion rotation = world ? t.rotation() : Quaternion::identity();
    const Vector3 origin = world ? t.position() : Vector3{};
    const Vector3 axis = (rotation * direction).Normalized();
    const Vector3 side = Perpendicular(axis);
    const Vector3 other = Vector3::Cross(axis, side);
    const float spread = mathf::Clamp(spreadDegrees, 0, 180) * mathf::Deg2Rad;
    for (int k = 0; k < count && particles_.size() < static_cast<std::size_t>(maxParticles); ++k) {
        // Uniform over the cone's cap: cos(angle) uniform between cos(spread) and 1.
        const float cosAngle = 1 - NextUnit() * (1 - std::cos(spread));
        // Rounding could push the difference slightly below zero, which would make the root NaN.
        const float sinAngle = std::sqrt(std::max(0.0f, 1 - cosAngle * cosAngle));
        const float turn = NextUnit() * 2 * mathf::PI;
        const Vector3 heading = axis * cosAngle + (side * std::cos(turn) + other * std::sin(turn)) * sinAngle;
        // Each particle takes four draws, in the order angle, turn, speed, radius; reordering them
        // changes what a given seed produces.
        const float speed = mathf::LerpUnclamped(speedMin, speedMax, NextUnit());
        Particle p;
        p.position = origin + heading * (shapeRadius * NextUnit());
        p.velocity = heading * speed;
        p.lifetime = lifetime;
        particles_.push_back(p);
        ++emitted_;
    }
}

Color ParticleSystem::ColorAt(float life) const { return Mix(startColor, endColor, mathf::Clamp01(life)); }

float ParticleSystem::SizeAt(float life) const {
    return mathf::LerpUnclamped(startSize, endSize, mathf::Clamp01(life));
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
    return space == ParticleSpace::World ? particle.position : transform().TransformPoint(particle.position);
}

}  // namespace engine
