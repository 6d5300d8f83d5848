#pragma once
// The level's screen layer: the tap-to-start panel, the score, the continue offer after the
// first death with its countdown, and the result panel with two suggested songs (preview, play,
// like, or unlock through a rewarded video) and its Home and Replay buttons. Every press is
// reported as a "button_click" event. The back key goes back from each panel: from the start
// panel and the result panel Home, from the continue offer No thanks once it shows.
//
// A locked suggestion unlocks only when its video has been watched; with no video to show, or a
// video that fails, it stays locked and `noVideoResultNote` tells the player.
//
// Rewarded videos (the continue and a suggestion's unlock) come through
// `requestRewardedVideoForContinue`, which whoever can show one fills; without it the video
// "fails" a frame later, unless `grantContinueWithoutVideo` is set (headless runs that exercise
// the continue). The answers reach the controller through a handle: the ad objects outlive the
// level, so a video can close after the controller is gone.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "screens/item_song.h"
#include "screens/timed_note.h"
#include "services/rewarded_video_request.h"
#include "services/singletons.h"

namespace starhop {

class PlayerController;

class CanvasController : public SceneSingleton<CanvasController> {
public:
    using VideoRequest = RewardedVideoRequest;

    engine::Handle<PlayerController> player;
    engine::Handle<engine::GameObject> startPanel;
    engine::Handle<engine::GameObject> gamePlayPanel;
    engine::Handle<engine::Image> scoreIcon;
    engine::Handle<engine::Text> scoreText;
    engine::Handle<engine::RectTransform> scoreTextRect;
    engine::Handle<engine::Animator> progressObject;
    engine::Vector3 posProgress;
    engine::Handle<engine::GameObject> endgamePanel;
    engine::Handle<engine::Button> replayButton;
    engine::Handle<engine::Button> homeButton;
    engine::Handle<engine::Text> txtNameSong;
    // On the start panel: the song's name with its length, tempo and difficulty.
    engine::Handle<engine::Text> txtSongFacts;
    engine::Handle<engine::Text> txtScore;
    engine::Handle<engine::GameObject> panelContinue;
    engine::Handle<engine::GameObject> btnNothank;
    engine::Handle<engine::Button> continuesButton;
    std::array<engine::Handle<ItemSong>, 2> itemNewSong;
    std::array<engine::Handle<engine::GameObject>, 2> obItemNewSong;
    std::string spBtnPlay;
    std::string spBtnRewars;
    std::string spCDOpen;
    std::string spCDLock;
    std::string spHeartLike;    // a suggestion's heart while its song is not liked
    std::string spHeartNolike;  // and while it is
    bool viewVideoUnlockSong = false;
    bool viewVideoContineu = false;
    engine::RoutineHandle countdownRoutine;
    bool hasCountdown = false;
    int idSongNew = 0;
    engine::Handle<ItemSong> itemSong;
    int count = 0;

    VideoRequest requestRewardedVideoForContinue;
    // Withdraws the continue's video request when the player declines, so a late video does not
    // play over the result panel.
    std::function<void()> cancelRewardedVideoForContinue;
    // Whether a rewarded video can be shown now; unset means the request itself answers.
    std::function<bool()> rewardedVideoAvailable;
    bool grantContinueWithoutVideo = false;
    // Set once a result panel has been asked for (the run is over).
    bool resultRequested = false;
    // Set once the player turned the continue down; a video that closes later changes nothing.
    bool continueDeclined = false;

    // The note on the continue offer that no video can be shown.
    engine::Handle<engine::GameObject> noVideoNote;
    // The same on the result panel, for a suggestion's unlock.
    engine::Handle<TimedNote> noVideoResultNote;
    // The start panel's way back to the song list.
    engine::Handle<engine::Button> startHomeButton;
    // Shown on the start panel when the level cannot be played, with the way home.
    engine::Handle<engine::GameObject> levelErrorPanel;
    // The reason, word-wrapped over these lines (a label draws one line).
    std::array<engine::Handle<engine::Text>, 3> txtLevelError;
    engine::Handle<engine::Button> levelErrorHomeButton;

    void Start() override;
    void Update() override;

    void HideStartPanel();
    void ShowStartPanel();
    void SetScoreText(int score);
    void ShowReviveGamePanel();
    void ShowEndgamePanel();

    void btnContinueClick();
    void btnNothankClick();
    void btnRePlayClick();
    void btnHomeClick();
    void btnShareClick();
    void ReplayButton();
    void OnCompleteVideoAds();
    void onCompleteFailed();
    void GameContinue();
    void GameOver();
    // The run's figures on the result panel, once the run's result is recorded.
    void ShowRunFigures();
    void PreGameOver();
    void GameStar();
    void btnPlayNewSongClick();
    void btnViewNewSongClick();
    void btnPlayClick(engine::GameObject& slotObject);
    void btnPlayMusicClick(engine::GameObject& slotObject);
    void btnLikeClick(engine::GameObject& slotObject);

    // The level cannot be played: the start panel says why and offers Home instead of a tap.
    void ShowLevelError(const std::string& message);
    // The reason as the panel's lines show it, joined again.
    [[nodiscard]] std::string LevelErrorShown() const;
    // `text` split at spaces into at most `lines` lines of about `width` characters; the last
    // line takes what is left.
    [[nodiscard]] static std::vector<std::string> WrapWords(const std::string& text, std::size_t width,
                                                            std::size_t lines);

    // The suggestion draw: two different songs, neither the one being played, into the slots.
    void loadSongReward();
    void LoadItemNewSong(int slot, int idsong);
    void LoadSong(ItemSong& slot);

private:
    engine::Routine CountdownRevive();
    engine::Routine ShowEndgameLater();
    void RequestVideo();
    // Asks for the video that unlocks `idSongNew`, or tells the player none can be shown.
    void RequestUnlock();
    void ShowNoVideo();
    void ShowNoVideoForSuggestion();
    [[nodiscard]] std::string SelectedSongName() const;
};

}  // namespace starhop
