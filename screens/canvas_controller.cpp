/*
 * Moves a level's screens from the start panel through the continue offer to the result, and
 * handles the song suggestions drawn for it. Start wires the buttons and draws the suggestions;
 * after that, button handlers, timed routines and video answers do the work. One request path
 * serves both uses of a rewarded video, so viewVideoContineu and viewVideoUnlockSong, raised
 * before a request, tell the answer what it was for. resultRequested and continueDeclined close
 * the continue offer, so a video that completes late cannot revive a run whose result stands.
 */
#include "screens/canvas_controller.h"

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "level/game_manager.h"
#include "level/player_controller.h"
#include "level/sound_manager.h"
#include "screens/pause_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/run_figures.h"
#include "screens/scene_flow.h"
#include "screens/song_slots.h"
#include "services/send_event_firebase.h"

namespace starhop {

namespace {
void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}
void ButtonEvent(std::string_view value) {
    SendEventFirebase::sendEvent1Param("button_click", value, std::string("success"));
}

}  // namespace

void CanvasController::Start() {
    if (engine::Text* label = scoreText.Get()) {
        scoreTextRect = engine::Handle<engine::RectTransform>(label->GetComponent<engine::RectTransform>());
    }
    const engine::Camera* camera = engine::Camera::main();
    const engine::GameObject* progress = progressObject ? &progressObject.Get()->gameObject() : nullptr;
    const auto* progressRect = progress != nullptr ? progress->GetComponent<engine::RectTransform>() : nullptr;
    if (camera != nullptr && progressRect != nullptr) {
        const engine::Vector2 at = progressRect->anchoredPosition();
        posProgress = camera->ScreenToWorldPoint({at.x, at.y, 0});
    }
    if (engine::Button* b = replayButton.Get()) b->onClick.AddListener([this] { btnRePlayClick(); });
    if (engine::Button* b = homeButton.Get()) b->onClick.AddListener([this] { btnHomeClick(); });
    // This handle holds the object and not the button, because the continue offer shows and hides
    // it; the button is fetched from it here.
    if (engine::GameObject* o = btnNothank.Get()) {
        if (auto* b = o->GetComponent<engine::Button>()) b->onClick.AddListener([this] { btnNothankClick(); });
    }
    if (engine::Button* b = continuesButton.Get()) b->onClick.AddListener([this] { btnContinueClick(); });
    if (engine::Button* b = levelErrorHomeButton.Get()) b->onClick.AddListener([this] { btnHomeClick(); });
    if (engine::Button* b = startHomeButton.Get()) b->onClick.AddListener([this] { btnHomeClick(); });
    // The suggestions are drawn now so that the slots are already filled when a result panel
    // opens, even one reached without No thanks.
    loadSongReward();
    if (engine::Text* t = txtNameSong.Get()) t->text = SelectedSongName();
    if (engine::Text* t = txtSongFacts.Get()) {
        // The facts name the chart the level is built on, the player's choice of difficulty.
        const Song song =
            SongAtDifficulty(GameManager::Instance().SongForAnalytics(),
                             PlayerProgressController::getDifficultyMusic(PlayerProgressController::MusicPlay()));
        const std::string facts = SongFactsText(song);
        t->text = facts.empty() ? song.s_Name : song.s_Name + " \u00b7 " + facts;
    }
}

void CanvasController::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // While paused the back key is the pause panel's.
    if (const auto* pause = GetComponent<PauseController>(); pause != nullptr && pause->IsPaused()) return;
    // A panel counts as shown only if its parents are active too; an unset handle counts as
    // hidden.
    const auto shown = [](const engine::Handle<engine::GameObject>& panel) {
        const engine::GameObject* o = panel.Get();
        return o != nullptr && o->activeInHierarchy();
    };
    // The result panel is asked first and the start panel last, so one press acts on one panel.
    // While the offer is up but No thanks is still hidden, the key does nothing, which keeps the
    // player from skipping the offer early. The start panel answers only while no run is going;
    // GameContinue lowers isStartGame, so Home works again after a revive.
    if (shown(endgamePanel)) {
        btnHomeClick();
    } else if (shown(panelContinue)) {
        if (shown(btnNothank)) btnNothankClick();
    } else if (shown(startPanel) && !GameManager::Instance().isStartGame) {
        btnHomeClick();
    }
}

