// The game by keys alone: the order the focus takes on every screen, TAP TO START's keys and its
// way back, and one whole session without the pointer, from launch to quit.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui_focus.h"
#include "engine/ui_rect_transform.h"
#include "level/game_manager.h"
#include "level/sound_manager.h"
#include "screens/canvas_controller.h"
#include "screens/list_song_controller.h"
#include "screens/pause_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "services/standin/engine_analytics.h"

namespace starhop {
namespace {

using engine::KeyCode;

// Three songs, the middle one locked behind a video, on a fixed portrait screen. Keys go in
// through the scripted input, and the helpers name widgets as text so that a wrong focus or order
// reads clearly in a failure.
class KeyboardPlay : public testing::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterGame({{0, "First Song", "first.bin", TypeSong::Default, "1#2.5#4#5.5#7#8.5", 0.5F, "", nullptr},
                      {1, "Locked Song", "locked.bin", TypeSong::Ad, "1#2#3#4", 0.5F, "", nullptr},
                      {2, "Third Song", "third.bin", TypeSong::Default, "1#2.5#4#5.5#7#8.5", 0.5F, "", nullptr}});
        engine::Input::SetSource(&input_);
        engine::Screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        // The quit request belongs to the application and not to the fixture, so it would
        // otherwise reach the next test.
        engine::Application::ClearQuitRequest();
        GameWorldTest::TearDown();
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name; }
    // A key tapped in the next frame, then a few frames for what it does.
    void Key(KeyCode key, bool shift = false) {
        const std::int64_t at = engine::Time::frameCount() + 1;
        // Shift goes down in the key's own frame, ahead of it, and comes up one frame later, so it
        // is held while the key is read.
        if (shift) input_.KeyDown(at, KeyCode::Shift);
        input_.Key(at, key);
        if (shift) input_.KeyUp(at + 1, KeyCode::Shift);
        Frames(3);
    }
    void Keys(std::initializer_list<KeyCode> keys) {
        // Each key gets its own frames, because it acts on the focus that the one before it left.
        for (KeyCode key : keys) Key(key);
    }
    // The widget's name, after its song ("song2/BtnLike") inside a song entry.
    static std::string Label(const engine::GameObject& widget) {
        // Climbs from the widget through its parents to the song entry that holds it. Without the
        // song's number the buttons of the three entries would have the same names; a widget
        // outside an entry reaches the top and keeps its bare name.
        for (const engine::Transform* up = &widget.transform(); up != nullptr; up = up->parent()) {
            if (const auto* entry = up->gameObject().GetComponent<ItemSong>())
                return "song" + std::to_string(entry->idsong) + "/" + widget.name();
        }
        return widget.name();
    }
    static std::vector<std::string> TabOrder() {
        std::vector<std::string> names;
        for (const engine::GameObject* widget : engine::UiFocus::Focusable()) names.push_back(Label(*widget));
        return names;
    }
    // Empty when nothing has the focus, and also when a focus exists but is not shown.
    static std::string Focused() {
        const engine::GameObject* widget = engine::UiFocus::focused();
        return widget != nullptr && engine::UiFocus::shown() ? Label(*widget) : "";
    }
    static void OpenListSong() {
        // Marks the player as one who has launched before, whose start leads to the song list and
        // not into the first song.
        engine::PlayerPrefs::SetInt("landau", 1);
        engine::SceneManager::LoadScene(kListSongScene);
        Seconds(0.5);
    }
    static void OpenLevel(int song) {
        // Set before the scene loads, because the level is built for this song.
        PlayerProgressController::SetMusicPlay(song);
        engine::SceneManager::LoadScene(kLevelScene);
        Frames(2);
    }

    engine::ScriptedInput input_;
};

