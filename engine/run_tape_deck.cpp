/*
 * Connects run tapes to the frame loop, which calls the installed recorder or player. Recording
 * copies the clocks, screen and visual offset once in Begin, then gathers frames and marks until
 * End hands the tape over. Playback puts the same state back in Install, then deals out the frames
 * and carries out the marks in order, each list with its own index. Both sides number marks
 * through FrameOfMark, so they agree on the frame.
 */
#include "engine/run_tape_deck.h"

#include "engine/input.h"
#include "engine/music_clock.h"
#include "engine/time.h"

namespace engine {

namespace {
// A long song at a high display rate, reserved once so the level never grows the list.
constexpr std::size_t kReservedFrames = 60'000;
}  // namespace

// With the count at 900, an Input mark belongs to frame 901; once the count has moved to 901, an
// Update mark gives 901 as well.
std::int64_t FrameOfMark(TapePhase phase) {
    return phase == TapePhase::Before || phase == TapePhase::Input ? Time::frameCount() + 1 : Time::frameCount();
}

RunTapeRecorder::~RunTapeRecorder() {
    // Ending takes this recorder out of the frame loop, which would otherwise keep a pointer to a
    // destroyed object.
    if (recording_) (void)End();
}

void RunTapeRecorder::Begin(int look, int songs) {
    tape_ = RunTape{};
    tape_.frame = Time::frameCount();
    tape_.gameTime = Time::timeAsDouble();
    tape_.unscaledTime = Time::unscaledTimeAsDouble();
    tape_.realTime = Time::realtimeAsDouble();
    tape_.look = look;
    tape_.songs = songs;
    tape_.screenWidth = Screen::width();
    tape_.screenHeight = Screen::height();
    tape_.visualOffset = MusicClock::VisualOffsetSeconds();
    tape_.frames.reserve(kReservedFrames);
    tape_.marks.reserve(16);
    lastSong_.reset();
    recording_ = true;
    current_ = this;
    FrameLoop::SetTapeRecorder(this);
}

RunTape RunTapeRecorder::End() {
    if (current_ == this) current_ = nullptr;
    if (recording_) FrameLoop::SetTapeRecorder(nullptr);
    recording_ = false;
    return std::move(tape_);
}

void RunTapeRecorder::OnFrame(const TapeFrame& frame) {
    if (!recording_) return;
    TapeFrame kept = frame;
    // The song time of frames it did not lead only where it changed: it stands still then.
    if (kept.leading || (lastSong_ && kept.songTime == lastSong_)) {
        kept.songTime.reset();
    } else {
        lastSong_ = kept.songTime;
    }
    // A led frame breaks the standstill: times 5.0, 5.0, led, 5.0 are kept as 5.0, none, none,
    // 5.0.
    if (kept.leading) lastSong_.reset();
    tape_.frames.push_back(kept);
}

void RunTapeRecorder::OnMark(TapeEvent event, TapePhase phase) {
    if (!recording_) return;
    tape_.marks.push_back({FrameOfMark(phase), phase, event});
}

RunTapePlayer::~RunTapePlayer() { FrameLoop::SetTapePlayer(nullptr); }

void RunTapePlayer::Install() {
    // Restores the frame count too, since marks are matched by frame number.
    Time::Restore(tape_.frame, tape_.gameTime, tape_.unscaledTime, tape_.realTime);
    Screen::SetSize(tape_.screenWidth, tape_.screenHeight);
    MusicClock::SetVisualOffsetSeconds(tape_.visualOffset);
    MusicClock::SetTaped(true);
    FrameLoop::SetTapePlayer(this);
}

bool RunTapePlayer::NextFrame(TapeFrame& frame) {
    if (next_ >= tape_.frames.size()) return false;
    frame = tape_.frames[next_++];
    return true;
}

// Compares the frame alone; the phase just decides which frame is meant. It searches the whole
// list because RunMarks may already have stepped past the mark.
bool RunTapePlayer::VideoUnavailableNow() const {
    const std::int64_t frame = FrameOfMark(FrameLoop::CurrentPhase());
    for (const TapeMark& mark : tape_.marks) {
        if (mark.frame == frame && mark.event == TapeEvent::Unavailable) return true;
    }
    return false;
}

void RunTapePlayer::RunMarks(TapePhase phase) {
    const std::int64_t frame = FrameOfMark(phase);
    while (nextMark_ < tape_.marks.size()) {
        const TapeMark& mark = tape_.marks[nextMark_];
        // A mark made where no system runs (an update, a routine) is carried out at the next
        // phase that has one, in its order.
        if (mark.frame > frame || (mark.frame == frame && mark.phase > phase)) return;
        // Moved on before the mark is carried out, so a callback that led back here would not run
        // it twice.
        ++nextMark_;
        switch (mark.event) {
            case TapeEvent::Suspend: FrameLoop::SetSuspended(true); break;
            case TapeEvent::Resume: FrameLoop::SetSuspended(false); break;
            case TapeEvent::Watched:
            case TapeEvent::Failed:
                if (onVideo) onVideo(mark.event);
                break;
            case TapeEvent::Unavailable: break;
        }
    }
}

}  // namespace engine
