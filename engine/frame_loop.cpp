/*
 * Drives the engine's frame: Tick takes a time step from a tape or the clock, then runs input,
 * time, game updates, cleanup and rendering in a fixed order, calling the registered systems at
 * their phases. Systems, the suspended flag, the tape hooks and the current phase are static state
 * shared by all of it. SetSuspended can change that state between or during frames, and Reset
 * returns it to its starting values.
 */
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
        // Marking comes first because a system may remove itself or another while RunSystems is
        // walking the list; the entry is then skipped and erased once the outermost run ends.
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
    // A depth count and not a flag, so a nested run cannot erase entries that an outer one is
    // still indexing.
    ++running_;
    // The size is read again on each pass, so a system added to this phase by an earlier one still
    // runs in the same pass, and growth of the vector invalidates nothing.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        Entry& entry = *systems_[i];
        if (!entry.removed && entry.phase == phase && (!suspended_ || entry.runsWhileSuspended)) entry.system();
    }
    if (--running_ == 0) std::erase_if(systems_, [](const auto& e) { return e->removed; });
}

void FrameLoop::Tick() {
    if (!clock_) clock_ = std::make_unique<FixedStepClock>();
    // These marks run before the suspended flag is read below, so a suspend taped here already
    // holds back this frame.
    if (player_ != nullptr) player_->RunMarks(TapePhase::Before);
    TapeFrame taped;
    const bool fromTape = player_ != nullptr && player_->NextFrame(taped);
    const double realSeconds = fromTape ? taped.step : clock_->NextFrameSeconds();
    // Read once for the whole frame: a suspend during the Input systems still lets this frame's
    // updates finish, while RunSystems looks at the live flag and filters at once.
    const bool running = !suspended_;
    std::optional<double> songSeconds;
    if (fromTape) {
        // The recorded step as it was, never cut: the recording's frame took it whole.
        MusicClock::PlayTapedFrame(taped.leading, taped.step, taped.songTime);
        songSeconds = taped.step;
    } else {
        // Real time has not advanced yet, so the step is added to ask for the song's time at the
        // end of this frame.
        songSeconds = MusicClock::FrameSeconds(Time::realtimeAsDouble() + realSeconds);
    }
    phase_ = TapePhase::Input;
    // BeginFrame comes later, so the coming frame's number is passed instead of the current one.
    Input::Poll(Time::frameCount() + 1);
    WebRequestSystem::Poll();
    RunSystems(FramePhase::Input);
    if (player_ != nullptr) player_->RunMarks(TapePhase::Input);
    Time::BeginFrame(realSeconds, running, running ? songSeconds : std::nullopt);
    phase_ = TapePhase::Time;
    // Recorded after BeginFrame so the delta is this frame's own; the song time is left out while
    // the music clock is leading.
    if (recorder_ != nullptr) {
        const bool leading = MusicClock::Leading();
        recorder_->OnFrame({Time::unscaledDeltaAsDouble(), leading,
                            leading ? std::nullopt : std::optional<double>(MusicClock::SongTime())});
    }
    RunSystems(FramePhase::Time);
    if (player_ != nullptr) player_->RunMarks(TapePhase::Time);
    if (running) {
        phase_ = TapePhase::Update;
        World::RunStartQueue();
        World::RunUpdates();
        phase_ = TapePhase::Routines;
        Routines::ResumeDue();
        Tweens::Update(Time::deltaTime());
        phase_ = TapePhase::LateUpdate;
        World::RunLateUpdates();
        phase_ = TapePhase::Contacts;
        RunSystems(FramePhase::TriggerContacts);
    }
    phase_ = TapePhase::EndOfFrame;
    // Destruction waits until the updates are over, and runs before a requested scene load.
    World::ProcessDestroyQueue();
    SceneManager::ProcessPendingLoad();
    RunSystems(FramePhase::EndOfFrame);
    if (player_ != nullptr) player_->RunMarks(TapePhase::EndOfFrame);
    phase_ = TapePhase::Render;
    RunSystems(FramePhase::Render);
    phase_ = TapePhase::Before;
}

void FrameLoop::RunFrames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) Tick();
}

void FrameLoop::SetSuspended(bool suspended) {
    // A repeated value stops here, so the recorder and components hear only of real changes.
    if (suspended_ == suspended) return;
    suspended_ = suspended;
    if (recorder_ != nullptr) recorder_->OnMark(suspended ? TapeEvent::Suspend : TapeEvent::Resume, phase_);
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
    // Sent before the objects are destroyed, while components can still receive it.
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
    // The suspended flag is cleared directly below, without SetSuspended, so held sounds have to
    // be released here.
    AudioSource::HoldAll(false);
    // This frees the entries at once, unlike RemoveSystem, so Reset belongs outside any running
    // system.
    systems_.clear();
    clock_ = std::make_unique<FixedStepClock>();
    suspended_ = false;
    recorder_ = nullptr;
    player_ = nullptr;
    phase_ = TapePhase::Before;
}

}  // namespace engine