TEST_F(KeyboardPlay, EveryScreenHasItsFocusOrder) {
    using Names = std::vector<std::string>;
    // The result panel's suggestions are drawn at random: each slot's disc, play and heart.
    const auto resultPanel = [] {
        // Reads the suggested songs from the canvas, so it has to run after the panel has opened.
        Names names{"ReplayButton", "HomeButton"};
        for (const auto& slot : CanvasController::Instance().itemNewSong) {
            const std::string song = "song" + std::to_string(slot.Get()->idsong);
            for (const char* part : {"/BtnPlayMusic", "/BtnPlayGame", "/BtnLike"}) names.push_back(song + part);
        }
        return names;
    };
    // One screen: how to reach it from wherever the previous one ended, and the order expected
    // there. The order is a function so that it is worked out after open has run.
    struct Screen {
        const char* name;
        std::function<void()> open;
        std::function<Names()> order;
    };
    // Wraps a fixed list as a function, to fit the order field beside the result panel's computed
    // one.
    const auto names = [](Names fixed) { return [fixed] { return fixed; }; };
    const Screen screens[] = {
        {"song list", [] { OpenListSong(); },
         names({"song0/BtnPlayMusic", "song0/BtnPlayGame", "song0/BtnLike", "song1/BtnPlayMusic", "song1/BtnPlayGame",
                "song1/BtnLike", "song2/BtnPlayMusic", "song2/BtnPlayGame", "song2/BtnLike", "PrivacyPolicyButton",
                "BtnCenter", "BtnSettings", "BtnWardrobe"})},
        {"wardrobe",
         [] {
             OpenListSong();
             engine::FindFirstObjectByType<ListSongController>()->btnWardrobeClick();
             Frames(1);
         },
         names({"BtnSkinPrev", "BtnSkinNext", "BtnSkinAction", "BtnWorldPrev", "BtnWorldNext", "BtnWorldAction",
                "BtnClose"})},
        {"settings panel",
         [] {
             OpenListSong();
             engine::FindFirstObjectByType<ListSongController>()->btnSettingsClick();
             Frames(1);
         },
         names({"SliderMusic", "SliderEffects", "BtnQuality", "BtnFrameRate", "BtnTiming", "BtnFrameCap", "BtnVSync",
                "BtnComfort", "BtnPrivacy", "BtnClose"})},
        {"comfort choices",
         [] {
             OpenListSong();
             ListSongController& list = *engine::FindFirstObjectByType<ListSongController>();
             list.btnSettingsClick();
             // Opened from the settings panel, yet the expected order has just the comfort
             // buttons: the panels beneath do not take the focus while this one is open.
             list.settingsPanel.Get()->btnComfortClick();
             Frames(1);
         },
         names({"BtnReducedMotion", "BtnHaptics", "BtnClose"})},
        {"privacy choices",
         [] {
             OpenListSong();
             ListSongController& list = *engine::FindFirstObjectByType<ListSongController>();
             list.btnSettingsClick();
             // The two rows name their switches alike, so the expected order has Switch twice,
             // analytics and ads.
             list.settingsPanel.Get()->btnPrivacyClick();
             Frames(1);
         },
         names({"Switch", "Switch", "BtnAcceptAll", "BtnRejectAll", "BtnSave", "BtnPolicy"})},
        {"quit question",
         [this] {
             OpenListSong();
             Key(KeyCode::Escape);
         },
         names({"BtnQuit", "BtnStay"})},
        {"calibration, audio step (Accept waits for taps)",
         [] {
             engine::SceneManager::LoadScene(kCalibrationScene);
             Frames(2);
         },
         names({"BtnMinus", "BtnPlus", "BtnStep", "BtnRetry", "BtnCancel"})},
        {"tap to start (Enter, Space and Escape do the work)", [] { OpenLevel(0); }, names({})},
        {"pause panel",
         [this] {
             OpenLevel(0);
             // The run has to start first: on the start panel Escape leads back to the song list,
             // and it pauses only once the song plays.
             Key(KeyCode::Return);
             Seconds(0.5);
             Key(KeyCode::Escape);
         },
         names({"SliderMusic", "SliderEffects", "PauseResumeButton", "PauseHomeButton"})},
        {"continue offer",
         [] {
             OpenLevel(0);
             GameManager::Instance().ShowReviveGame();
             // The order is read 5.5 s after the offer opens, by which time both its buttons can
             // take the focus.
             Seconds(5.5);
         },
         names({"BtnNothank", "ContinuesButton"})},
        {"result panel",
         [] {
             OpenLevel(0);
             // Declining the offer leads to the result panel, so no run has to be played out.
             CanvasController::Instance().btnNothankClick();
             Frames(2);
         },
         resultPanel},
    };
    // The screens follow one another in the same engine. Each open loads its scene afresh, so a
    // panel left up by one does not reach the next.
    for (const Screen& screen : screens) {
        screen.open();
        EXPECT_EQ(TabOrder(), screen.order()) << screen.name;
    }
}

