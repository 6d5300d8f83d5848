/*
 * Plays the result screen from its start to the next scene and checks which panel shows, what the
 * two song slots offer and where the buttons lead. The fixture stores the catalogue and the
 * selected song, then loads a scene whose builder wires up the screen. The offer panel gives way
 * to the replay panel by countdown, by Continue or by declining, and the replay panel then
 * suggests other songs. Choices are read back from PlayerProgressController, previews from
 * SoundManager and changes of scene from SceneManager after one more frame.
 */
#include "screens/ui_game_play_controller.h"

#include <gtest/gtest.h>

#include "level/auto_round.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "tests/screens/screens_fixture.h"

namespace starhop {
namespace {

class ResultScreen : public testing::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        engine::SceneManager::Register(kListSongScene, 0, [] {});
        // Build runs when the scene is loaded and not here, so the catalogue and the selected song
        // set below are in place before the screen exists.
        engine::SceneManager::Register("Result", 1, [] { Build(); });
        engine::SceneManager::Register(kLevelScene, 2, [] {});
        Catalogue(3);
        // With song 1 selected out of 0, 1 and 2, the suggestions are songs 0 and 2, in either
        // order. Tests therefore ask a slot for its idsong and do not assume a position.
        PlayerProgressController::SetMusicPlay(1);
        engine::SceneManager::LoadScene("Result");
        Frames(2);  // loaded at the end of the first frame, started in the second
    }

    static void Build() {
        engine::GameObject& root = engine::GameObject::Create("Canvas");
        // The handles below are filled in after the component is added; that is early enough
        // because the screen starts in the following frame.
        auto& ui = root.AddComponent<UIGamePlayController>();
        ui.score = 321;
        engine::GameObject& offer = engine::GameObject::Create("PanelContinue", &root.transform());
        ui.panelContinue = engine::Handle<engine::GameObject>(&offer);
        ui.btnNothank =
            engine::Handle<engine::GameObject>(&engine::GameObject::Create("BtnNothank", &offer.transform()));
        engine::GameObject& replay = engine::GameObject::Create("PanelReplay", &root.transform());
        ui.panelReplay = engine::Handle<engine::GameObject>(&replay);
        ui.txtNameSong = engine::Handle<engine::Text>(
            &engine::GameObject::Create("Name", &replay.transform()).AddComponent<engine::Text>());
        ui.txtScore = engine::Handle<engine::Text>(
            &engine::GameObject::Create("Score", &replay.transform()).AddComponent<engine::Text>());
        for (std::size_t k = 0; k < 2; ++k) {
            ItemSong& item = ItemSong::Create("Item" + std::to_string(k), &replay.transform());
            // Each slot is handed over twice, as component and as object, and both entries must
            // refer to the same item.
            ui.itemNewSong[k] = engine::Handle<ItemSong>(&item);
            ui.obItemNewSong[k] = engine::Handle<engine::GameObject>(&item.gameObject());
        }
    }
    static UIGamePlayController& Ui() { return *UIGamePlayController::Instance(); }
    static bool Shown(const engine::Handle<engine::GameObject>& o) { return o.Get()->activeSelf(); }
};

TEST_F(ResultScreen, LeftAloneTheReplayPanelFollowsTheOfferAfterSixSeconds) {
    EXPECT_TRUE(Shown(Ui().panelContinue));
    EXPECT_FALSE(Shown(Ui().btnNothank));
    EXPECT_FALSE(Shown(Ui().panelReplay));
    Seconds(3);
    EXPECT_TRUE(Shown(Ui().btnNothank));
    // 3 + 2.9 = 5.9 s is just short of the six-second countdown; the 0.2 s after it lead to 6.1 s,
    // past its end.
    Seconds(2.9);
    EXPECT_FALSE(Shown(Ui().panelReplay));
    Seconds(0.2);
    EXPECT_TRUE(Shown(Ui().panelReplay));
    EXPECT_FALSE(Shown(Ui().panelContinue));
    EXPECT_EQ(Ui().txtNameSong.Get()->text, "Song 1");
    EXPECT_EQ(Ui().txtScore.Get()->text, "321");
    EXPECT_TRUE(ButtonClicks().empty()) << "this screen reports no events";
}

TEST_F(ResultScreen, ContinueShowsTheReplayPanelAtOnceAndTheCountdownThenDoesNothing) {
    // One second in, the countdown is still running when Continue is clicked.
    Seconds(1);
    engine::LogCapture log;
    Ui().btnContinueClick();
    EXPECT_TRUE(Shown(Ui().panelReplay));
    EXPECT_FALSE(Shown(Ui().panelContinue));
    EXPECT_NE(Ui().itemNewSong[0].Get()->idsong, 1);
    EXPECT_NE(Ui().itemNewSong[1].Get()->idsong, 1);
    Ui().panelReplay.Get()->SetActive(false);  // would show again if the countdown still acted
    // This reaches seven seconds in all, beyond the moment at which a countdown still in force
    // would bring the panel back.
    Seconds(6);
    EXPECT_FALSE(Shown(Ui().panelReplay));
    EXPECT_EQ(log.Count("GameOver"), 2) << "Continue logs it once itself and once in GameOver";
}

TEST_F(ResultScreen, ALockedSuggestionIsRememberedThenUnlockedWithoutAVideoThenPlayed) {
    // Both candidates are locked, so the first slot shows the Ad caption whichever of the two
    // songs it holds. The kinds are stored before the panel opens, because the slots are filled by
    // then.
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::setTypeMusic(2, TypeSong::Ad);
    Ui().btnNothankClick();
    ItemSong& slot = *Ui().itemNewSong[0].Get();
    EXPECT_EQ(slot.PlayCaption()->text, "Ad");
    slot.btnPlayGame.Get()->Click();
    EXPECT_EQ(Ui().idSongNew, slot.idsong);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(slot.idsong), TypeSong::Ad) << "only remembered";

    // One button does two jobs in turn: the first press writes Default as the remembered song's
    // kind, and the second selects that song and loads a scene.
    Ui().btnPlayNewSongClick();
    EXPECT_TRUE(Ui().viewVideoUnlockSong);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(slot.idsong), TypeSong::Default);
    Ui().btnPlayNewSongClick();
    EXPECT_EQ(PlayerProgressController::MusicPlay(), slot.idsong);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Result") << "reloaded by its build index";
}

TEST_F(ResultScreen, TheBackgroundPreviewsEvenALockedSongAndThePlayButtonLoadsTheLevel) {
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    Ui().btnNothankClick();
    ItemSong& slot0 = *Ui().itemNewSong[0].Get();
    ItemSong& slot1 = *Ui().itemNewSong[1].Get();
    // Song 0 is the locked one but may sit in either slot, so the pair is told apart by id.
    ItemSong& locked = slot0.idsong == 0 ? slot0 : slot1;
    ItemSong& open = slot0.idsong == 0 ? slot1 : slot0;
    EXPECT_EQ(open.PlayCaption()->text, "") << "an unlocked caption is left as built";
    locked.btnBgSong.Get()->Click();
    // 0 is the locked song's id, so the preview started in spite of the lock.
    EXPECT_EQ(SoundManager::Instance()->idOldPlaying, 0);
    EXPECT_TRUE(locked.btnPlayMusic.Get()->GetComponent<AutoRound>()->isRound);
    open.btnPlayGame.Get()->Click();
    // The open slot holds song 2, as 0 is locked and 1 was just played.
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 2);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 2);
}

}  // namespace
}  // namespace starhop
