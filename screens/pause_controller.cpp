/*
 * Moves a level between running, paused and counting in, using two fields: `paused_` stays true
 * until the count-in ends, and a positive `countInLeft_` marks the count-in. Update reads the back
 * key and the focus and picks the step for the current state. Pause stops the clock, the music and
 * the steering; btnResumeClick only starts the count-in, and FinishCountIn sets all three going
 * again.
 */
#include "screens/pause_controller.h"

#include <cmath>
#include <string>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "level/game_manager.h"
#include "level/music_manager.h"
#include "level/player_controller.h"
#include "screens/canvas_controller.h"

namespace starhop {

namespace {
void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}
void SetActive(const engine::Handle<engine::Text>& label, bool active) {
    if (engine::Text* t = label.Get()) t->gameObject().SetActive(active);
}
}  // namespace

void PauseController::Start() {
    // The listeners hold a handle and resolve it on each click, so a click does nothing once the
    // handle no longer gives a component.
    const engine::Handle<PauseController> self(this);
    if (engine::Button* b = resumeButton.Get()) {
        b->onClick.AddListener([self] {
            if (PauseController* pause = self.Get()) pause->btnResumeClick();
        });
    }
    if (engine::Button* b = homeButton.Get()) {
        b->onClick.AddListener([self] {
            if (PauseController* pause = self.Get()) pause->btnHomeClick();
        });
    }
}

// Keeps the back key or a lost focus from pausing on the start panel or once the result is
// requested. Pause itself makes no such check.
bool PauseController::RunIsGoing() {
    const PlayerController* runner = PlayerController::ins.Get();
    return GameManager::Instance().isStartGame && runner != nullptr && runner->plusCurrentTime &&
           !CanvasController::Instance().resultRequested;
}

void PauseController::Update() {
    const bool back =
        engine::Input::GetKeyDown(engine::KeyCode::Escape) || engine::Input::GetKeyDown(engine::KeyCode::Pause);
    const bool away = !engine::Input::isFocused();
    if (paused_ && !IsCountingIn()) {
        if (back && !away) btnResumeClick();
        return;
    }
    if (IsCountingIn()) {
        // An interrupted count-in goes back to the pause panel, and the next Resume counts from
        // the full length again.
        if (back || away) {
            Pause();
            return;
        }
        // The time scale is still 0 here, so scaled time would never advance the count.
        countInLeft_ -= engine::Time::unscaledDeltaTime();
        if (countInLeft_ <= 0) {
            FinishCountIn();
        } else {
            ShowCountIn();
        }
        return;
    }
    if ((back || away) && RunIsGoing()) Pause();
}

// Also called during a count-in, hence it clears the remaining time and hides the number before
// showing the panel.
void PauseController::Pause() {
    engine::LogInfo("level paused");
    paused_ = true;
    countInLeft_ = 0;
    engine::Time::SetTimeScale(0);
    MusicManager::Instance().Pause();
    // A drag while paused must not move the runner.
    if (PlayerController* runner = PlayerController::ins.Get()) runner->isSwipeMove = false;
    SetActive(txtCountIn, false);
    SetActive(pausePanel, true);
    if (VolumeSliders* shown = volumes.Get()) shown->Show();
}

void PauseController::btnResumeClick() {
    if (!paused_ || IsCountingIn()) return;
    SetActive(pausePanel, false);
    // 3 steps of 0.5 s make 1.5 s in all.
    countInLeft_ = static_cast<float>(kCountInSteps) * kCountInStepSeconds;
    SetActive(txtCountIn, true);
    ShowCountIn();
}

void PauseController::ShowCountIn() {
    if (engine::Text* t = txtCountIn.Get()) {
        // Rounding up keeps each number for its whole step: 1.2 s left is 2.4 steps and reads 3,
        // and 1.0 s reads 2.
        t->text = std::to_string(static_cast<int>(std::ceil(countInLeft_ / kCountInStepSeconds)));
    }
}

void PauseController::FinishCountIn() {
    engine::LogInfo("level resumed");
    countInLeft_ = 0;
    paused_ = false;
    SetActive(txtCountIn, false);
    engine::Time::SetTimeScale(1);
    if (PlayerController* runner = PlayerController::ins.Get()) runner->isSwipeMove = true;
    MusicManager::Instance().Resume();
}

void PauseController::btnHomeClick() {
    // The song list runs on the normal clock.
    engine::Time::SetTimeScale(1);
    CanvasController::Instance().btnHomeClick();
}

// The time scale is global and outlives this component; a level torn down while paused would
// otherwise leave the next scene frozen.
void PauseController::OnDestroy() {
    if (paused_) engine::Time::SetTimeScale(1);
}

}  // namespace starhop
