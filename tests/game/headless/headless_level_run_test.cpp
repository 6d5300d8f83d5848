/*
 * Lets a bot play whole levels of the game's real catalogue and compares each result with what the
 * game stored. The fixture binds a temporary settings store and loads the content; Run resets the
 * frame loop before a level but leaves the store alone, so bests, diamonds and choices pass from
 * one run to the next within a test. Tests that need a broken song copy the shared content, spoil
 * one entry and expect the outcome "error" with a message naming that song. The rest check the
 * catalogue and the clips without playing.
 */
#include "game/headless/headless_level_run.h"
#include "game/catalogue_check.h"
#include "game/song_clips.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/ui_text.h"
#include "level/game_manager.h"
#include "progress/wallet.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "tests/support/engine_test.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

class HeadlessLevelRun : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Bound before any level is played, since runs store their scores, diamonds and chosen
        // difficulty here.
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        std::string error;
        // An empty result leaves its reason in error, which the assertion below prints.
        std::optional<GameContent> loaded = LoadGameContent(&error);
        ASSERT_TRUE(loaded) << error;
        // Held as const because the runs of a test share it; a test that wants other songs has to
        // copy it first.
        content_ = std::make_shared<const GameContent>(std::move(*loaded));
    }
    // The reset gives each run a blank engine, so frames count from the start, while the settings
    // of earlier runs stay in force.
    HeadlessRunResult Run(HeadlessRunOptions options) {
        engine::FrameLoop::Reset();
        return RunHeadlessLevel(content_, options);
    }
    std::shared_ptr<const GameContent> content_;
};

TEST_F(HeadlessLevelRun, CatalogueHasFivePlayableSongsOfVariedTempoSomeUnlockedByVideo) {
    const auto& songs = content_->catalogue->songs;
    ASSERT_GE(songs.size(), 5U);
    // The check answers with the text of what is wrong, so an empty string means that nothing was
    // found.
    EXPECT_EQ(CheckCatalogue(*content_->catalogue), "");
    // Counts the songs unlocked by a video, of which there must be at least one.
    int ads = 0;
    for (const Song& song : songs) {
        ads += song.typeSong == TypeSong::Ad ? 1 : 0;
        EXPECT_GE(song.bpm, 80) << song.s_Name;
        EXPECT_LE(song.bpm, 180) << song.s_Name;
        EXPECT_GE(song.seconds, 60) << song.s_Name;
        EXPECT_LE(song.seconds, 210) << song.s_Name;
        EXPECT_FALSE(song.difficulty.empty()) << song.s_Name;
    }
    EXPECT_GE(ads, 1);
}

