#pragma once
// Frame time, game time and real time. The frame loop advances them from a Clock: headless runs
// and tests use FixedStepClock (1/60 s), the desktop uses the steady clock.
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds of real time since the previous frame.
    virtual double NextFrameSeconds() = 0;
};

class FixedStepClock final : public Clock {
public:
    explicit FixedStepClock(double step = 1.0 / 60.0) : step_(step) {}
    double NextFrameSeconds() override { return step_; }

private:
    double step_;
};

class SteadyClock final : public Clock {
public:
    SteadyClock();
    double NextFrameSeconds() override;

private:
    std::int64_t last_;
};

class Time {
public:
    [[nodiscard]] static float deltaTime() { return static_cast<float>(delta_ * timeScale_); }
    // For clocks summed over a whole song, where float steps would drift.
    [[nodiscard]] static double deltaTimeAsDouble() { return delta_ * timeScale_; }
    [[nodiscard]] static float unscaledDeltaTime() { return static_cast<float>(delta_); }
    [[nodiscard]] static double unscaledDeltaAsDouble() { return delta_; }
    [[nodiscard]] static double unscaledTimeAsDouble() { return unscaledTime_; }
    [[nodiscard]] static float time() { return static_cast<float>(gameTime_); }
    [[nodiscard]] static double timeAsDouble() { return gameTime_; }
    [[nodiscard]] static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    [[nodiscard]] static float realtimeSinceStartup() { return static_cast<float>(realTime_); }
    [[nodiscard]] static double realtimeAsDouble() { return realTime_; }
    [[nodiscard]] static std::int64_t frameCount() { return frameCount_; }
    [[nodiscard]] static float timeScale() { return static_cast<float>(timeScale_); }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    [[nodiscard]] static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Frame loop only. Frames longer than this are cut, so a stall does not teleport the game.
    static constexpr double kMaxFrameSeconds = 0.1;
    // `songSeconds`, when a song leads the frame, is its game time: not cut, since the music went
    // on through the stall and the game must catch up with it.
    static void BeginFrame(double realSeconds, bool gameRunning, std::optional<double> songSeconds = std::nullopt);
    static void Reset();
    // Puts the clocks where a recorded run's level began (its frame and the times at its end),
    // so a replay compares and sums the same numbers the recording did.
    static void Restore(std::int64_t frameCount, double gameTime, double unscaledTime, double realTime);

private:
    static inline double delta_ = 0;
    static inline double gameTime_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double realTime_ = 0;
    static inline double timeScale_ = 1;
    static inline std::int64_t frameCount_ = 0;
    static inline int targetFrameRate_ = -1;
};

}  // namespace engine
