/*
 * Wires a level and sees its run through to the stored result. Start looks up the selected song
 * and hands its music and beat data to MusicManager and MapController; a failure leaves its reason
 * in `levelError`, which keeps Update from starting the run. After a start, play reports back
 * through PlusScore, ShowReviveGame, EndGame and CompleteGame. The last two end in RecordResult,
 * which uses `outcome` to let one result through per run.
 */
#include "level/game_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_event_system.h"
#include "level/map_controller.h"
#include "level/music_manager.h"
#include "level/player_controller.h"
#include "level/sound_manager.h"
#include "progress/daily_challenge.h"
#include "progress/wallet.h"
#include "screens/player_progress_controller.h"
#include "services/send_event_firebase.h"

namespace starhop {

namespace {
// Static, so that SongForAnalytics can return a reference to it.
const Song& NoSong() {
    static const Song none;
    return none;
}

// The daily challenge picks among the songs every player has, not the ones they imported.
int BuiltInSongCount(const DataSong& songs) {
    return static_cast<int>(
        std::count_if(songs.songs.begin(), songs.songs.end(), [](const Song& song) { return song.importId.empty(); }));
}

// The pointer reaches into the catalogue, so it holds only while that catalogue lives and its list
// is unchanged; nullptr stands for no catalogue or an index outside it.
const Song* SongAt(const std::shared_ptr<const DataSong>& catalogue, int index) {
    if (!catalogue || index < 0 || static_cast<std::size_t>(index) >= catalogue->songs.size()) return nullptr;
    return &catalogue->songs[static_cast<std::size_t>(index)];
}
}  // namespace

void GameManager::Awake() {
    engine::Time::SetTargetFrameRate(60);
    engine::Input::SetMultiTouchEnabled(false);
}

void GameManager::Start() {
    playerControl = engine::Handle<PlayerController>(engine::FindFirstObjectByType<PlayerController>());
    if (PlayerController* player = playerControl.Get()) player->SetingStartValue(gameSpeed);
    const int selected = PlayerProgressController::MusicPlay();
    const Song* song = SongAt(allSong, selected);
    if (song == nullptr) {
        const std::size_t songs = allSong ? allSong->songs.size() : 0;
        levelError =
            "song " + std::to_string(selected) + " is not in the catalogue (" + std::to_string(songs) + " songs)";
        ShowLevelError();
        return;
    }
    // Without its music a run would go on in silence: the level says why and waits.
    if (!song->audioClip) {
        levelError = !song->audioError.empty() ? song->audioError : "song \"" + song->s_Name + "\" has no music";
        ShowLevelError();
        return;
    }
    const std::string chosen = PlayerProgressController::getDifficultyMusic(selected);
    const Song played = SongAtDifficulty(*song, chosen);
    // GeneratorMap reads this member to pick the beat spacing, so it must be set before the map is
    // built.
    difficulty = played.difficulty;
    MusicManager::Instance().SetSongClip(song->audioClip);
    MusicManager::Instance().SetSongGainDb(song->gainDb);
    MapController& map = MapController::Instance();
    // GeneratorMap works from these four fields and already spawns the first beats, so they have
    // to be in place before the call.
    map.gameSpeed = gameSpeed;
    map.dataTime = played.s_TimeBeat;
    map.audioLength = song->audioClip->length();
    map.safeOpeningStars = song->safeOpeningStars;
    map.GeneratorMap();
    if (!map.buildError.empty()) {
        levelError = map.buildError;
        ShowLevelError();
    }
}

// In a frame with a tap the keys are not looked at: the tap alone decides. A key counts only when
// the UI has not used it.
bool GameManager::StartPressed() {
    // A press on one of the start panel's buttons (its Home) is that button's, not a start.
    if (engine::Input::GetMouseButtonDown(0)) {
        const engine::GameObject* pressed = engine::EventSystem::pressedThisFrame();
        return pressed == nullptr || pressed->GetComponent<engine::Button>() == nullptr;
    }
    const bool key =
        engine::Input::GetKeyDown(engine::KeyCode::Return) || engine::Input::GetKeyDown(engine::KeyCode::Space);
    return key && !engine::EventSystem::keyPressUsed();
}

void GameManager::Update() {
    if (isStartGame || !StartPressed()) return;
    if (!hud.startPanelShown || !hud.startPanelShown()) return;
    // A level that could not be built has nothing to run on.
    if (!levelError.empty()) return;
    const Song& song = SongForAnalytics();
    SendEventFirebase::song_start(song.s_Name, PlayerProgressController::MusicPlay(), song.typeSong);
    SendEventFirebase::sendEvent1Param("tutorial_finish", "start music", std::string("success"));
    isStartGame = true;
    if (hud.hideStartPanel) hud.hideStartPanel();
    if (PlayerController* player = playerControl.Get()) player->SettingForStartGame();
    MusicManager::Instance().Play();
    if (engine::GameObject* effect = MapController::Instance().starFallEffect.Get()) effect->SetActive(true);
}

void GameManager::ShowLevelError() const {
    if (hud.showLevelError) hud.showLevelError(levelError);
}

void GameManager::PlusScore(int i) {
    score += i;
    if (hud.showScore) hud.showScore(score);
}

// Whole percents as a fraction: a percentGame of 57.8 gives 0.57.
float GameManager::PercentComplete() const { return std::floor(MapController::Instance().percentGame) / 100.0F; }

void GameManager::NoteDeath() const {
    const PlayerController* runner = playerControl.Get();
    if (hud.noteDeath) {
        hud.noteDeath(PlayerProgressController::MusicPlay(),
                      runner != nullptr ? runner->countPerfect + runner->countGood : 0);
    }
}

// On a run's first ending `summary` is still unfilled when showResult is called; RecordResult
// fills it afterwards and then calls onRunEnded.
void GameManager::EndGame() {
    NoteDeath();
    if (engine::GameObject* effect = MapController::Instance().starFallEffect.Get()) effect->SetActive(false);
    MusicManager::Instance().Pause();
    if (hud.showResult) hud.showResult();
    RecordResult("dead");
}

// Leaves `outcome` empty and records nothing, so the run can still go on or end later.
void GameManager::ShowReviveGame() {
    NoteDeath();
    if (engine::GameObject* effect = MapController::Instance().starFallEffect.Get()) effect->SetActive(false);
    MusicManager::Instance().Pause();
    if (hud.showContinueOffer) hud.showContinueOffer();
}

void GameManager::CompleteGame() {
    if (hud.showResult) hud.showResult();
    RecordResult("complete");
}

// The bounds belong to the higher rank: 90 percent is 90/100, the same float as 0.9F, and earns 3,
// while 0.89 earns 2.
int GameManager::RankForFill(float fill) {
    if (fill >= 0.9F) return 3;
    if (fill >= 0.5F) return 2;
    if (fill >= 0.3F) return 1;
    return 0;
}

void GameManager::RecordResult(const std::string& how) {
    if (!outcome.empty()) return;
    // Set before any other work, so a second call, even one from inside onRunEnded, returns at
    // once.
    outcome = how;
    const int selected = PlayerProgressController::MusicPlay();
    summary.score = score;
    summary.difficulty = difficulty;
    // 0.5 is added because the cast cuts off: a fraction times 100 can land just under its whole
    // number, and 57 would become 56.
    summary.percent = static_cast<int>(PercentComplete() * 100.0F + 0.5F);
    summary.stars = RankForFill(PercentComplete());
    if (const PlayerController* runner = playerControl.Get()) {
        summary.perfect = runner->countPerfect;
        summary.good = runner->countGood;
        summary.diamonds = runner->countDiamond;
        summary.combo = runner->longestCombo;
    }
    PlayerProgressController::RunRecord record =
        PlayerProgressController::RecordRun(selected, difficulty, score, summary.stars);
    summary.best = record.best;
    summary.newBest = record.newBest;
    // A failed store is only logged; the summary keeps its figures, and the challenge and
    // onRunEnded still follow.
    if (!Wallet::Earn(summary.diamonds, std::move(record.changes)))
        engine::LogError("GameManager: the run's best and diamonds could not be stored");
    if (economy && allSong) {
        summary.challengeDiamonds =
            DailyChallenge::OfferRun(*economy, WallClockNow(), BuiltInSongCount(*allSong), selected, summary.stars);
    }
    if (onRunEnded) onRunEnded(outcome);
}

// Tries the SoundManager's catalogue, then the level's own, then an empty song, so callers get a
// reference in every case.
const Song& GameManager::SongForAnalytics() const {
    const int selected = PlayerProgressController::MusicPlay();
    if (SoundManager* holder = SoundManager::Instance()) {
        if (const Song* song = SongAt(holder->dataSong, selected)) return *song;
    }
    if (const Song* song = SongAt(allSong, selected)) return *song;
    return NoSong();
}

}  // namespace starhop
