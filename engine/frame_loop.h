#pragma once
// The frame, in this order (the one place it is written down):
//   1. input        the input source fills this frame's pointer and keys; web requests are
//                   polled; Input systems run (UI pointer events)
//   2. time         the clock advances frame, game and real time; Time systems run (audio)
//   3. start        Start of components enabled since the last frame
//   4. update       Update of every enabled component on an active object, in creation order
//   5. routines     routines whose wait is over resume
//   6. tweens       running tweens advance
//   7. late update  LateUpdate (camera follow sees this frame's final positions)
//   8. contacts     TriggerContacts systems (physics) send OnTriggerEnter
//   9. end of frame deferred destruction, then a requested scene load; EndOfFrame systems run
//  10. render       Render systems draw (none headless)
// While suspended (a full-screen ad covers the game) only real time advances and only the
// systems registered to run while suspended are called; components get OnApplicationPause.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/run_tape.h"
#include "engine/time.h"

namespace engine {

enum class FramePhase { Input, Time, TriggerContacts, EndOfFrame, Render };

// Sees what each frame consumed from the platform (a recorded run's tape); called once time has
// advanced, and for every suspend and resume.
class FrameTapeRecorder {
public:
    virtual ~FrameTapeRecorder() = default;
    virtual void OnFrame(const TapeFrame& frame) = 0;
    virtual void OnMark(TapeEvent event, TapePhase phase) = 0;
};

// Gives each frame what a recording consumed in place of the clock and the audio device, and
// carries out the recording's marks (suspend, resume, a watched video) where they happened.
class FrameTapePlayer {
public:
    virtual ~FrameTapePlayer() = default;
    // False once the tape has no more frames (the frame then runs on the clock).
    virtual bool NextFrame(TapeFrame& frame) = 0;
    virtual void RunMarks(TapePhase phase) = 0;
};

class FrameLoop {
public:
    using System = std::function<void()>;
    static int AddSystem(FramePhase phase, System system, bool runsWhileSuspended = false);
    static void RemoveSystem(int id);
    // Ids are never reused, so a system added on demand can tell that Reset removed it.
    [[nodiscard]] static bool HasSystem(int id);

    static void SetClock(std::unique_ptr<Clock> clock);
    // Opens the scene with build index 0, as the engine does at launch.
    static bool Boot();
    static void Tick();
    static void RunFrames(std::int64_t frames);

    static void SetSuspended(bool suspended);
    [[nodiscard]] static bool IsSuspended() { return suspended_; }

    // Not owned; nullptr to stop. Reset drops both.
    static void SetTapeRecorder(FrameTapeRecorder* recorder) { recorder_ = recorder; }
    static void SetTapePlayer(FrameTapePlayer* player) { player_ = player; }
    // The step of the frame the loop is in (Before between frames).
    [[nodiscard]] static TapePhase CurrentPhase() { return phase_; }

    // Sends OnApplicationQuit and destroys every object.
    static void Shutdown();
    // Back to a blank engine: no objects, scenes, routines, tweens or systems; time at zero;
    // fixed 1/60 s clock. Tests start from here.
    static void Reset();

private:
    static void RunSystems(FramePhase phase);
    struct Entry {
        int id;
        FramePhase phase;
        System system;
        bool runsWhileSuspended;
        bool removed = false;
    };
    // Entries stay put while they run: a system may add or remove systems.
    static inline std::vector<std::unique_ptr<Entry>> systems_;
    static inline int running_ = 0;
    static inline int nextId_ = 1;
    static inline std::unique_ptr<Clock> clock_;
    static inline bool suspended_ = false;
    static inline FrameTapeRecorder* recorder_ = nullptr;
    static inline FrameTapePlayer* player_ = nullptr;
    static inline TapePhase phase_ = TapePhase::Before;
};

}  // namespace engine
