// The start panel's difficulty button: it offers the song's own band and its charts, stores the
// choice per song, builds the level on the chosen chart and takes no key once the run started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "screens/canvas_controller.h"
#include "screens/difficulty_choice.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "tests/game/game_fixture.h"

namespace starhop {
namespace {

using engine::KeyCode;

// The three maps have 6, 3 and 8 beats, so the level's beat text shows which chart it was built
// on.
constexpr const char* kNormalBeats = "1#2.5#4#5.5#7#8.5";
constexpr const char* kEasyBeats = "1#4#7";
constexpr const char* kHardBeats = "1#2#3#4#5#6#7#8";

// Registers one song with three difficulties and one that has just its own, with scripted input
// and a fixed portrait screen so that widget positions do not depend on the machine.
class DifficultyChoiceTest : public testing::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        if (HasFatalFailure()) return;
        Song charted{0, "Charted", "charted.bin", TypeSong::Default, kNormalBeats, 0.5F, "", nullptr};
        // The song's own beats count as its Normal chart; with the two extra charts below that
        // makes three to choose from.
        charted.difficulty = "Normal";
        charted.charts = {{"Easy", {kEasyBeats, 0.5F}}, {"SuperHard", {kHardBeats, 0.4F}}};
        Song plain{1, "Plain", "plain.bin", TypeSong::Default, kNormalBeats, 0.5F, "", nullptr};
        RegisterGame({charted, plain});
        engine::Input::SetSource(&input_);
        engine::Screen::SetSize(1080, 1920);
    }
    // The song is set before the scene loads, because the level is built for the song chosen at
    // that moment.
    void OpenLevel(int song) {
        PlayerProgressController::SetMusicPlay(song);
        engine::SceneManager::LoadScene(kLevelScene);
        Frames(3);
    }
    // The key falls in the coming frame, and the further frames let the level be rebuilt and the
    // texts follow.
    void Key(KeyCode key) {
        input_.Key(engine::Time::frameCount() + 1, key);
        Frames(3);
    }
    // Finds the button even while it is hidden, which the test of the song with one difficulty
    // relies on; null means there is no such widget.
    static DifficultyChoice* Choice() {
        engine::GameObject* button =
            engine::FindWidget(CanvasController::Instance().gameObject(), "StartPanel/BtnDifficulty");
        return button != nullptr ? button->GetComponent<DifficultyChoice>() : nullptr;
    }
    static std::string Caption() { return Choice()->caption.Get()->text; }

    engine::ScriptedInput input_;
};

TEST_F(DifficultyChoiceTest, StepsThroughTheSongsChartsAndBuildsTheLevelOnTheChosenOne) {
    OpenLevel(0);
    ASSERT_NE(Choice(), nullptr);
    // The song's own band takes its place by hardness among the charts, not in front of them or
    // behind.
    EXPECT_EQ(Choice()->difficulties(), (std::vector<std::string>{"Easy", "Normal", "SuperHard"}));
    EXPECT_EQ(Caption(), "\u25c2 NORMAL \u25b8");
    EXPECT_NE(Choice()->keyHint.Get()->text.find("Up/Down: difficulty"), std::string::npos);

    struct Case {
        KeyCode key;
        const char* difficulty;
        const char* beats;
        const char* caption;
    };
    // Down goes harder, Up easier, both round the ends.
    for (const Case& step : {Case{KeyCode::DownArrow, "SuperHard", kHardBeats, "\u25c2 SUPER HARD \u25b8"},
                             Case{KeyCode::DownArrow, "Easy", kEasyBeats, "\u25c2 EASY \u25b8"},
                             Case{KeyCode::UpArrow, "SuperHard", kHardBeats, "\u25c2 SUPER HARD \u25b8"},
                             Case{KeyCode::UpArrow, "Normal", kNormalBeats, "\u25c2 NORMAL \u25b8"}}) {
        // The steps build on one another, so their order matters. From Normal, Down gives
        // SuperHard, Down again wraps to Easy, Up wraps back to SuperHard and Up once more returns
        // to Normal.
        Key(step.key);
        EXPECT_EQ(PlayerProgressController::getDifficultyMusic(0), step.difficulty);
        EXPECT_EQ(GameManager::Instance().difficulty, step.difficulty);
        EXPECT_EQ(MapController::Instance().dataTime, step.beats);
        EXPECT_EQ(Caption(), step.caption);
        // The facts line uses the stored name, such as SuperHard, where the button's caption says
        // SUPER HARD.
        EXPECT_NE(CanvasController::Instance().txtSongFacts.Get()->text.find(step.difficulty), std::string::npos)
            << CanvasController::Instance().txtSongFacts.Get()->text;
        EXPECT_TRUE(CanvasController::Instance().startPanel.Get()->activeInHierarchy());
    }
    // Another song keeps its own choice.
    EXPECT_EQ(PlayerProgressController::getDifficultyMusic(1), "");
}

TEST_F(DifficultyChoiceTest, APressChoosesWithoutStartingAndTheKeysAreTheRunsOnceItStarted) {
    OpenLevel(0);
    const engine::Rect button = Choice()->button.Get()->GetComponent<engine::RectTransform>()->ScreenRect();
    // A press on the button steps one harder, from Normal to SuperHard, as the Down key does.
    input_.Tap(engine::Time::frameCount() + 1, button.center());
    Frames(4);
    EXPECT_EQ(GameManager::Instance().difficulty, "SuperHard");
    EXPECT_FALSE(GameManager::Instance().isStartGame) << "a press on the button is not the first tap";

    Key(KeyCode::Return);
    ASSERT_TRUE(GameManager::Instance().isStartGame);
    // Were the key still taken by the button, SuperHard would wrap round to Easy in both checks
    // below.
    Key(KeyCode::DownArrow);
    EXPECT_EQ(PlayerProgressController::getDifficultyMusic(0), "SuperHard");
    EXPECT_EQ(GameManager::Instance().difficulty, "SuperHard");
}

TEST_F(DifficultyChoiceTest, ASongWithOneDifficultyShowsNoButton) {
    OpenLevel(1);
    ASSERT_NE(Choice(), nullptr);
    EXPECT_FALSE(Choice()->gameObject().activeSelf());
    // The key is tried although the button is hidden, to show that it stores nothing for a song
    // without a choice.
    Key(KeyCode::DownArrow);
    EXPECT_EQ(PlayerProgressController::getDifficultyMusic(1), "");
    EXPECT_EQ(Choice()->keyHint.Get()->text.find("difficulty"), std::string::npos);
}

// Needs no scene, so it is a plain test: a name is split before an inner capital and put in
// capitals, while a single word is just put in capitals.
TEST(DifficultyChoiceNames, BandsAreShownAsWords) {
    EXPECT_EQ(DifficultyChoice::Shown("SuperEasy"), "SUPER EASY");
    EXPECT_EQ(DifficultyChoice::Shown("Normal"), "NORMAL");
    EXPECT_EQ(DifficultyChoice::Shown("Advanced"), "ADVANCED");
}

}  // namespace
}  // namespace starhop
