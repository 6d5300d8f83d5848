#pragma once
// The level controller: wires the level when its scene starts, starts the run on the first tap
// while the start panel shows, keeps the score and forwards deaths and completion to the HUD.
// When a run ends for good it records the song's best score and rank.
#include <functional>
#include <memory>
#include <string>

#include "engine/handle.h"
#include "level/level_hud_port.h"
#include "level/run_summary.h"
#include "level/song.h"
#include "level/theme.h"
#include "progress/economy.h"
#include "services/singletons.h"

namespace starhop {

class PlayerController;

class GameManager : public SceneSingleton<GameManager> {
public:
    engine::Handle<PlayerController> playerControl;
    Theme theme = Theme::Theme1;
    std::shared_ptr<const DataSong> allSong;
    int score = 0;
    float gameSpeed = 0;
    bool isStartGame = false;

    // What diamonds buy and what the days give; without it no daily challenge is offered.
    std::shared_ptr<const Economy> economy;
    // The difficulty this level plays, chosen on the song list or the start panel.
    std::string difficulty;
    // Filled when the run has ended for good.
    RunSummary summary;

    // Why the level cannot be played (no such song, bad beat data); empty when it can.
    std::string levelError;
    // Outcome of the run once it has ended: "complete" or "dead"; empty while it goes on.
    std::string outcome;
    // The screen over the level, connected by the scene assembly.
    LevelHudPort hud;
    // Called once when the run has ended for good and its result is recorded.
    std::function<void(const std::string& outcome)> onRunEnded;

    void Awake() override;
    void Start() override;
    void Update() override;

    void PlusScore(int i);
    [[nodiscard]] float PercentComplete() const;
    void EndGame();
    void ShowReviveGame();
    void CompleteGame();

    // The run is over for good (second death, declined continue, completion): store the best
    // score and rank at its difficulty and the diamonds collected, in one commit, and offer the
    // run to the daily challenge. Only the first call of a run counts.
    void RecordResult(const std::string& how);
    // Stars the result panel reveals for a completion fraction.
    [[nodiscard]] static int RankForFill(float fill);

    // Tells the steering hint of a death (an early one on the first songs brings it back).
    void NoteDeath() const;
    // The start panel says why the level cannot be played (`levelError`).
    void ShowLevelError() const;
    // The selected song as the analytics see it (from the persistent catalogue when present).
    [[nodiscard]] const Song& SongForAnalytics() const;

private:
    // This frame's start of the run: a tap (not on a button), Enter or Space.
    [[nodiscard]] static bool StartPressed();
};

}  // namespace starhop
