// The level with the game's ads: the continue after a death is paid by a rewarded video from
// the stand-in network, the game waits behind the video, and the ad steps reach the analytics.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include "ads/ad_helper.h"
#include "ads/ad_requests.h"
#include "ads/ads_iron_source.h"
#include "ads/ads_setting_manager.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "game/scene_registration.h"
#include "game/song_clips.h"
#include "level/game_manager.h"
#include "level/player_controller.h"
#include "level/pooler_manager.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "services/standin/engine_analytics.h"
#include "tests/services/service_fixture.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

class LevelWithAds : public testing::GameWorldTest {
protected:
    // A fatal assertion in the base SetUp returns from that function alone, so the check here
    // stops the rest of the setup. The default network opens a video after 0.5 s and plays it for
    // 4 s; a test that wants other times sets them before booting.
    void SetUp() override {
        GameWorldTest::SetUp();
        if (HasFatalFailure()) return;
        UseRewardedVideoNetwork(0.5, 4.0);
    }

    // Counts over the whole record of the test so far. To see whether something new was sent, take
    // the count before and after, as the song_start check does.
    static int CountOf(const std::string& name) {
        int n = 0;
        for (const auto& e : testing::Calls(standin::EngineAnalytics::Instance().record(), "custom_event")) {
            n += e["name"] == name ? 1 : 0;
        }
        return n;
    }

    // Boots the game with its ads, opens the level and lets the runner die on a car; the continue
    // is offered 2.1 s later.
    CanvasController& BootAndDie() {
        std::vector<Song> songs;
        for (int i = 0; i < 3; ++i)
            songs.push_back({i, "Song " + std::to_string(i), "", TypeSong::Default, "1#2.5#4#5.5", 0.5F, "", nullptr});
        // The scenes have to be registered before Boot(), which runs the loading scene. That scene
        // creates the ad objects, so AdHelper can be initialized only after the boot.
        RegisterGame(std::move(songs));
        EXPECT_TRUE(engine::FrameLoop::Boot());
        AdHelper::Instance()->Initialize("app-key", nullptr);
        Seconds(3);
        PlayerProgressController::SetMusicPlay(0);
        engine::Input::SetSource(&input_);
        // Seeded right before the level loads, so the map that is spawned while it is built is the
        // same on each run of the test.
        engine::Random::InitState(3);
        engine::SceneManager::LoadScene(kLevelScene);
        Seconds(2.0 / 60);
        // The cars spawned with the first beats are put away, so the runner cannot die before the
        // test's own car gets its contact.
        for (const auto& handle : PoolerManager::Instance().listCarPooler) {
            if (engine::GameObject* item = handle.Get()) item->SetActive(false);
        }
        // Scripted input is keyed by frame number, and the next frame to be polled is the current
        // count plus one. The tap starts the run and half a second of it is played.
        input_.Tap(engine::Time::frameCount() + 1, {540, 500});
        Seconds(0.5);
        engine::GameObject* car =
            PoolerManager::Instance().GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1);
        // The contact is reported by hand below, so the death happens at a known moment instead of
        // depending on where the runner meets the car.
        car->transform().SetPosition({0, 0.4F, 3});
        PlayerController::ins.Get()->OnItemContact(*car);
        Seconds(2.1);
        return CanvasController::Instance();
    }

    engine::ScriptedInput input_;
};