std::string CanvasController::SelectedSongName() const { return GameManager::Instance().SongForAnalytics().s_Name; }

void CanvasController::HideStartPanel() { SetActive(startPanel, false); }
void CanvasController::ShowStartPanel() { SetActive(startPanel, true); }

void CanvasController::SetScoreText(int score) {
    if (engine::Animator* progress = progressObject.Get()) progress->Play("ScaleProgress");
    engine::Text* label = scoreText.Get();
    if (label == nullptr) return;
    // The text is set before preferredWidth is read below, so the icon is placed for the new
    // number and not the old one.
    label->text = std::to_string(score);
    engine::Image* icon = scoreIcon.Get();
    const engine::RectTransform* textRect = scoreTextRect.Get();
    auto* iconRect = icon != nullptr ? icon->GetComponent<engine::RectTransform>() : nullptr;
    if (textRect != nullptr && iconRect != nullptr) {
        const engine::Vector2 at = textRect->anchoredPosition();
        // The icon moves left as the number widens: with the label at x 0 and a text 100 wide it
        // goes to 0 - 50 - 60 = -110, and at 140 wide to -130.
        iconRect->SetAnchoredPosition({at.x - 0.5F * label->preferredWidth() - 60, at.y});
    }
}

// The routine's handle is kept so that btnContinueClick can stop the countdown; hasCountdown tells
// it that there is one to stop.
void CanvasController::ShowReviveGamePanel() {
    countdownRoutine = StartRoutine(CountdownRevive());
    hasCountdown = true;
}

// Counted from the call, the offer appears after 2 seconds, No thanks after 5, and the run ends
// after 8 if the player has not asked for a video. The first wait leaves the play panel on screen
// for a moment after the death.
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
    // Once a result is on its way or the offer was turned down, a press is still reported but asks
    // for no video.
    if (resultRequested || continueDeclined) return;
    if (rewardedVideoAvailable && !rewardedVideoAvailable()) {
        // Waiting for a video that cannot come would leave the player nowhere; the countdown
        // keeps running and No thanks is there at once.
        engine::LogInfo("no rewarded video can be shown");
        ShowNoVideo();
        return;
    }
    // Set before the request: a failure may be answered while the request call still runs.
    viewVideoContineu = true;
    // The countdown must not run out behind the video. From here only the video's answer or No
    // thanks moves the offer on.
    if (hasCountdown) StopRoutine(countdownRoutine);
    RequestVideo();
}

// Runs after every failed video, a suggestion's included, so it first checks that the continue
// offer is on screen. No thanks is shown along with the note, without waiting for the countdown to
// reveal it.
void CanvasController::ShowNoVideo() {
    if (engine::GameObject* panel = panelContinue.Get(); panel == nullptr || !panel->activeInHierarchy()) return;
    SetActive(noVideoNote, true);
    SetActive(btnNothank, true);
}

void CanvasController::ShowNoVideoForSuggestion() {
    if (TimedNote* note = noVideoResultNote.Get()) note->Show();
}

// Both the continue and the unlock come through here. The caller must have raised its own flag
// first, as the answers carry no word of what was asked for.
void CanvasController::RequestVideo() {
    if (requestRewardedVideoForContinue) {
        const engine::Handle<CanvasController> self(this);
        requestRewardedVideoForContinue(
            [self] {
                if (CanvasController* canvas = self.Get()) canvas->OnCompleteVideoAds();
            },
            [self] {
                if (CanvasController* canvas = self.Get()) canvas->onCompleteFailed();
            });
        return;
    }
    // Without an ad network the answer comes a frame later, as a closed video's would.
    StartRoutine([](CanvasController* self) -> engine::Routine {
        // The controller is passed as a parameter, which the coroutine frame copies. A capture
        // would live in the temporary lambda, which is gone once this statement ends and before
        // the routine resumes.
        co_await engine::NextFrame{};
        if (self->grantContinueWithoutVideo) {
            self->OnCompleteVideoAds();
        } else {
            self->onCompleteFailed();
        }
    }(this));
}

