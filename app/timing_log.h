#pragma once
// A line a frame of the song clock and the runner's hops, for checking the window's timing
// against the sound it made: the steady clock (the audio device's mixer runs on the same one),
// the song clock and the device reading it came from, the device's own clock, the runner's
// run clock, the landing time of the hop in the air and the landings so far.
#include <string>

#include "engine/async_line_writer.h"

namespace starhop {

class TimingLog {
public:
    // Opens `path` and adds the end-of-frame system that writes it. False (with `error`) when the
    // file does not open.
    bool Start(const std::string& path, std::string* error);
    ~TimingLog();
    TimingLog() = default;
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

private:
    void WriteFrame();

    engine::AsyncLineWriter writer_;
    int system_ = 0;
};

}  // namespace starhop
