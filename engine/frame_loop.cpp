#include "engine/frame_loop.h"

#include <algorithm>
#include <vector>

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/music_clock.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "engine/tween.h"
#include "engine/web_request.h"

namespace engine {

int FrameLoop::AddSystem(FramePhase phase, System system, bool runsWhileSuspended) {
    const int id = nextId_++;
    systems_.push_back(std::make_unique<Entry>(Entry{id, phase, std::move(system), runsWhileSuspended}));
    return id;
}

void FrameLoop::RemoveSystem(int id) {
    for (auto& entry : systems_) {
        if (entry->id == id) entry->removed = true;
    }
    if (running_ == 0) std::erase_if(systems_, [](const auto& e) { return e->removed; });
}

bool FrameLoop::HasSystem(int id) {
    return std::any_of(systems_.begin(), systems_.end(), [id](const auto& e) { return e->id == id && !e->removed; });
}

void FrameLoop::SetClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }

bool FrameLoop::Boot() { return SceneManager::LoadNow(0); }

void FrameLoop::RunSystems(FramePhase phase) {
    ++running_;
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        Entry& entry = *systems_[i];
        if (!entry.removed && entry.phase == phase && (!suspended_ || entry.runsWhileSuspended)) entry.system();
    }
    if (--running_ == 0) std::erase_if(systems_, [](const auto& e) { return e->removed; });
}

void FrameLoop::Tick() {
    if (!clock_) clock_ = std::make_unique<FixedStepClock>();
    const double realSeconds = clock_->NextFrameSeconds();
    const bool running = !suspended_;
    const std::optional<double> songSeconds = MusicClock::FrameSeconds(Time::realtimeAsDouble() + realSeconds);
    Input::Poll(Time::frameCount() + 1);
    WebRequestSystem::Poll();
    RunSystems(FramePhase::Input);
    Time::BeginFrame(realSeconds, running, running ? songSeconds : std::nullopt);
    RunSystems(FramePhase::Time);
    if (running) {
        World::RunStartQueue();
        World::RunUpdates();
        Routines::ResumeDue();
        Tweens::Update(Time::deltaTime());
        World::RunLateUpdates();
        RunSystems(FramePhase::TriggerContacts);
    }
    World::ProcessDestroyQueue();
    SceneManager::ProcessPendingLoad();
    RunSystems(FramePhase::EndOfFrame);
    RunSystems(FramePhase::Render);
}

void FrameLoop::RunFrames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) Tick();
}

void FrameLoop::SetSuspended(bool suspended) {
    if (suspended_ == suspended) return;
    suspended_ = suspended;
    // The song the game runs on is paused by its clock first, so the clock re-bases when the
    // song goes on; every other sound (previews, effects) is held by the audio sources.
    if (suspended) {
        MusicClock::OnSuspended(true);
        AudioSource::HoldAll(true);
    } else {
        AudioSource::HoldAll(false);
        MusicClock::OnSuspended(false);
    }
    World::SendApplicationPause(suspended);
}

void FrameLoop::Shutdown() {
    World::SendApplicationQuit();
    World::DestroyAll();
}

void FrameLoop::Reset() {
    World::DestroyAll();
    Routines::Clear();
    Tweens::Clear();
    SceneManager::Reset();
    Input::Reset();
    Time::Reset();
    MusicClock::Reset();
    AudioSource::HoldAll(false);
    systems_.clear();
    clock_ = std::make_unique<FixedStepClock>();
    suspended_ = false;
}

}  // namespace engine