// The raised flag decides what the video pays for, and the unlock is looked at first. Each flag is
// lowered before its work is done, so a repeated answer finds nothing pending and changes nothing.
void CanvasController::OnCompleteVideoAds() {
    if (viewVideoUnlockSong) {
        viewVideoUnlockSong = false;
        PlayerProgressController::setTypeMusic(idSongNew, TypeSong::Default);
        // The slot the video was asked for now shows the song unlocked, and previews it.
        for (const auto& handle : itemNewSong) {
            ItemSong* slot = handle.Get();
            // If the slots were drawn again while the video played, none may hold this song any
            // more; it is then unlocked without a preview.
            if (slot == nullptr || slot->idsong != idSongNew) continue;
            LoadSong(*slot);
            itemSong = engine::Handle<ItemSong>(slot);
            // The second argument is the other slot of the pair: index 0 passes slot 1, index 1
            // passes slot 0.
            PreviewSlot(*slot, itemNewSong[slot->index == 0 ? 1 : 0].Get());
        }
        return;
    }
    if (viewVideoContineu) {
        viewVideoContineu = false;
        // Declined or ended meanwhile: the result stands.
        if (resultRequested || continueDeclined) return;
        GameContinue();
    }
}

void CanvasController::onCompleteFailed() {
    engine::LogInfo("onCompleteFailed");
    // This has to read the flag before it is lowered below, since only a failed unlock puts the
    // note on the result panel.
    if (viewVideoUnlockSong) ShowNoVideoForSuggestion();
    viewVideoUnlockSong = false;
    viewVideoContineu = false;
    // The countdown was stopped by Continue; without the No-thanks button the offer would be a
    // dead end, so the player gets it now.
    ShowNoVideo();
}

// Undoes what the offer changed on screen and puts the start panel back with isStartGame lowered,
// so the game is in its waiting state again before the player is revived.
void CanvasController::GameContinue() {
    // An earlier try that found no video may have left the note on.
    SetActive(noVideoNote, false);
    SetActive(panelContinue, false);
    SetActive(gamePlayPanel, true);
    SetActive(startPanel, true);
    GameManager::Instance().isStartGame = false;
    SoundManager::PlayEffect(SoundEffect::Continue);
    if (PlayerController* runner = player.Get()) runner->SettingRevive();
}

void CanvasController::btnNothankClick() {
    ButtonEvent("btnNothanks");
    // The refusal is set before the cancel call, so a completed video reported from inside that
    // call already finds the offer closed.
    continueDeclined = true;
    // Also after the request failed: its video may still be on its way.
    if (cancelRewardedVideoForContinue) cancelRewardedVideoForContinue();
    viewVideoContineu = false;
    // Draws a fresh pair for the result panel, in place of the one drawn in Start.
    loadSongReward();
    GameOver();
}

// Ends the run after a death, either from the countdown or from No thanks. The result panel opens
// at once here, while ShowEndgamePanel waits first.
void CanvasController::GameOver() {
    engine::LogInfo("GameOver");
    SetActive(panelContinue, false);
    SetActive(endgamePanel, true);
    if (engine::Text* t = txtNameSong.Get()) t->text = SelectedSongName();
    if (engine::Text* t = txtScore.Get()) t->text = std::to_string(GameManager::Instance().score);
    resultRequested = true;
    // The result is recorded before the figures are shown, because ShowRunFigures reads the
    // summary of the recorded run.
    GameManager::Instance().RecordResult("dead");
    ShowRunFigures();
}

void CanvasController::ShowRunFigures() {
    engine::GameObject* panel = endgamePanel.Get();
    if (panel == nullptr) return;
    if (auto* figures = panel->GetComponent<RunFigures>()) figures->Show(GameManager::Instance().summary);
}

void CanvasController::ShowEndgamePanel() {
    // Set now and not after the wait, so that a Continue press or a finished video in those two
    // seconds cannot revive the run.
    resultRequested = true;
    StartRoutine(ShowEndgameLater());
}

// The score and the summary are read when the wait ends, not when the panel was asked for. Unlike
// GameOver, this path records no result itself.
engine::Routine CanvasController::ShowEndgameLater() {
    co_await engine::WaitForSeconds{2};
    SetActive(endgamePanel, true);
    if (engine::Text* t = txtScore.Get()) t->text = std::to_string(GameManager::Instance().score);
    ShowRunFigures();
}

