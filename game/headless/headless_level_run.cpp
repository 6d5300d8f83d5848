/*
 * Checks the requested song and chart, sets up the scenes and an input source, then ticks the
 * frame loop until the result panel is requested, the application quits or a frame limit is
 * reached. Checks that can refuse a run come before the engine is seeded and the scenes
 * registered, so a refused run returns an error result without loading a level. A tape changes the
 * catalogue size, the way the level is loaded, the continue's video answers and the limit. The
 * final state is read back from the live level objects, which must therefore still exist, and can
 * be written as one JSON line.
 */
#include "game/headless/headless_level_run.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/run_tape_deck.h"
#include "engine/scene_manager.h"
#include "game/headless/autoplay_bot.h"
#include "game/scene_registration.h"
#include "game/startup_objects.h"
#include "level/beat_map.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "level/player_controller.h"
#include "level/scroll_road_controller.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"

namespace starhop {

namespace {
// Only turns seconds into a frame limit here; it does not set the clock's step.
constexpr std::int64_t kFramesPerSecond = 60;

// The result of a run that never started: counts and frames keep their zero defaults.
HeadlessRunResult Failed(std::string song, std::string error) {
    HeadlessRunResult result;
    result.song = std::move(song);
    result.outcome = "error";
    result.error = std::move(error);
    return result;
}

}  // namespace

namespace {

// The catalogue as large as the device's was, so that draws over it (the suggestions) come out
// the same: silent placeholders after the songs this build knows.
std::shared_ptr<const GameContent> PaddedTo(const std::shared_ptr<const GameContent>& content, int songs) {
    // A catalogue already large enough is handed back as it is; it is never cut down to the tape's
    // size.
    if (songs <= static_cast<int>(content->catalogue->songs.size())) return content;
    // The caller's content is shared and const, so the padding goes into copies. A placeholder's
    // id equals its index: with 10 known songs and 12 wanted, ids 10 and 11 are added as "Song 11"
    // and "Song 12".
    auto copy = std::make_shared<GameContent>(*content);
    auto catalogue = std::make_shared<DataSong>(*content->catalogue);
    while (static_cast<int>(catalogue->songs.size()) < songs) {
        Song placeholder;
        placeholder.id = static_cast<int>(catalogue->songs.size());
        placeholder.s_Name = "Song " + std::to_string(placeholder.id + 1);
        placeholder.audioClip = engine::AudioClip::Silent(placeholder.s_Name, 1);
        catalogue->songs.push_back(std::move(placeholder));
    }
    copy->catalogue = std::move(catalogue);
    return copy;
}

// The continue's rewarded video as the recording had it: asked for by the player's press, answered
// where the tape says.
void AnswerVideosFromTape(engine::RunTapePlayer& player) {
    // Needs the level's canvas, so it can run only after the scene is loaded. The two callbacks
    // share one slot: the player's press fills it and the tape's event empties it.
    CanvasController& canvas = CanvasController::Instance();
    auto waiting = std::make_shared<std::pair<std::function<void()>, std::function<void()>>>();
    canvas.requestRewardedVideoForContinue = [waiting](std::function<void()> onWatched,
                                                       std::function<void()> onFailed) {
        *waiting = {std::move(onWatched), std::move(onFailed)};
    };
    canvas.rewardedVideoAvailable = [&player] { return !player.VideoUnavailableNow(); };
    player.onVideo = [waiting](engine::TapeEvent event) {
        // The callback is taken out and the slot cleared before the call, so a new video request
        // made inside the callback is not wiped afterwards. An event with no request waiting finds
        // an empty function and does nothing.
        auto answer = event == engine::TapeEvent::Watched ? std::move(waiting->first) : std::move(waiting->second);
        *waiting = {};
        if (answer) answer();
    };
}

}  // namespace

HeadlessRunResult RunHeadlessLevel(const std::shared_ptr<const GameContent>& given, const HeadlessRunOptions& options,
                                   engine::InputSource* input) {
    const HeadlessRunOptions& run = options;
    const std::shared_ptr<const GameContent> content = run.tape != nullptr ? PaddedTo(given, run.tape->songs) : given;
    const auto& songs = content->catalogue->songs;
    // The range is that of the padded catalogue, so with a tape a placeholder's index passes this
    // check too.
    if (run.song < 0 || static_cast<std::size_t>(run.song) >= songs.size()) {
        return Failed("", "song " + std::to_string(run.song) + " is not in the catalogue (" +
                              std::to_string(songs.size()) + " songs)");
    }
    const Song& listed = songs[static_cast<std::size_t>(run.song)];
    // An empty difficulty skips this check and leaves the stored choice alone; a named one must be
    // offered by the song, or the error lists those that are.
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
    // The choice is stored first because the chart is then picked through getDifficultyMusic,
    // which covers both a difficulty asked for and one kept from before.
    PlayerProgressController::SetMusicPlay(run.song);
    if (!run.difficulty.empty()) PlayerProgressController::setDifficultyMusic(run.song, run.difficulty);
    const Song song = SongAtDifficulty(listed, PlayerProgressController::getDifficultyMusic(run.song));
    // Parsed here to refuse an unusable chart before any scene loads, and to learn the last
    // landing time for the frame limit.
    const BeatMapResult beats = ParseBeatMap(song.s_TimeBeat, song.distanceBeat, content->tuning.timeCheck);
    if (!beats.ok())
        return Failed(song.s_Name, "song " + std::to_string(run.song) + " \"" + song.s_Name + "\": " + beats.error);
    // Must precede the scene load, or draws made while the level is built would depend on the
    // generator's earlier state.
    engine::Random::InitState(run.seed);
    RegisterScenes(content);
    EnsureSoundManager(content->catalogue);

    AutoplayBot bot;
    // Kept so that it can be put back at the end: the bot lives on this stack frame, and the
    // engine must not go on pointing to it after the return.
    engine::InputSource* const previous = engine::Input::Source();
    engine::Input::SetSource(input != nullptr ? input : &bot);

    std::optional<engine::RunTapePlayer> player;
    if (run.tape != nullptr) {
        // The road's look the recording's level chose: it alternates on a stored value.
        if (run.tape->look == 1) {
            engine::PlayerPrefs::SetInt(ScrollRoadController::kIdMapKey, 0);
        } else {
            engine::PlayerPrefs::DeleteKey(ScrollRoadController::kIdMapKey);
        }
        player.emplace(*run.tape);
        // Installed before the level is built, so that the build already runs under the tape.
        player->Install();
        // Built at once, as the recording's frame built it at its end.
        engine::SceneManager::LoadNow(kLevelBuildIndex);
        AnswerVideosFromTape(*player);
    } else {
        engine::SceneManager::LoadScene(kLevelScene);
        // This tick brings the requested scene up before the loop asks for its canvas; it is not
        // counted in the result's frames.
        engine::FrameLoop::Tick();
    }

    // The beat map caps its times, so the frame count of the last landing and a minute more fits.
    const std::int64_t limit =
        run.maxFrames > 0 ? run.maxFrames
        : run.tape != nullptr
            ? static_cast<std::int64_t>(run.tape->frames.size()) + 60 * kFramesPerSecond
            : static_cast<std::int64_t>((static_cast<double>(beats.map.listTimeStopPoint.back()) + 60.0) *
                                        kFramesPerSecond);
    // Without maxFrames or a tape, a last landing at 120 s gives (120 + 60) * 60 = 10800 frames; a
    // tape of 5000 frames gives 8600.
    HeadlessRunResult result;
    std::int64_t frames = 0;
    bool continuePressed = false;
    while (frames < limit && !engine::Application::IsQuitRequested()) {
        CanvasController& canvas = CanvasController::Instance();
        // Tested before the tick, so the frame count holds only ticks that ran and stops once the
        // panel is requested.
        if (canvas.resultRequested) break;
        // A person who may continue presses Continue as soon as it is offered.
        const engine::GameObject* offer = canvas.panelContinue.Get();
        if (run.tape == nullptr && run.grantContinue && !continuePressed && offer != nullptr &&
            offer->activeInHierarchy()) {
            // Has to be set before the click, which otherwise would go the way of the rewarded
            // video. The press is made at most once a run; a later offer is left unanswered.
            canvas.grantContinueWithoutVideo = true;
            canvas.btnContinueClick();
            continuePressed = true;
        }
        engine::FrameLoop::Tick();
        ++frames;
    }
    result = ReadLevelResult(frames);
    // Replaces the name ReadLevelResult took from the game, so that errors and results name the
    // song alike.
    result.song = song.s_Name;
    engine::Input::SetSource(previous);
    return result;
}

// Can be called for any live level, but before the result panel is requested the outcome reads
// "timeout", or "quit" if the application is ending.
HeadlessRunResult ReadLevelResult(std::int64_t frames) {
    HeadlessRunResult result;
    const GameManager& game = GameManager::Instance();
    const PlayerController* runner = PlayerController::ins.Get();
    result.song = game.SongForAnalytics().s_Name;
    result.frames = frames;
    result.score = game.score;
    // Rounds to the nearest whole: 0.456 gives 45.6 + 0.5, cut to 46. The stars below are ranked
    // from the unrounded value.
    result.percent = static_cast<int>(game.PercentComplete() * 100.0F + 0.5F);
    // The runner may be gone by now; its counts then stay zero.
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
    // The order matters: a level error wins even when the result panel was requested, and the
    // game's own outcome is used only once the panel was.
    if (!game.levelError.empty()) {
        result.outcome = "error";
        result.error = game.levelError;
    } else if (!CanvasController::Instance().resultRequested) {
        result.outcome = engine::Application::IsQuitRequested() ? "quit" : "timeout";
    } else {
        result.outcome = game.outcome;
    }
    return result;
}

std::string ToJsonLine(const HeadlessRunResult& result) {
    // The ordered type keeps the keys as inserted; the plain json type would sort them by name.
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
    // Present only on failure, so readers must not expect the key in each line.
    if (!result.error.empty()) line["error"] = result.error;
    return line.dump();
}

}  // namespace starhop
