// The game from launch: the loading scene, then the first song's level on the very first launch
// or the song list afterwards, where a tap on a play button opens that song's level and a locked
// song is unlocked by a rewarded video from the stand-in network.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include "ads/ads_iron_source.h"
#include "engine/application.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "game/list_song_scene.h"
#include "game/result_panel_look.h"
#include "game/scene_registration.h"
#include "game/song_clips.h"
#include "level/game_manager.h"
#include "level/sound_manager.h"
#include "screens/canvas_controller.h"
#include "screens/list_song_controller.h"
#include "screens/player_progress_controller.h"
#include "services/standin/engine_analytics.h"
#include "tests/services/service_fixture.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

class SceneFlow : public testing::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        if (HasFatalFailure()) return;
        UseRewardedVideoNetwork(0.5, 2.0);
        RegisterGame({{0, "First Song", "first.bin", TypeSong::Default, "1#2.5#4#5.5", 0.5F, "", nullptr},
                      {1, "Locked Song", "locked.bin", TypeSong::Ad, "1#2#3#4", 0.5F, "", nullptr},
                      {2, "Third Song", "third.bin", TypeSong::Default, "1#2#3", 0.5F, "", nullptr}});
        engine::Input::SetSource(&input_);
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name; }
    static ItemSong& Entry(int song) {
        ListSongController* list = engine::FindFirstObjectByType<ListSongController>();
        EXPECT_NE(list, nullptr);
        return *list->EntryAt(song + 1);
    }
    // A tap in the middle of `button` on the screen, pressed next frame and released after it.
    void TapOn(const engine::Handle<engine::Button>& button) {
        const engine::Rect rect = button.Get()->GetComponent<engine::RectTransform>()->ScreenRect();
        input_.Tap(engine::Time::frameCount() + 1, rect.center());
        Seconds(3.0 / 60);
    }
    static std::vector<std::string> ButtonClicks() {
        std::vector<std::string> values;
        for (const auto& e : testing::Calls(standin::EngineAnalytics::Instance().record(), "custom_event")) {
            if (e["name"] != "button_click") continue;
            for (const auto& [key, value] : e["params"].items()) values.push_back(key);
        }
        return values;
    }

    engine::ScriptedInput input_;
};

TEST_F(SceneFlow, TheFirstLaunchGoesStraightToTheFirstSongsLevel) {
    ASSERT_TRUE(engine::FrameLoop::Boot());
    EXPECT_EQ(Active(), kLoadingScene);
    Seconds(3.1);
    EXPECT_EQ(Active(), kLevelScene);
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("landau"), 1);
    ASSERT_NE(engine::FindFirstObjectByType<GameManager>(), nullptr);
}

TEST_F(SceneFlow, LaterLaunchesOpenTheSongListWhereATapOnPlayOpensThatSongsLevel) {
    engine::PlayerPrefs::SetInt("landau", 1);
    PlayerProgressController::SetMusicPlay(2);
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Seconds(3.1);
    ASSERT_EQ(Active(), kListSongScene);
    Seconds(0.4);
    EXPECT_EQ(SoundManager::Instance()->idOldPlaying, 2) << "the last selected song is previewed";

    TapOn(Entry(0).btnPlayGame);
    EXPECT_EQ(ButtonClicks().back(), "btnPlayClick");
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 0);
    Seconds(0.9);
    EXPECT_EQ(Active(), kListSongScene) << "the loading overlay shows for a second";
    Seconds(0.2);
    EXPECT_EQ(Active(), kLevelScene);
    ASSERT_NE(engine::FindFirstObjectByType<GameManager>(), nullptr);
    EXPECT_EQ(GameManager::Instance().SongForAnalytics().s_Name, "First Song");
}

TEST_F(SceneFlow, ALockedSongPlaysOnceItsRewardedVideoWasWatched) {
    engine::PlayerPrefs::SetInt("landau", 1);
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Seconds(3.5);
    ASSERT_EQ(Active(), kListSongScene);
    ASSERT_EQ(Entry(1).PlayCaption()->text, "Ad");

    TapOn(Entry(1).btnPlayGame);
    Seconds(1);
    EXPECT_TRUE(engine::FrameLoop::IsSuspended()) << "the video covers the list";
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Ad);
    Seconds(2);
    ASSERT_FALSE(engine::FrameLoop::IsSuspended());
    Seconds(0.1);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Default);
    EXPECT_EQ(Entry(1).PlayCaption()->text, "Play");
    EXPECT_EQ(Active(), kListSongScene);

    TapOn(Entry(1).btnPlayGame);
    Seconds(1.1);
    EXPECT_EQ(Active(), kLevelScene);
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 1);
}

// Writes one look asset into a private assets folder, loads it with `load` and returns the one
// line the loader logged.
template <class Load>
std::string LogOfLoadingLook(const std::string& asset, const std::string& text, Load load) {
    engine::testing::TempFolder assets;
    EXPECT_TRUE(engine::CreateDirectories(assets / "screens"));
    EXPECT_TRUE(engine::WriteFileAtomic(assets / asset, text));
    engine::Application::SetAssetsRootOverride(assets.path());
    engine::LogCapture log;
    load();
    engine::Application::SetAssetsRootOverride({});
    EXPECT_EQ(log.Lines().size(), 1u);
    return log.Lines().empty() ? std::string() : log.Texts()[0];
}