void CanvasController::btnRePlayClick() {
    ButtonEvent("btnReplay");
    ReplayButton();
}

void CanvasController::btnHomeClick() {
    ButtonEvent("back scenes home");
    engine::SceneManager::LoadScene(kListSongScene);
}

void CanvasController::ShowLevelError(const std::string& message) {
    engine::LogError("level: " + message);
    constexpr std::size_t kLineChars = 34;
    const std::vector<std::string> lines = WrapWords(message, kLineChars, txtLevelError.size());
    // Every label is written, so a reason that needs fewer lines clears the text left in the
    // others.
    for (std::size_t k = 0; k < txtLevelError.size(); ++k) {
        if (engine::Text* t = txtLevelError[k].Get()) t->text = k < lines.size() ? lines[k] : std::string();
    }
    SetActive(startPanel, true);
    // The panel offers Home in place of the tap, so what invites a tap goes.
    if (engine::GameObject* panel = startPanel.Get()) {
        // Only direct children are switched, and the error panel is told apart by its address.
        // ShowStartPanel turns on just the parent, so it does not bring back what is hidden here.
        for (int k = 0; k < panel->transform().childCount(); ++k) {
            engine::GameObject& child = panel->transform().GetChild(k)->gameObject();
            child.SetActive(&child == levelErrorPanel.Get());
        }
    }
    SetActive(levelErrorPanel, true);
}

std::string CanvasController::LevelErrorShown() const {
    std::string shown;
    for (const auto& line : txtLevelError) {
        const engine::Text* t = line.Get();
        // Lines that are blank or not visible are left out, so the result is empty while the error
        // panel is hidden.
        if (t == nullptr || t->text.empty() || !t->gameObject().activeInHierarchy()) continue;
        shown += (shown.empty() ? "" : " ") + t->text;
    }
    return shown;
}

// Fills each line greedily and breaks before the word that would pass the width. With width 9 and
// 2 lines, "chart has no notes at all" gives "chart has", exactly 9 characters, and then "no notes
// at all", which runs over because it is the last line. A single word longer than the width is not
// cut, and zero lines give an empty list.
std::vector<std::string> CanvasController::WrapWords(const std::string& text, std::size_t width, std::size_t lines) {
    std::vector<std::string> wrapped;
    if (lines == 0) return wrapped;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        if (wrapped.size() + 1 == lines) {
            // The last line takes the rest rather than dropping words.
            line += (line.empty() ? "" : " ") + text.substr(at);
            break;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        // Steps over the space. After the last word this lies past the end of the text, which ends
        // the loop.
        at = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            wrapped.push_back(line);
            line = word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
    }
    if (!line.empty()) wrapped.push_back(line);
    return wrapped;
}

void CanvasController::btnShareClick() {
    ButtonEvent("button share");
    engine::LogInfo("btnShareClick");
}

void CanvasController::PreGameOver() {
    StopMenuMusic();
    ShowReviveGamePanel();
}

void CanvasController::GameStar() { PlaySong(PlayerProgressController::MusicPlay(), false); }

// Works on idSongNew, which btnPlayClick sets to the locked song it was pressed on, and not on a
// slot. Once the unlock has made that song Default, a press here plays it.
void CanvasController::btnPlayNewSongClick() {
    const TypeSong kind = PlayerProgressController::getTypeMusic(idSongNew);
    engine::LogInfo("btnPlayNewSongClick =>" + std::string(TypeSongName(kind)));
    ButtonEvent("btnPlayMusicClick_idsong_" + std::to_string(idSongNew));
    if (kind != TypeSong::Default) {
        // Unlocked once the video is watched, not before (see OnCompleteVideoAds).
        RequestUnlock();
        return;
    }
    // The choice is stored before the scene loads, because Start reads the song to play from
    // there.
    PlayerProgressController::SetMusicPlay(idSongNew);
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
}

// idSongNew must already name the song. The flag is raised only when a request really follows;
// otherwise a later answer for the continue would be taken for an unlock.
void CanvasController::RequestUnlock() {
    if (rewardedVideoAvailable && !rewardedVideoAvailable()) {
        engine::LogInfo("no rewarded video can be shown");
        ShowNoVideoForSuggestion();
        return;
    }
    viewVideoUnlockSong = true;
    RequestVideo();
}

