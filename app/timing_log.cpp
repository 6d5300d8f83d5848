/*
 * Two systems in the frame loop produce the log: one stamps the steady clock in the input phase,
 * the other gathers all readings at the end of the frame and hands one line to the writer. The
 * stamp passes between them in a member. Start must succeed before anything is recorded, and the
 * destructor takes both systems out again. If a time to die is set, the end-of-frame system also
 * acts on the run before it reads it.
 */
#include "app/timing_log.h"

#ifdef STARHOP_DESKTOP_BACKEND
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/music_clock.h"
#include "engine/time.h"
#include "level/player_controller.h"
#include "screens/canvas_controller.h"

namespace starhop {

namespace {

// The clock's starting point is arbitrary, so these figures mean something only compared with each
// other.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The audio device's clock (samples mixed, in seconds), or -1 where the device does not tell.
double DeviceClockSeconds() {
#ifdef STARHOP_DESKTOP_BACKEND
    // With no current context there is no device to ask, and the answer is -1.
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr || alcIsExtensionPresent(device, "ALC_SOFT_device_clock") == ALC_FALSE) return -1;
    // The function belongs to an extension and is looked up at run time, once; later calls reuse
    // the pointer.
    static auto* const getInteger64 = reinterpret_cast<void (*)(ALCdevice*, ALCenum, ALCsizei, ALCint64SOFT*)>(
        alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    if (getInteger64 == nullptr) return -1;
    ALCint64SOFT nanoseconds = 0;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    // Nanoseconds to seconds: 1,500,000,000 becomes 1.5.
    return static_cast<double>(nanoseconds) * 1e-9;
#else
    return -1;
#endif
}

}  // namespace

bool TimingLog::Start(const std::string& path, std::string* error) {
    // On failure no system is added, so both ids stay 0 and the destructor has nothing to remove.
    if (!writer_.Open(path, error)) return false;
    writer_.Write(
        "# frame steady real leading song position latency device_clock run_clock landing_at landings frame_start "
        "judged");
    // The callback holds `this`, so the log must not move while it is registered.
    startSystem_ = engine::FrameLoop::AddSystem(
        engine::FramePhase::Input, [this] { frameStart_ = SteadySeconds(); }, true);
    system_ = engine::FrameLoop::AddSystem(
        engine::FramePhase::EndOfFrame, [this] { WriteFrame(); }, true);
    return true;
}

TimingLog::~TimingLog() {
    // The loop may no longer hold the system, so it is asked first. Both systems go before the
    // writer closes, so no frame writes to a closed file.
    if (system_ != 0 && engine::FrameLoop::HasSystem(system_)) engine::FrameLoop::RemoveSystem(system_);
    if (startSystem_ != 0 && engine::FrameLoop::HasSystem(startSystem_)) engine::FrameLoop::RemoveSystem(startSystem_);
    writer_.Close();
}

// Called every frame; each of its two steps happens once, guarded by its own flag, and the
// continue may come many frames after the death.
void TimingLog::MakeTheRunnerDie() {
    PlayerController* runner = PlayerController::ins.Get();
    if (runner == nullptr) return;
    // With a time of 12.0, a frame at 11.99 does nothing and the next at 12.007 triggers. The run
    // clock must also be advancing.
    if (!died_ && dieAt_ && runner->plusCurrentTime && runner->currentTime >= *dieAt_) {
        died_ = true;
        // An obstacle where the runner is: the contact a player who steered into one would make.
        engine::GameObject& wall = engine::GameObject::Create("TimingCheckWall");
        wall.SetTag("Obstacles");
        // The contact is handed over directly, without waiting for a physics step.
        runner->OnItemContact(wall);
        engine::Destroy(wall);
    }
    CanvasController& canvas = CanvasController::Instance();
    const engine::GameObject* offer = canvas.panelContinue.Get();
    if (died_ && !continued_ && offer != nullptr && offer->activeInHierarchy()) {
        continued_ = true;
        // Set before the click, so that the click already finds it.
        canvas.grantContinueWithoutVideo = true;
        canvas.btnContinueClick();
    }
}

void TimingLog::WriteFrame() {
    // Before the readings, so the line of this frame shows the run after the contact.
    if (dieAt_) MakeTheRunnerDie();
    const double steady = SteadySeconds();
    const engine::AudioPlaybackReading reading = engine::MusicClock::LastReading();
    double runClock = -1;
    double landingAt = -1;
    int landings = 0;
    int judged = 0;
    if (const PlayerController* runner = PlayerController::ins.Get()) {
        runClock = runner->currentTime;
        // -1 stands for no hop in the air, as it does for no runner.
        landingAt = runner->Hop().active ? runner->Hop().landing : -1;
        landings = runner->countLandings;
        judged = runner->countPerfect + runner->countGood + runner->countDiamond;
    }
    std::array<char, 256> line{};
    const int n =
        std::snprintf(line.data(), line.size(), "%lld %.6f %.6f %d %.6f %.6f %.6f %.6f %.6f %.6f %d %.6f %d",
                      static_cast<long long>(engine::Time::frameCount()), steady, engine::Time::realtimeAsDouble(),
                      engine::MusicClock::Leading() ? 1 : 0, engine::MusicClock::SongTime(), reading.position,
                      reading.latency, DeviceClockSeconds(), runClock, landingAt, landings, frameStart_, judged);
    // snprintf returns the length the full text needs, not what fitted: 300 would be cut to the
    // 255 characters in the buffer. A negative result writes nothing.
    if (n > 0)
        writer_.Write(std::string_view(line.data(),
                                       static_cast<std::size_t>(std::min<int>(n, static_cast<int>(line.size()) - 1))));
}

}  // namespace starhop
