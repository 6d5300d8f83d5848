/*
 * Covers the result display, from the text of its label to the stars it sets off. Build() makes an
 * inactive panel with a bar, a label and a star effect, and activating the panel starts the bar
 * growing towards the run's completion. How far the bar has come decides how many stars the effect
 * is asked for, and the effect then reveals them one at a time. The last test runs the effect on
 * its own, with its own count and delay.
 */
#include "screens/load_persent.h"

#include <gtest/gtest.h>

#include "engine/input.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "screens/star_fx_controller.h"
#include "tests/screens/screens_fixture.h"

namespace starhop {
namespace {

class CompletionDisplay : public testing::ScreensTest {
protected:
    void TearDown() override {
        // The scripted input lives in the test body and is gone by now, so its pointer must not
        // stay behind.
        engine::Input::SetSource(nullptr);
        ScreensTest::TearDown();
    }

    // The display, inactive, with its bar, label and a star effect of three stars 0.3 s apart.
    LoadPersent& Build(float runPercent) {
        // The completion has to be set before the panel is activated, because the display takes it
        // over then: 56 becomes a target fill of 0.56.
        MapController::Instance().percentGame = runPercent;
        engine::GameObject& panel = engine::GameObject::Create("Result");
        // Keeping the panel inactive lets all handles be filled in before the display begins to
        // run.
        panel.SetActive(false);
        auto& display = panel.AddComponent<LoadPersent>();
        display.imgLoad = engine::Handle<engine::Image>(
            &engine::GameObject::Create("Bar", &panel.transform()).AddComponent<engine::Image>());
        display.imgLoad.Get()->SetFillAmount(0);
        display.txtPersent = engine::Handle<engine::Text>(
            &engine::GameObject::Create("Label", &panel.transform()).AddComponent<engine::Text>());
        engine::GameObject& effect = engine::GameObject::Create("StarEff", &panel.transform());
        effect.SetActive(false);
        stars_ = &effect.AddComponent<starFxController>();
        for (std::size_t k = 0; k < 3; ++k) {
            stars_->starFX[k] =
                engine::Handle<engine::GameObject>(&engine::GameObject::Create("Star", &effect.transform()));
        }
        display.starEff = engine::Handle<engine::GameObject>(&effect);
        display.checkPanelReplay = true;
        return display;
    }
    [[nodiscard]] int StarsShown() const {
        int n = 0;
        // Counts stars visible through their parents as well, so the result is 0 while the effect
        // or the panel is inactive, whatever the stars' own flags say.
        for (const auto& star : stars_->starFX) n += star.Get()->activeInHierarchy() ? 1 : 0;
        return n;
    }

    // Owned by the effect object in the scene; set by Build() and null before it.
    starFxController* stars_ = nullptr;
};

TEST(CompletedText, RoundsToAWholePercentWithTwoDigitsAtLeast) {
    struct Case {
        float fill;
        const char* text;
    };
    // The fill is rounded, not cut off: 0.564 gives 56, while 0.996 already reads 100. One digit
    // is padded to two, as in 07.
    for (const Case c : {Case{0, "00% COMPLETED"}, Case{0.07F, "07% COMPLETED"}, Case{0.564F, "56% COMPLETED"},
                         Case{0.996F, "100% COMPLETED"}, Case{1, "100% COMPLETED"}}) {
        std::string text;
        LoadPersent::FormatCompleted(c.fill, text);
        EXPECT_EQ(text, c.text) << c.fill;
    }
}

TEST_F(CompletionDisplay, BarGrowsOneBarPerSecondToTheRunsCompletionAndPicksTheStars) {
    LoadPersent& display = Build(56);
    display.gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(display.persent, 0.56F);
    Seconds(0.25);
    EXPECT_NEAR(display.imgLoad.Get()->fillAmount(), 0.25F, 1e-4);
    EXPECT_EQ(display.txtPersent.Get()->text, "25% COMPLETED");
    EXPECT_EQ(stars_->ea, 0) << "below 30 % no star is promised";
    // After 0.6 s the bar would stand at 0.60, but it stops at its target of 0.56, which earns two
    // stars.
    Seconds(0.35);
    EXPECT_FLOAT_EQ(display.imgLoad.Get()->fillAmount(), 0.56F);
    EXPECT_EQ(display.txtPersent.Get()->text, "56% COMPLETED");
    EXPECT_EQ(stars_->ea, 2);
    Seconds(2);
    EXPECT_EQ(StarsShown(), 2) << "the effect reveals the stars earned";
    EXPECT_TRUE(stars_->isEnd);
}

TEST_F(CompletionDisplay, ARunAtZeroReadsZeroAndNeverShowsTheStars) {
    LoadPersent& display = Build(0);
    display.imgLoad.Get()->SetFillAmount(0.4F);  // left from an earlier showing
    display.gameObject().SetActive(true);
    Seconds(1);
    // A target of zero also has to clear the fill left on the bar, not merely stop it from
    // growing.
    EXPECT_EQ(display.imgLoad.Get()->fillAmount(), 0);
    EXPECT_EQ(display.txtPersent.Get()->text, "00% COMPLETED");
    EXPECT_FALSE(display.starEff.Get()->activeSelf());
}

TEST_F(CompletionDisplay, StarsAppearOneByOneAndAResetStartsOver) {
    // With a completion of 0 the display does not start the effect itself, so the test alone
    // controls it.
    Build(0);
    stars_->ea = 3;
    stars_->delay = 0.5F;
    engine::ScriptedInput input;
    engine::Input::SetSource(&input);
    // The parent panel must be active too, or the effect would not run and no star would count as
    // shown.
    stars_->gameObject().transform().parent()->gameObject().SetActive(true);
    stars_->gameObject().SetActive(true);
    // With 0.5 s between stars, none is out at 0.45 s, one at 0.55 s and all three at 1.55 s.
    Seconds(0.45);
    EXPECT_EQ(StarsShown(), 0);
    Seconds(0.1);
    EXPECT_EQ(StarsShown(), 1);
    Seconds(1);
    EXPECT_EQ(StarsShown(), 3);
    Seconds(0.5);
    EXPECT_TRUE(stars_->isEnd);
    stars_->ea = 5;  // asked for more after the end: nothing more
    Seconds(1);
    EXPECT_EQ(StarsShown(), 3);

    // The down arrow hides the stars and clears isEnd. The count of 5 set above remains, so the
    // second run also shows that the effect stops at its last star.
    input.Key(engine::Time::frameCount() + 1, engine::KeyCode::DownArrow);
    Frames(1);
    EXPECT_EQ(StarsShown(), 0);
    EXPECT_FALSE(stars_->isEnd);
    Seconds(3);
    EXPECT_EQ(StarsShown(), 3) << "more than three asked for stops at the last star";
    EXPECT_TRUE(stars_->isEnd);
}

}  // namespace
}  // namespace starhop
