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

#include "engine/time.h"

namespace engine {

enum class FramePhase { Input, Time, TriggerContacts, EndOfFrame, Render };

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
};

}  // namespace engine
