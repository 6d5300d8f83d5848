#pragma once
// SEAM: stands in for the engine's audio player until it exists. Headless there is no sound;
// the playback position advances with game time while playing, which is what the level reads.
#include <string>

#include "engine/component.h"
#include "engine/time.h"

namespace starhop {

class AudioSourceSeam : public engine::Component {
public:
    std::string clip;
    bool loop = false;
    // Seconds; 0 means unknown, the position then runs on without end.
    float clipLength = 0;

    void Play() {
        time_ = 0;
        playing_ = true;
        paused_ = false;
    }
    void Pause() {
        if (playing_) paused_ = true;
    }
    void UnPause() { paused_ = false; }
    void Stop() {
        playing_ = false;
        paused_ = false;
        time_ = 0;
    }
    void SetTime(float seconds) { time_ = seconds < 0 ? 0 : seconds; }
    [[nodiscard]] float time() const { return time_; }
    [[nodiscard]] bool isPlaying() const { return playing_ && !paused_; }

    void Update() override {
        if (!isPlaying()) return;
        time_ += engine::Time::deltaTime();
        if (clipLength > 0 && time_ >= clipLength) {
            if (loop) {
                time_ -= clipLength;
            } else {
                Stop();
            }
        }
    }

private:
    float time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace starhop