void CanvasController::btnViewNewSongClick() {
    engine::LogInfo("btnViewNewSongClick");
    PlaySong(idSongNew, true);
}

// A draw can yield fewer than two songs; a slot without a new song keeps what it showed.
void CanvasController::loadSongReward() {
    const SuggestionDraw draw = DrawForSlots(obItemNewSong);
    count = 0;
    if (draw.count > 0) LoadItemNewSong(0, draw.first);
    if (draw.count > 1) LoadItemNewSong(1, draw.second);
}

// The slot must be 0 or 1, as it indexes the array unchecked. Index and song id are stored before
// LoadSong, which picks the slot's object by that index.
void CanvasController::LoadItemNewSong(int slot, int idsong) {
    ItemSong* item = itemNewSong[static_cast<std::size_t>(slot)].Get();
    if (item == nullptr) return;
    itemSong = engine::Handle<ItemSong>(item);
    item->index = slot;
    item->idsong = idsong;
    count = 1;  // past the first fill of this draw
    LoadSong(*item);
}

void CanvasController::LoadSong(ItemSong& slot) {
    RenderSlotLook(slot, {spBtnPlay, spBtnRewars, spCDOpen, spCDLock}, true);
    const engine::Handle<engine::GameObject> object = obItemNewSong[slot.index == 0 ? 0 : 1];
    // Builds the listener for one handler. It carries the slot's object and no song id, so the
    // handlers read idsong at the press and follow the slot to whatever song it holds then. The
    // object is held by handle, so a press does nothing once it is gone.
    auto onSlot = [this, object](void (CanvasController::*handler)(engine::GameObject&)) {
        return [this, object, handler] {
            if (engine::GameObject* o = object.Get()) (this->*handler)(*o);
        };
    };
    BindSlotButton(slot.btnPlayMusic, onSlot(&CanvasController::btnPlayMusicClick));
    BindSlotButton(slot.btnBgSong, onSlot(&CanvasController::btnPlayClick));
    BindSlotButton(slot.btnPlayGame, onSlot(&CanvasController::btnPlayClick));
    // The heart likes the song: it is a button of its own, so a press on it launches nothing.
    BindSlotButton(slot.btnLike, onSlot(&CanvasController::btnLikeClick));
    ShowLike(slot, {spHeartLike, spHeartNolike});
}

// Starts an unlocked song at once and asks for a video for a locked one. The slot's background and
// its play button both lead here.
void CanvasController::btnPlayClick(engine::GameObject& slotObject) {
    ItemSong* slot = slotObject.GetComponent<ItemSong>();
    if (slot == nullptr) return;
    itemSong = engine::Handle<ItemSong>(slot);
    if (PlayerProgressController::getTypeMusic(slot->idsong) == TypeSong::Default) {
        PlayerProgressController::SetMusicPlay(slot->idsong);
        engine::SceneManager::LoadScene(kLevelScene);
        StopMenuMusic();
    } else {
        // Set before the request, because the answer unlocks whichever song idSongNew names and
        // may come while the request call still runs.
        idSongNew = slot->idsong;
        // Unlocked, shown and previewed once the video is watched (OnCompleteVideoAds).
        RequestUnlock();
    }
    ButtonEvent("btnPlayClick");
}

void CanvasController::btnLikeClick(engine::GameObject& slotObject) {
    if (ItemSong* slot = slotObject.GetComponent<ItemSong>()) ToggleLike(*slot, {spHeartLike, spHeartNolike});
}

void CanvasController::btnPlayMusicClick(engine::GameObject& slotObject) {
    ItemSong* slot = slotObject.GetComponent<ItemSong>();
    if (slot == nullptr) return;
    itemSong = engine::Handle<ItemSong>(slot);
    ButtonEvent("btnPlayMusicClick_idsong_" + std::to_string(slot->idsong));
    // A press on a locked song is reported but previews nothing; its preview comes from
    // OnCompleteVideoAds after the unlock.
    if (PlayerProgressController::getTypeMusic(slot->idsong) != TypeSong::Default) return;
    const std::size_t other = slot->index == 0 ? 1 : 0;
    PreviewSlot(*slot, itemNewSong[other].Get());
}

void CanvasController::ReplayButton() { engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name); }

}  // namespace starhop
