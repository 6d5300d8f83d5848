#pragma once
// Records a level run's tape in the window (RunTapeRecorder) and plays one back in a verifier
// (RunTapePlayer); see run_tape.h for what a tape holds. The recorder keeps the frames in memory
// reserved up front, so a running level does not allocate for it.
#include <functional>
#include <optional>

#include "engine/frame_loop.h"
#include "engine/run_tape.h"

namespace engine {

class RunTapeRecorder final : public FrameTapeRecorder {
public:
    ~RunTapeRecorder() override;
    // Starts with the frame the loop is in (the one that builds the level) and installs itself.
    void Begin(int look, int songs);
    [[nodiscard]] bool Recording() const { return recording_; }
    // Stops and hands over the tape (empty when it never began).
    [[nodiscard]] RunTape End();
    // The recorder of the run in progress, if any: game code marks what the frame loop cannot
    // see (a rewarded video's answer).
    [[nodiscard]] static RunTapeRecorder* Current() { return current_; }
    void Mark(TapeEvent event) { OnMark(event, FrameLoop::CurrentPhase()); }

    void OnFrame(const TapeFrame& frame) override;
    void OnMark(TapeEvent event, TapePhase phase) override;

private:
    RunTape tape_;
    bool recording_ = false;
    std::optional<double> lastSong_;
    static inline RunTapeRecorder* current_ = nullptr;
};

class RunTapePlayer final : public FrameTapePlayer {
public:
    explicit RunTapePlayer(RunTape tape) : tape_(std::move(tape)) {}
    ~RunTapePlayer() override;
    // Puts the clocks, the screen and the visual offset where the recording began and installs
    // itself; the caller then builds the level at once (as the recording's frame did).
    void Install();
    [[nodiscard]] const RunTape& tape() const { return tape_; }
    // Whether the tape has played out.
    [[nodiscard]] bool Finished() const { return next_ >= tape_.frames.size(); }
    // Receives the watched and failed marks of the continue's rewarded video.
    std::function<void(TapeEvent)> onVideo;
    // Whether the recording marked a video as unavailable in this frame's current phase.
    [[nodiscard]] bool VideoUnavailableNow() const;

    bool NextFrame(TapeFrame& frame) override;
    void RunMarks(TapePhase phase) override;

private:
    RunTape tape_;
    std::size_t next_ = 0;
    std::size_t nextMark_ = 0;
};

// The frame a mark made now belongs to: between frames and during input, the coming one.
[[nodiscard]] std::int64_t FrameOfMark(TapePhase phase);

}  // namespace engine
