#include "game/headless/headless_level_run.h"
#include "game/catalogue_check.h"
#include "game/song_clips.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "screens/player_progress_controller.h"
#include "tests/engine/temp_folder.h"

namespace starhop {
namespace {

class HeadlessLevelRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Reset();
        engine::SetLogToStderr(false);
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        std::string error;
        std::optional<GameContent> loaded = LoadGameContent(&error);
        ASSERT_TRUE(loaded) << error;
        content_ = std::make_shared<const GameContent>(std::move(*loaded));
    }
    void TearDown() override {
        engine::FrameLoop::Reset();
        engine::PlayerPrefs::Reset();
        engine::SetLogToStderr(true);
    }
    HeadlessRunResult Run(HeadlessRunOptions options) {
        engine::FrameLoop::Reset();
        return RunHeadlessLevel(content_, options);
    }
    engine::testing::TempFolder folder_;
    std::shared_ptr<const GameContent> content_;
};

TEST_F(HeadlessLevelRun, CatalogueHasFivePlayableSongsOfVariedTempoSomeUnlockedByVideo) {
    const auto& songs = content_->catalogue->songs;
    ASSERT_GE(songs.size(), 5U);
    EXPECT_EQ(CheckCatalogue(*content_->catalogue), "");
    int ads = 0;
    for (const Song& song : songs) ads += song.typeSong == TypeSong::Ad ? 1 : 0;
    EXPECT_GE(ads, 1);
}

TEST_F(HeadlessLevelRun, SongsWithoutTheirMusicFileGetASilentClipOfTheirLength) {
    DataSong catalogue;
    catalogue.songs.push_back({0, "Missing", "", TypeSong::Default, "1#3", 0.5F, "songs/not_there.ogg", nullptr});
    catalogue.songs.push_back({1, "Outside", "", TypeSong::Default, "1", 0.5F, "../../etc/passwd", nullptr});
    engine::LogCapture log;
    GiveSongsClips(catalogue, 0);
    ASSERT_TRUE(catalogue.songs[0].audioClip);
    EXPECT_NEAR(catalogue.songs[0].audioClip->length(), 4 + 8, 0.01) << "the last landing and the closing tail";
    ASSERT_TRUE(catalogue.songs[1].audioClip);
    EXPECT_TRUE(catalogue.songs[1].audioClip->samples.empty());
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "song \"Outside\": text asset \"../../etc/passwd\": not a path inside the assets"})
        << "a path leaving the assets is refused; a music file that is not shipped is no error";
}

TEST_F(HeadlessLevelRun, TheBotCompletesEverySong) {
    for (int song = 0; song < static_cast<int>(content_->catalogue->songs.size()); ++song) {
        HeadlessRunOptions options;
        options.song = song;
        options.seed = 11;
        const HeadlessRunResult result = Run(options);
        SCOPED_TRACE(ToJsonLine(result));
        EXPECT_EQ(result.outcome, "complete");
        EXPECT_EQ(result.deaths, 0);
        EXPECT_EQ(result.percent, 100);
        EXPECT_GT(result.perfect, 0);
        EXPECT_EQ(result.score, result.perfect * 2 + result.good + result.diamonds * 5);
        EXPECT_EQ(PlayerProgressController::getHigScoreMusic(song), result.score);
        EXPECT_EQ(PlayerProgressController::getRankMusic(song), 3);
    }
}

TEST_F(HeadlessLevelRun, SameSeedSameRun) {
    HeadlessRunOptions options;
    options.song = 1;
    options.seed = 5;
    const std::string first = ToJsonLine(Run(options));
    EXPECT_EQ(first, ToJsonLine(Run(options)));
}

}  // namespace
}  // namespace starhop
