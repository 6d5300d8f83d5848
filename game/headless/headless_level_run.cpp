#include "game/headless/headless_level_run.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "game/headless/autoplay_bot.h"
#include "game/scene_registration.h"
#include "game/startup_objects.h"
#include "level/beat_map.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "level/player_controller.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"

namespace starhop {

namespace {
constexpr std::int64_t kFramesPerSecond = 60;

HeadlessRunResult Failed(std::string song, std::string error) {
    HeadlessRunResult result;
    result.song = std::move(song);
    result.outcome = "error";
    result.error = std::move(error);
    return result;
}

}  // namespace

HeadlessRunResult RunHeadlessLevel(const std::shared_ptr<const GameContent>& content, const HeadlessRunOptions& options,
                                   engine::InputSource* input) {
    const HeadlessRunOptions& run = options;
    const auto& songs = content->catalogue->songs;
    if (run.song < 0 || static_cast<std::size_t>(run.song) >= songs.size()) {
        return Failed("", "song " + std::to_string(run.song) + " is not in the catalogue (" +
                              std::to_string(songs.size()) + " songs)");
    }
    const Song& listed = songs[static_cast<std::size_t>(run.song)];
    if (!run.difficulty.empty()) {
        const std::vector<std::string> offered = SongDifficulties(listed);
        if (std::find(offered.begin(), offered.end(), run.difficulty) == offered.end()) {
            std::string names;
            for (const std::string& name : offered) names += (names.empty() ? "" : ", ") + name;
            return Failed(listed.s_Name, "song " + std::to_string(run.song) + " \"" + listed.s_Name +
                                             "\" has no chart at difficulty " + run.difficulty + " (it has " + names +
                                             ")");
        }
    }
    PlayerProgressController::SetMusicPlay(run.song);
    if (!run.difficulty.empty()) PlayerProgressController::setDifficultyMusic(run.song, run.difficulty);
    const Song song = SongAtDifficulty(listed, PlayerProgressController::getDifficultyMusic(run.song));
    const BeatMapResult beats = ParseBeatMap(song.s_TimeBeat, song.distanceBeat, content->tuning.timeCheck);
    if (!beats.ok())
        return Failed(song.s_Name, "song " + std::to_string(run.song) + " \"" + song.s_Name + "\": " + beats.error);
    engine::Random::InitState(run.seed);
    RegisterScenes(content);
    EnsureSoundManager(content->catalogue);

    AutoplayBot bot;
    engine::InputSource* const previous = engine::Input::Source();
    engine::Input::SetSource(input != nullptr ? input : &bot);

    engine::SceneManager::LoadScene(kLevelScene);
    engine::FrameLoop::Tick();

    // The beat map caps its times, so the frame count of the last landing and a minute more fits.
    const std::int64_t limit =
        run.maxFrames > 0 ? run.maxFrames
                          : static_cast<std::int64_t>((static_cast<double>(beats.map.listTimeStopPoint.back()) + 60.0) *
                                                      kFramesPerSecond);
    HeadlessRunResult result;
    result.song = song.s_Name;
    std::int64_t frames = 0;
    bool continuePressed = false;
    while (frames < limit && !engine::Application::IsQuitRequested()) {
        CanvasController& canvas = CanvasController::Instance();
        if (canvas.resultRequested) break;
        // A person who may continue presses Continue as soon as it is offered.
        const engine::GameObject* offer = canvas.panelContinue.Get();
        if (run.grantContinue && !continuePressed && offer != nullptr && offer->activeInHierarchy()) {
            canvas.grantContinueWithoutVideo = true;
            canvas.btnContinueClick();
            continuePressed = true;
        }
        engine::FrameLoop::Tick();
        ++frames;
    }
    const GameManager& game = GameManager::Instance();
    const PlayerController* runner = PlayerController::ins.Get();
    result.frames = frames;
    result.score = game.score;
    result.percent = static_cast<int>(game.PercentComplete() * 100.0F + 0.5F);
    if (runner != nullptr) {
        result.perfect = runner->countPerfect;
        result.good = runner->countGood;
        result.combo = runner->longestCombo;
        result.diamonds = runner->countDiamond;
        result.deaths = runner->countDeaths;
    }
    result.stars = GameManager::RankForFill(game.PercentComplete());
    result.difficulty = game.difficulty;
    result.best = game.summary.best;
    result.newBest = game.summary.newBest;
    if (!game.levelError.empty()) {
        result.outcome = "error";
        result.error = game.levelError;
    } else if (!CanvasController::Instance().resultRequested) {
        result.outcome = engine::Application::IsQuitRequested() ? "quit" : "timeout";
    } else {
        result.outcome = game.outcome;
    }
    engine::Input::SetSource(previous);
    return result;
}

std::string ToJsonLine(const HeadlessRunResult& result) {
    nlohmann::ordered_json line;
    line["song"] = result.song;
    line["score"] = result.score;
    line["best"] = result.best;
    line["newBest"] = result.newBest;
    line["Perfect"] = result.perfect;
    line["Good"] = result.good;
    line["combo"] = result.combo;
    line["diamonds"] = result.diamonds;
    line["deaths"] = result.deaths;
    line["percent"] = result.percent;
    line["stars"] = result.stars;
    line["difficulty"] = result.difficulty;
    line["frames"] = result.frames;
    line["outcome"] = result.outcome;
    if (!result.error.empty()) line["error"] = result.error;
    return line.dump();
}

}  // namespace starhop
