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
    // Whole microseconds (the rest carried to the next frame): a recorded run carries each step
    // exactly, in a few digits.
    const std::int64_t now = NowNanoseconds();
    const std::int64_t micro = (now - last_) / 1000;
    last_ += micro * 1000;
    return static_cast<double>(micro) * 1e-6;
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

void Time::Restore(std::int64_t frameCount, double gameTime, double unscaledTime, double realTime) {
    frameCount_ = frameCount;
    gameTime_ = gameTime;
    unscaledTime_ = unscaledTime;
    realTime_ = realTime;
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
