// An imported song plays like a built-in one: listed after them, completed by the bot headless,
// its best score stored under its content id.
#include <gtest/gtest.h>

#include "engine/player_prefs.h"
#include "game/game_content.h"
#include "game/headless/headless_level_run.h"
#include "import/user_library.h"
#include "tests/import/import_fixture.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

// Takes one song from an audio file through import, content loading and a headless run. The order
// matters: preferences are bound first, the built-in songs are counted before the import, and the
// content is loaded again afterwards so that the new song is in it.
class ImportedSongRun : public EngineTest {};

TEST_F(ImportedSongRun, TheBotCompletesAnImportedSongCountedAfterTheBuiltInOnes) {
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    std::string error;
    std::optional<GameContent> builtIn = LoadGameContent(&error);
    ASSERT_TRUE(builtIn) << error;
    const auto builtInCount = static_cast<int>(builtIn->catalogue->songs.size());

    const std::filesystem::path file = folder_ / "mine.wav";
    ASSERT_TRUE(testing::WriteSong(file, testing::ShortSong(110, 30), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const ImportResult imported = UserLibrary().Import({file, "Mine", Difficulty::Normal});

    std::optional<GameContent> loaded = LoadGameContent(&error);
    ASSERT_TRUE(loaded) << error;
    const auto content = std::make_shared<const GameContent>(std::move(*loaded));
    ASSERT_EQ(static_cast<int>(content->catalogue->songs.size()), builtInCount + 1);
    const Song& song = content->catalogue->songs.back();
    EXPECT_EQ(song.s_Name, "Mine");
    EXPECT_EQ(song.importId, imported.song.id);
    // Length and tempo come from the import's own analysis of the 30 second, 110 BPM file; the
    // tempo may be off by one percent.
    EXPECT_NEAR(song.seconds, 30, 0.01);
    EXPECT_NEAR(song.bpm, 110, 1.1);

    HeadlessRunOptions options;
    // Song indices start at 0, so the built-in count is the index of the first song after them:
    // with 10 built-in songs, 0 to 9 are theirs and 10 is the import.
    options.song = builtInCount;
    engine::FrameLoop::Reset();
    const HeadlessRunResult result = RunHeadlessLevel(content, options);
    EXPECT_EQ(result.outcome, "complete") << result.error;
    EXPECT_EQ(result.song, "Mine");
    EXPECT_EQ(result.percent, 100);
    EXPECT_GT(result.score, 0);
    // The score belongs to the content id, so nothing may be stored under the list position, which
    // another song could take later.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HigScoreuser-" + imported.song.id), result.score);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("HigScore" + std::to_string(builtInCount)));
}

}  // namespace
}  // namespace starhop
