#pragma once
// A line a frame of the song clock and the runner's hops, for checking the window's timing
// against the sound it made: the steady clock at the frame's start and end (the audio device's
// mixer runs on the same one), the song clock and the device reading it came from, the device's
// own clock, the runner's run clock, the landing time of the hop in the air, the landings and
// the judgements so far. For a check of the continue it can also make the runner die at a
// moment of its run and take the continue it is offered (as if its video had been watched).
#include <optional>
#include <string>

#include "engine/async_line_writer.h"

namespace starhop {

class TimingLog {
public:
    // Opens `path` and adds the end-of-frame system that writes it. False (with `error`) when the
    // file does not open.
    bool Start(const std::string& path, std::string* error);
    // The runner dies once its run clock reaches `runSeconds`, and the continue is taken.
    void DieAt(double runSeconds) { dieAt_ = runSeconds; }
    ~TimingLog();
    TimingLog() = default;
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

private:
    void WriteFrame();
    void MakeTheRunnerDie();

    engine::AsyncLineWriter writer_;
    int system_ = 0;
    int startSystem_ = 0;
    double frameStart_ = 0;
    std::optional<double> dieAt_;
    bool died_ = false;
    bool continued_ = false;
};

}  // namespace starhop