TEST_F(LevelWithAds, ContinueIsPaidByARewardedVideoWhileTheGameWaits) {
    RegisterGame({{0, "Test Song", "test.bin", TypeSong::Ad, "1#2.5#4#5.5", 0.5F, "", nullptr}});
    ASSERT_TRUE(engine::FrameLoop::Boot());  // the loading scene brings the ad objects
    ASSERT_NE(AdsSettingManager::Instance(), nullptr);
    AdHelper::Instance()->Initialize("app-key", nullptr);
    Seconds(3);

    PlayerProgressController::SetMusicPlay(0);
    engine::Input::SetSource(&input_);
    engine::Random::InitState(3);
    engine::SceneManager::LoadScene(kLevelScene);
    Seconds(2.0 / 60);
    ASSERT_NE(AdHelper::Instance(), nullptr) << "the ad objects outlive the scene change";
    for (const auto& handle : PoolerManager::Instance().listCarPooler) {
        if (engine::GameObject* item = handle.Get()) item->SetActive(false);
    }
    input_.Tap(engine::Time::frameCount() + 1, {540, 500});
    Seconds(0.5);
    engine::GameObject* car =
        PoolerManager::Instance().GetMapObjectItem("CarBlue", TypeMapObjectItem::Car, Theme::Theme1);
    car->transform().SetPosition({0, 0.4F, 3});
    PlayerController::ins.Get()->OnItemContact(*car);
    CanvasController& hud = CanvasController::Instance();
    // The ad side must have hooked itself into the HUD by now. The continue button asks for its
    // video through this function.
    ASSERT_TRUE(static_cast<bool>(hud.requestRewardedVideoForContinue));
    Seconds(2.1);
    hud.btnContinueClick();
    // Counted from the click, the video opens at 0.5 s and ends at 4.5 s. One second in it covers
    // the game, and the check after four more seconds comes past its end.
    Seconds(1.0);
    EXPECT_TRUE(engine::FrameLoop::IsSuspended()) << "the video covers the game";
    Seconds(4.0);
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
    EXPECT_FALSE(hud.panelContinue.Get()->activeSelf()) << "the watched video granted the continue";
    EXPECT_TRUE(hud.startPanel.Get()->activeSelf());

    std::vector<std::string> adEvents;
    for (const auto& e : testing::Calls(standin::EngineAnalytics::Instance().record(), "custom_event")) {
        const std::string name = e["name"];
        if (name.starts_with("videoads_")) adEvents.push_back(name);
    }
    // The order matters as well as the names, so the whole list is compared. One watched video
    // gives two show steps between the click and the end.
    EXPECT_EQ(adEvents, (std::vector<std::string>{"videoads_enter", "videoads_click", "videoads_show", "videoads_show",
                                                  "videoads_end", "videoads_finish"}));

    // The second death ends the run; the pacing hears of it (an early death, the gate still shut).
    ASSERT_EQ(AdsSettingManager::Instance()->CountDieEarly(), 1);
    // The granted continue leads back to the start panel, so a new tap is needed before the
    // resumed run can die.
    input_.Tap(engine::Time::frameCount() + 1, {540, 500});
    Seconds(0.2);
    // The continue put the car that killed the runner away. It is switched on again to be met a
    // second time, and this death asks for the result at once because the run's continue is spent.
    car->SetActive(true);
    PlayerController::ins.Get()->OnItemContact(*car);
    ASSERT_TRUE(hud.resultRequested);
    Seconds(0.1);
    EXPECT_EQ(AdsSettingManager::Instance()->CountDieEarly(), 2);
    EXPECT_EQ(CountOf("fullads_enter"), 0);
}

// The video outlives the level: once the player turned the continue down, its late completion
// neither revives the runner over the result panel nor reaches a controller that is gone.
TEST_F(LevelWithAds, AVideoThatEndsAfterNoThanksChangesNothing) {
    // Replaces the fixture's 4 s video with one of 6 s. It has to happen before BootAndDie(),
    // which starts the ads.
    UseRewardedVideoNetwork(0.5, 6.0);
    CanvasController& hud = BootAndDie();
    Seconds(3.0);  // No thanks shows
    hud.btnContinueClick();
    Seconds(0.5);
    ASSERT_TRUE(engine::FrameLoop::IsSuspended()) << "the video is playing";
    // The handler is called directly while the video still covers the game, as the player's
    // refusal arriving in the middle of it.
    hud.btnNothankClick();
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    // Taken after the refusal, so that the comparison at the end notices a run started by the late
    // video or by the tap.
    const int starts = CountOf("song_start");
    Seconds(7.0);
    ASSERT_FALSE(engine::FrameLoop::IsSuspended()) << "the video was watched to its end";
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_FALSE(hud.startPanel.Get()->activeSelf()) << "no continue over the result panel";
    EXPECT_EQ(GameManager::Instance().outcome, "dead");
    input_.Tap(engine::Time::frameCount() + 1, {540, 500});
    Seconds(0.5);
    EXPECT_EQ(CountOf("song_start"), starts) << "a tap does not restart the run";
}