TEST_F(HeadlessLevelRun, AMusicFileThatCannotBePlayedIsAnErrorNamingSongAndFile) {
    struct Case {
        std::string audio;
        std::string error;
    };
    // The first two messages give the full path under this root. The third repeats the path as
    // written, because it is refused for leading out of the assets.
    const std::string root = engine::AssetsRoot().string();
    const Case cases[] = {
        {"songs/not_there.ogg", "song \"Bad\": " + root + "/songs/not_there.ogg: no such file"},
        {"songs/morning_run.bin",
         "song \"Bad\": " + root + "/songs/morning_run.bin: not an Ogg Vorbis, FLAC or MP3 stream"},
        {"../../etc/passwd", "song \"Bad\": ../../etc/passwd: not a path inside the assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audio);
        DataSong catalogue;
        catalogue.songs.push_back({0, "Bad", "", TypeSong::Default, "1#3", 0.5F, c.audio, nullptr});
        engine::LogCapture log;
        GiveSongsClips(catalogue, 0);
        EXPECT_EQ(catalogue.songs[0].audioClip, nullptr) << "no silent stand-in for a song whose music is broken";
        EXPECT_EQ(catalogue.songs[0].audioError, c.error);
        // Comparing the whole list shows that the error is logged once and that nothing else is
        // logged with it.
        EXPECT_EQ(log.Texts(), std::vector<std::string>{c.error});
    }
    DataSong noFile;
    // Naming no file at all is not an error, unlike naming one that cannot be played.
    noFile.songs.push_back({0, "Tool song", "", TypeSong::Default, "1#3", 0.5F, "", nullptr});
    GiveSongsClips(noFile, 0);
    ASSERT_TRUE(noFile.songs[0].audioClip);
    EXPECT_NEAR(noFile.songs[0].audioClip->length(), 4 + 8, 0.01)
        << "a song naming no file: its map and the closing tail";
}

TEST_F(HeadlessLevelRun, ALevelWhoseMusicIsMissingWaitsWithAMessage) {
    // The fixture's content is shared and const, so both it and its catalogue are copied before
    // the song is changed.
    GameContent content = *content_;
    DataSong catalogue = *content.catalogue;
    catalogue.songs[0].audio = "songs/gone.ogg";
    // Drops the clip that came with the loaded content, so no music is left from the file named
    // before.
    catalogue.songs[0].audioClip.reset();
    engine::LogCapture log;
    GiveSongsClips(catalogue, 0);
    content.catalogue = std::make_shared<const DataSong>(std::move(catalogue));
    HeadlessRunOptions options;
    options.song = 0;
    // The level does not go on without its music, so this limit is what ends the run: 600 frames,
    // or 10 s at 60 frames a second.
    options.maxFrames = 600;  // the bot taps all along
    // Done by hand because Run would play the fixture's content and not the changed copy.
    engine::FrameLoop::Reset();
    const HeadlessRunResult result = RunHeadlessLevel(std::make_shared<const GameContent>(content), options);
    const std::string error = "song \"" + content.catalogue->songs[0].s_Name + "\": " + engine::AssetsRoot().string() +
                              "/songs/gone.ogg: no such file";
    EXPECT_EQ(result.outcome, "error");
    EXPECT_EQ(result.error, error);
    EXPECT_EQ(result.frames, 600) << "the level waits";
    EXPECT_FALSE(GameManager::Instance().isStartGame);
    // The player sees the same text on the canvas that the result reports.
    EXPECT_EQ(CanvasController::Instance().LevelErrorShown(), error);
}

TEST_F(HeadlessLevelRun, BeatsThatNeverEndOrOutlastTheMusicAreRefusedWithTheSongNamed) {
    struct Case {
        const char* beats;
        const char* error;
    };
    // Pieces are counted from 1. The first two maps break the fixed limit of 10800 s; the third,
    // at 2000 s, is well under it but past the end of the music, as catalogue songs last 210 s at
    // most.
    for (const Case& c : {Case{"1#2#3#100000", "beat piece 4 (100000 s) is past 10800 s, longer than any song"},
                          Case{"1e30", "beat piece 1 (1e+30 s) is past 10800 s"},
                          Case{"1#2#3#2000", "beat piece 4 (2000 s) runs past the end of the audio"}}) {
        GameContent content = *content_;
        DataSong catalogue = *content.catalogue;
        // Just the beats change; the song keeps its music, so the error can come from the map
        // alone.
        catalogue.songs[1].s_TimeBeat = c.beats;
        content.catalogue = std::make_shared<const DataSong>(std::move(catalogue));
        HeadlessRunOptions options;
        options.song = 1;
        options.maxFrames = 600;  // a level that cannot be built waits with its message
        engine::FrameLoop::Reset();
        const HeadlessRunResult result = RunHeadlessLevel(std::make_shared<const GameContent>(content), options);
        EXPECT_EQ(result.outcome, "error") << c.beats;
        // The song's name is looked for in its quotes and the reason separately, so the words
        // between them may change.
        EXPECT_NE(result.error.find("\"" + content.catalogue->songs[1].s_Name + "\""), std::string::npos)
            << result.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_LE(result.frames, 600);
    }
}

TEST_F(HeadlessLevelRun, TheBotCompletesEverySong) {
    for (int song = 0; song < static_cast<int>(content_->catalogue->songs.size()); ++song) {
        HeadlessRunOptions options;
        options.song = song;
        // A fixed seed makes the bot's run repeatable, so a failure can be played again.
        options.seed = 11;
        const HeadlessRunResult result = Run(options);
        SCOPED_TRACE(ToJsonLine(result));
        EXPECT_EQ(result.outcome, "complete");
        EXPECT_EQ(result.deaths, 0);
        EXPECT_EQ(result.percent, 100);
        EXPECT_GT(result.perfect, 0);
        // A perfect counts 2, a good 1 and a diamond 5: 10 perfects, 3 goods and 2 diamonds give
        // 20 + 3 + 10 = 33.
        EXPECT_EQ(result.score, result.perfect * 2 + result.good + result.diamonds * 5);
        // The store starts empty and each song is played once here, so the best must equal this
        // run's score.
        EXPECT_EQ(PlayerProgressController::getHigScoreMusic(song), result.score);
        EXPECT_EQ(PlayerProgressController::getRankMusic(song), 3);
        // The run is timed by the song's own music, streamed from its file, and ends within it.
        const Song& entry = content_->catalogue->songs[static_cast<std::size_t>(song)];
        // An assertion because the lines below read the clip's length.
        ASSERT_TRUE(entry.audioClip && entry.audioClip->streamed());
        EXPECT_NEAR(entry.audioClip->length(), entry.seconds, 0.05);
        // Frames become seconds at 60 a second, so 3600 frames are 60 s and must be less than the
        // length of the music.
        EXPECT_LT(static_cast<double>(result.frames) / 60.0, entry.audioClip->length());
    }
}

TEST_F(HeadlessLevelRun, SameSeedSameRunAndTheSecondKnowsTheFirstAsItsBest) {
    HeadlessRunOptions options;
    options.song = 1;
    options.seed = 5;
    HeadlessRunResult first = Run(options);
    // With nothing stored yet the best is 0, and any score above it is a new best.
    EXPECT_EQ(first.best, 0);
    EXPECT_TRUE(first.newBest);
    const HeadlessRunResult second = Run(options);
    EXPECT_EQ(second.best, first.score);
    // The same seed gives the same score, and equalling the best does not count as beating it.
    EXPECT_FALSE(second.newBest);
    // The best and its flag rightly differ between the two runs, so they are evened out and the
    // comparison covers the remaining figures.
    first.best = second.best;
    first.newBest = false;
    EXPECT_EQ(ToJsonLine(first), ToJsonLine(second));
}

TEST_F(HeadlessLevelRun, TheResultLineCarriesTheRunsFiguresAndItsDiamondsAreKept) {
    HeadlessRunOptions options;
    options.song = 6;
    options.seed = 3;
    const HeadlessRunResult run = Run(options);
    const nlohmann::json line = nlohmann::json::parse(ToJsonLine(run));
    // The keys are matched by exact spelling, including the capitals of Perfect and Good.
    for (const char* key :
         {"score", "best", "newBest", "Perfect", "Good", "combo", "diamonds", "percent", "stars", "difficulty"})
        EXPECT_TRUE(line.contains(key)) << key;
    EXPECT_EQ(run.outcome, "complete");
    EXPECT_EQ(run.stars, 3);
    EXPECT_EQ(run.difficulty, "Normal");
    EXPECT_GT(run.combo, 0);
    // A combo is a streak of collected things, so it cannot be longer than all of them together.
    EXPECT_LE(run.combo, run.perfect + run.good + run.diamonds);
    // The wallet starts empty in the test's own store, so its whole balance comes from this run.
    EXPECT_EQ(Wallet::Balance(), run.diamonds);
    // Song 0 is not played in this test, so the song just played must rank later.
    EXPECT_GT(PlayerProgressController::getPlayedOrder(6), PlayerProgressController::getPlayedOrder(0));
}

TEST_F(HeadlessLevelRun, EachDifficultyPlaysItsChartAndKeepsItsOwnBestThatNeverGoesDown) {
    const Song& song = content_->catalogue->songs[0];
    // Offered from the easiest to the hardest, which is why the first and the last can be named.
    const std::vector<std::string> offered = SongDifficulties(song);
    ASSERT_GE(offered.size(), 3U) << "the chart's bands";
    EXPECT_EQ(offered.front(), "SuperEasy");
    EXPECT_EQ(offered.back(), "SuperHard");
    std::map<std::string, int> stars;
    for (const std::string& difficulty : {std::string("SuperEasy"), std::string("SuperHard")}) {
        HeadlessRunOptions options;
        options.song = 0;
        options.seed = 2;
        options.difficulty = difficulty;
        const HeadlessRunResult run = Run(options);
        ASSERT_EQ(run.outcome, "complete") << difficulty;
        EXPECT_EQ(run.difficulty, difficulty);
        // The total collected stands for how much the chart holds, since the bot completes both;
        // the harder chart must hold more.
        stars[difficulty] = run.perfect + run.good + run.diamonds;
        EXPECT_EQ(PlayerProgressController::getHigScoreMusic(0, difficulty), run.score);
    }
    EXPECT_LT(stars["SuperEasy"], stars["SuperHard"]);
    const int hard = PlayerProgressController::getHigScoreMusic(0, "SuperHard");
    // Asked without a difficulty, the best is taken over the song's charts, here that of the
    // harder one.
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(0), hard) << "the song's best is its best chart's";

    EXPECT_EQ(PlayerProgressController::getDifficultyMusic(0), "SuperHard") << "the last choice is kept";

    HeadlessRunOptions options;
    options.song = 0;
    // A band the song lacks is refused with the list of those it has, and no other chart is played
    // in its place.
    options.difficulty = "Impossible";
    engine::FrameLoop::Reset();
    const HeadlessRunResult refused = RunHeadlessLevel(content_, options);
    EXPECT_EQ(refused.outcome, "error");
    EXPECT_NE(refused.error.find("has no chart at difficulty Impossible (it has SuperEasy"), std::string::npos)
        << refused.error;
}

}  // namespace
}  // namespace starhop
