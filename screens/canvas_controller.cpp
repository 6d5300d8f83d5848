#include "screens/canvas_controller.h"

#include "engine/log.h"
#include "engine/scene_manager.h"
#include "level/game_manager.h"
#include "level/player_controller.h"
#include "level/seams/send_event_seam.h"
#include "screens/player_progress_controller.h"

namespace starhop {

namespace {
void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}
void ButtonEvent(std::string_view value) { SendEventSeam::sendEvent1Param("button_click", value, "success"); }
}  // namespace

void CanvasController::Start() {
    if (ButtonSeam* b = replayButton.Get()) b->AddListener([this] { btnRePlayClick(); });
    if (ButtonSeam* b = homeButton.Get()) b->AddListener([this] { btnHomeClick(); });
    if (engine::GameObject* o = btnNothank.Get()) {
        if (auto* b = o->GetComponent<ButtonSeam>()) b->AddListener([this] { btnNothankClick(); });
    }
    if (ButtonSeam* b = continuesButton.Get()) b->AddListener([this] { btnContinueClick(); });
    if (TextSeam* t = txtNameSong.Get()) t->text = SelectedSongName();
}

std::string CanvasController::SelectedSongName() const { return GameManager::Instance().SongForAnalytics().s_Name; }

void CanvasController::HideStartPanel() { SetActive(startPanel, false); }
void CanvasController::ShowStartPanel() { SetActive(startPanel, true); }

void CanvasController::SetScoreText(int score) {
    if (engine::Animator* progress = progressObject.Get()) progress->Play("ScaleProgress");
    TextSeam* label = scoreText.Get();
    if (label == nullptr) return;
    label->text = std::to_string(score);
    if (ImageSeam* icon = scoreIcon.Get()) {
        const engine::Vector2 at = label->anchoredPosition;
        icon->anchoredPosition = {at.x - 0.5F * label->preferredWidth() - 60, at.y};
    }
}

void CanvasController::ShowReviveGamePanel() {
    countdownRoutine = StartRoutine(CountdownRevive());
    hasCountdown = true;
}

engine::Routine CanvasController::CountdownRevive() {
    co_await engine::WaitForSeconds{2};
    SetActive(gamePlayPanel, false);
    SetActive(panelContinue, true);
    SetActive(btnNothank, false);
    co_await engine::WaitForSeconds{3};
    SetActive(btnNothank, true);
    co_await engine::WaitForSeconds{3};
    if (!viewVideoContineu) GameOver();
}

void CanvasController::btnContinueClick() {
    ButtonEvent("btnContinue");
    engine::LogInfo("btnContinueClick");
    RequestVideo();
    viewVideoContineu = true;
    if (hasCountdown) StopRoutine(countdownRoutine);
}

void CanvasController::RequestVideo() {
    if (requestRewardedVideoForContinue) {
        requestRewardedVideoForContinue([this] { OnCompleteVideoAds(); }, [this] { onCompleteFailed(); });
    } else if (grantContinueWithoutVideo) {
        // Granted on the next frame, as a watched video would report after it closes.
        StartRoutine([](CanvasController* self) -> engine::Routine {
            co_await engine::NextFrame{};
            self->OnCompleteVideoAds();
        }(this));
    } else {
        onCompleteFailed();
    }
}

void CanvasController::OnCompleteVideoAds() {
    if (viewVideoUnlockSong) {
        viewVideoUnlockSong = false;
        return;
    }
    if (viewVideoContineu) {
        viewVideoContineu = false;
        GameContinue();
    }
}

void CanvasController::onCompleteFailed() {
    engine::LogInfo("onCompleteFailed");
    viewVideoUnlockSong = false;
    viewVideoContineu = false;
    // The countdown was stopped by Continue; without the No-thanks button the offer would be a
    // dead end, so the player gets it now.
    if (engine::GameObject* panel = panelContinue.Get(); panel != nullptr && panel->activeInHierarchy()) {
        SetActive(btnNothank, true);
    }
}

void CanvasController::GameContinue() {
    SetActive(panelContinue, false);
    SetActive(gamePlayPanel, true);
    SetActive(startPanel, true);
    GameManager::Instance().isStartGame = false;
    if (PlayerController* runner = player.Get()) runner->SettingRevive();
}

void CanvasController::btnNothankClick() {
    ButtonEvent("btnNothanks");
    GameOver();
}

void CanvasController::GameOver() {
    engine::LogInfo("GameOver");
    SetActive(panelContinue, false);
    SetActive(endgamePanel, true);
    if (TextSeam* t = txtNameSong.Get()) t->text = SelectedSongName();
    if (TextSeam* t = txtScore.Get()) t->text = std::to_string(GameManager::Instance().score);
    resultRequested = true;
    GameManager::Instance().RecordResult("dead");
}

void CanvasController::ShowEndgamePanel() {
    resultRequested = true;
    StartRoutine(ShowEndgameLater());
}

engine::Routine CanvasController::ShowEndgameLater() {
    co_await engine::WaitForSeconds{2};
    SetActive(endgamePanel, true);
    if (TextSeam* t = txtScore.Get()) t->text = std::to_string(GameManager::Instance().score);
}

void CanvasController::btnRePlayClick() {
    ButtonEvent("btnReplay");
    ReplayButton();
}

void CanvasController::btnHomeClick() {
    ButtonEvent("back scenes home");
    engine::SceneManager::LoadScene("ListSong");
}

void CanvasController::btnShareClick() {
    ButtonEvent("button share");
    engine::LogInfo("btnShareClick");
}

void CanvasController::ReplayButton() { engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name); }

}  // namespace starhop