TEST_F(KeyboardPlay, TapToStartStartsByEnterOrSpaceAndHasAWayBack) {
    enum class Way { Enter, Space, Escape, HomeButton };
    for (const Way way : {Way::Enter, Way::Space, Way::Escape, Way::HomeButton}) {
        // Each round must be a first launch again, and the rounds before it may have stored this
        // key.
        engine::PlayerPrefs::DeleteKey("landau");
        ASSERT_TRUE(engine::FrameLoop::Boot());  // the first launch goes straight into song 0
        Seconds(3.2);
        ASSERT_EQ(Active(), kLevelScene);
        const CanvasController& canvas = CanvasController::Instance();
        ASSERT_TRUE(canvas.startPanel.Get()->activeInHierarchy());
        // Counts the song_start events in the whole record, which goes on through the rounds; the
        // test therefore compares the counts before and after a press.
        const auto songStarts = [] {
            int n = 0;
            for (const auto& e : testing::Calls(standin::EngineAnalytics::Instance().record(), "custom_event"))
                n += e["name"] == "song_start" ? 1 : 0;
            return n;
        };
        const int startsBefore = songStarts();
        switch (way) {
            case Way::Enter: Key(KeyCode::Return); break;
            case Way::Space: Key(KeyCode::Space); break;
            case Way::Escape: Key(KeyCode::Escape); break;
            case Way::HomeButton: {
                const engine::Rect home =
                    canvas.startHomeButton.Get()->GetComponent<engine::RectTransform>()->ScreenRect();
                // The tap lands in the middle of the button. A tap on the level starts the run, so
                // this shows that one on Home does not count as that.
                input_.Tap(engine::Time::frameCount() + 1, home.center());
                Frames(3);
                break;
            }
        }
        Frames(2);
        const bool started = way == Way::Enter || way == Way::Space;
        EXPECT_EQ(Active(), started ? kLevelScene : kListSongScene) << static_cast<int>(way);
        // The run's state is asked for only when the level is still the active scene.
        if (started) {
            EXPECT_TRUE(GameManager::Instance().isStartGame) << static_cast<int>(way);
        }
        EXPECT_EQ(songStarts() - startsBefore, started ? 1 : 0)
            << "a press on Home starts nothing: " << static_cast<int>(way);
    }
}

TEST_F(KeyboardPlay, AWholeSessionByKeysAlone) {
    // A returning player, so the session begins on the song list.
    engine::PlayerPrefs::SetInt("landau", 1);
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Seconds(3.6);
    ASSERT_EQ(Active(), kListSongScene);

    // The song list: the first Tab shows the focus on PLAY, the next reaches SETTINGS.
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "BtnCenter");
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "BtnSettings");
    Key(KeyCode::Return);
    ListSongController& list = *engine::FindFirstObjectByType<ListSongController>();
    ASSERT_TRUE(list.settingsPanel.Get()->isOpen());
    EXPECT_EQ(Focused(), "SliderMusic");
    Key(KeyCode::LeftArrow);
    // One press of Left takes 0.05 off the full volume, from 1 to 0.95.
    EXPECT_NEAR(SoundManager::MusicVolume(), 0.95F, 1e-4);

    // Settings, past the quality to the calibration and back.
    Keys({KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::DownArrow});
    EXPECT_EQ(Focused(), "BtnTiming");
    Key(KeyCode::Return);
    Seconds(0.2);
    ASSERT_EQ(Active(), kCalibrationScene);
    // The first Tab puts the focus on the first button, so that Shift+Tab after it has to wrap
    // round to the last.
    Key(KeyCode::Tab);
    Key(KeyCode::Tab, true);  // round the start to the last button
    EXPECT_EQ(Focused(), "BtnCancel");
    Key(KeyCode::Return);
    Seconds(0.5);
    ASSERT_EQ(Active(), kListSongScene);
    // Back where the calibration was opened from: the settings panel, which Escape closes.
    ListSongController& back = *engine::FindFirstObjectByType<ListSongController>();
    // The song list was loaded anew after the calibration, so the controller is looked up again;
    // the earlier reference belongs to the scene that is gone.
    ASSERT_TRUE(back.settingsPanel.Get()->isOpen());
    Key(KeyCode::Escape);
    ASSERT_FALSE(back.settingsPanel.Get()->isOpen());
    EXPECT_FALSE(back.isAskingToQuit()) << "the Escape that closed the panel asks nothing more";

    // Down from PLAY through the list to the third song, and into its level.
    Keys({KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::DownArrow});
    // The focus has passed the locked song without choosing it.
    EXPECT_EQ(Focused(), "song2/BtnPlayGame");
    Key(KeyCode::Return);
    Seconds(1.2);
    ASSERT_EQ(Active(), kLevelScene);
    // The level must be that of the focused entry, not the song the list would start with PLAY.
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 2);

    // The run starts by Enter; Escape pauses, and Home on the pause panel leads back.
    Key(KeyCode::Return);
    ASSERT_TRUE(GameManager::Instance().isStartGame);
    Seconds(0.5);
    // The same key that leaves the start panel pauses here, because the run has started.
    Key(KeyCode::Escape);
    const PauseController& pause = *CanvasController::Instance().GetComponent<PauseController>();
    ASSERT_TRUE(pause.IsPaused());
    EXPECT_EQ(Focused(), "SliderMusic");
    // From the music slider past the effects slider and Resume to Home.
    Keys({KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::DownArrow});
    EXPECT_EQ(Focused(), "PauseHomeButton");
    Key(KeyCode::Return);
    Frames(2);
    ASSERT_EQ(Active(), kListSongScene);

    // Escape asks, and Escape again quits.
    Seconds(0.5);
    Key(KeyCode::Escape);
    EXPECT_TRUE(engine::FindFirstObjectByType<ListSongController>()->isAskingToQuit());
    // Checked between the two presses, so a single Escape that already quits would be caught.
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    Key(KeyCode::Escape);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

}  // namespace
}  // namespace starhop