TEST_F(LevelWithAds, NoThanksTakesBackAVideoThatIsNotYetOnScreen) {
    // The video needs 2 s to open and is declined after 0.5 s, so the refusal falls between the
    // request and the opening.
    UseRewardedVideoNetwork(2.0, 4.0);
    CanvasController& hud = BootAndDie();
    Seconds(3.0);  // No thanks shows
    hud.btnContinueClick();
    Seconds(0.5);
    ASSERT_FALSE(engine::FrameLoop::IsSuspended()) << "the video takes 2 s to open";
    hud.btnNothankClick();
    // Thirty steps of 0.1 s cover 3 s, well past the moment the video would have opened. Checking
    // at each step also tells when it appeared.
    for (int k = 0; k < 30; ++k) {
        Seconds(0.1);
        ASSERT_FALSE(engine::FrameLoop::IsSuspended()) << "no video over the result panel, " << k;
    }
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_FALSE(hud.startPanel.Get()->activeSelf());
}

TEST_F(LevelWithAds, ALateVideoDeclinedWithNoThanksNeverPlaysOverTheResultPanel) {
    UseRewardedVideoNetwork(5.0, 4.0);  // opens after the mediator's 3 s time-out
    CanvasController& hud = BootAndDie();
    Seconds(3.0);
    hud.btnContinueClick();
    Seconds(3.5);  // timed out: the stand-in interstitial was refused and No thanks is offered
    ASSERT_TRUE(hud.btnNothank.Get()->activeSelf());
    hud.btnNothankClick();
    ASSERT_TRUE(hud.endgamePanel.Get()->activeSelf());
    bool covered = false;
    // Forty steps of 0.25 s make 10 s. The video would open about 1.5 s into them and last 4 s, so
    // sampling by quarter seconds cannot miss it.
    for (int i = 0; i < 40; ++i) {
        Seconds(0.25);
        covered = covered || engine::FrameLoop::IsSuspended();
    }
    EXPECT_FALSE(covered) << "the video was withdrawn";
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_EQ(GameManager::Instance().outcome, "dead");
}

TEST_F(LevelWithAds, AVideoThatEndsAfterTheLevelClosedReachesNoController) {
    UseRewardedVideoNetwork(0.5, 6.0);
    CanvasController& hud = BootAndDie();
    Seconds(3.0);
    hud.btnContinueClick();
    Seconds(0.5);
    hud.btnNothankClick();
    // Home is pressed while the video is still running, so the level's controllers are gone by the
    // time it reports its end.
    hud.homeButton.Get()->Click();
    Seconds(0.1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    Seconds(7.0);  // the video closes and answers; under AddressSanitizer a stale controller shows
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
}

TEST_F(LevelWithAds, WithoutAVideoToShowTheOfferSaysSoAndTheCountdownGoesOn) {
    standin::AdNetworkConfig network;
    // From time 0 the network has no rewarded video, so the request is turned down at the click
    // instead of timing out.
    network.rewardedVideo.availability = {{0.0, false}};
    AdsIronSource::SetStandInConfigOverride(network);
    CanvasController& hud = BootAndDie();
    hud.btnContinueClick();
    EXPECT_TRUE(hud.noVideoNote.Get()->activeSelf());
    EXPECT_TRUE(hud.btnNothank.Get()->activeSelf()) << "the way out is there at once";
    EXPECT_FALSE(hud.viewVideoContineu);
    // The offer came up 2 s after the death and its countdown runs 6 s, so 8.1 s after the death
    // it is over. Declining a video must not stop it here.
    Seconds(6.0);
    EXPECT_TRUE(hud.resultRequested) << "the countdown still ends the run";
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
}

}  // namespace
}  // namespace starhop
