/*
 * Measures the real time between frames and advances the shared counters from it. BeginFrame moves
 * real time and the frame count on each call, but the game clocks only while the game runs.
 */
#include "engine/time.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Starting from now makes the first frame measure from construction, not from the clock's epoch.
SteadyClock::SteadyClock() : last_(NowNanoseconds()) {}

double SteadyClock::NextFrameSeconds() {
    const std::int64_t now = NowNanoseconds();
    const double seconds = static_cast<double>(now - last_) * 1e-9;
    last_ = now;
    return seconds;
}

void Time::BeginFrame(double realSeconds, bool gameRunning, std::optional<double> songSeconds) {
    realTime_ += realSeconds;
    ++frameCount_;
    if (!gameRunning) {
        delta_ = 0;  // the game is suspended (an ad is in front): game time stands still
        return;
    }
    // Without a song, a 0.5 s stall counts as 0.1 s.
    delta_ = songSeconds ? *songSeconds : std::min(realSeconds, kMaxFrameSeconds);
    gameTime_ += delta_ * timeScale_;
    unscaledTime_ += delta_;
}

void Time::Reset() {
    delta_ = 0;
    gameTime_ = 0;
    unscaledTime_ = 0;
    realTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
    targetFrameRate_ = -1;
}

}  // namespace engine