TEST_F(SceneFlow, AnUnusableLookFileIsNamedWithItsKeyAndTheBuiltInLookServes) {
    const std::string listLog = LogOfLoadingLook(kListSongLookAsset, "{\"policyURL\": 7}", [] {
        EXPECT_EQ(LoadListSongLook().policyURL, ListSongLook{}.policyURL);
    });
    EXPECT_NE(listLog.find("screens/list_song.json"), std::string::npos) << listLog;
    EXPECT_NE(listLog.find("policyURL"), std::string::npos) << listLog;

    const std::string panelLog = LogOfLoadingLook(kResultPanelLookAsset, "{\"spCDLock\": [1]}", [] {
        EXPECT_EQ(LoadResultPanelLook().spCDLock, ResultPanelLook{}.spCDLock);
    });
    EXPECT_NE(panelLog.find("screens/result_panel.json"), std::string::npos) << panelLog;
    EXPECT_NE(panelLog.find("spCDLock"), std::string::npos) << panelLog;
    EXPECT_NE(panelLog.find("result panel"), std::string::npos) << panelLog;
}

}  // namespace
}  // namespace starhop

namespace starhop {
namespace {

// A player's whole way through the game, by taps on what the screens show (labels included) and a
// drag of the song list: loading, list, scroll, preview, play, result panel, a suggestion.
class ClickFlow : public testing::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<Song> songs;
        for (int k = 0; k < 9; ++k)
            songs.push_back(
                {k, "Song " + std::to_string(k), "song.bin", TypeSong::Default, "1#2#3", 0.5F, "", nullptr});
        RegisterGame(std::move(songs));
        engine::Input::SetSource(&input_);
    }
    // A tap on the middle of the widget at `path` below `root`.
    void TapOn(engine::GameObject& root, std::string_view path) {
        engine::GameObject* widget = engine::FindWidget(root, path);
        ASSERT_NE(widget, nullptr) << path;
        const engine::Rect rect = widget->GetComponent<engine::RectTransform>()->ScreenRect();
        ASSERT_TRUE((engine::Rect{0, 0, 1080, 1920}).Contains(rect.center())) << path << " is off the screen";
        input_.Tap(engine::Time::frameCount() + 1, rect.center());
        Seconds(3.0 / 60);
    }
    engine::ScriptedInput input_;
};

TEST_F(ClickFlow, LoadingListScrollPreviewPlayResultAndASuggestion) {
    engine::Screen::SetSize(1080, 1920);
    engine::PlayerPrefs::SetInt("landau", 1);
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Seconds(3.1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    Seconds(0.5);
    ListSongController* list = engine::FindFirstObjectByType<ListSongController>();
    ASSERT_NE(list, nullptr);
    // Only the cards in view (and one beyond) are built: the last song's is not, yet.
    EXPECT_EQ(list->EntryAt(9), nullptr) << "the last song starts below the screen";
    EXPECT_LT(list->BuiltEntries().size(), 9U);

    // A drag up the list brings the last song into view; the press on a card became no click.
    const std::int64_t at = engine::Time::frameCount() + 1;
    input_.Press(at, {540, 500});
    for (int i = 1; i <= 12; ++i) input_.Move(at + i, {540, 500.0F + 100.0F * static_cast<float>(i)});
    input_.Release(at + 13);
    Seconds(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    ItemSong* last = list->EntryAt(9);
    ASSERT_NE(last, nullptr) << "scrolled into view, the last card is built";
    EXPECT_GT(last->GetComponent<engine::RectTransform>()->ScreenRect().y, 0);
    EXPECT_EQ(list->EntryAt(1), nullptr) << "the first card scrolled out of view and went";

    // The disc previews the song; the header names it.
    TapOn(last->gameObject(), "BtnPlayMusic");
    EXPECT_EQ(SoundManager::Instance()->idOldPlaying, 8);
    EXPECT_EQ(list->txtShowNameSong.Get()->text, "Song 8");

    // The play button's caption is a label over the button: the press reaches the button.
    TapOn(last->gameObject(), "BtnPlayGame/Caption");
    Seconds(1.2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, kLevelScene);
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 8);

    // A tap starts the run; left alone it ends on the result panel (completed or over).
    input_.Tap(engine::Time::frameCount() + 5, {540, 960});
    CanvasController* canvas = engine::FindFirstObjectByType<CanvasController>();
    ASSERT_NE(canvas, nullptr);
    for (int second = 0; second < 30 && !canvas->endgamePanel.Get()->activeInHierarchy(); ++second) Seconds(1);
    ASSERT_TRUE(canvas->endgamePanel.Get()->activeInHierarchy());
    Seconds(1);

    // Over the result panel the completion label must not swallow the suggestion's press.
    ItemSong* slot = canvas->itemNewSong[0].Get();
    ASSERT_NE(slot, nullptr);
    const int suggested = slot->idsong;
    EXPECT_NE(suggested, 8);
    TapOn(slot->gameObject(), "BtnPlayGame/Caption");
    Seconds(0.1);
    EXPECT_EQ(PlayerProgressController::MusicPlay(), suggested);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kLevelScene);
    EXPECT_EQ(engine::FindFirstObjectByType<CanvasController>()->endgamePanel.Get()->activeInHierarchy(), false)
        << "a fresh level";
}

}  // namespace
}  // namespace starhop
