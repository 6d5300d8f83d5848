// The start-up scene: the services start from the build-settings asset, the ad mediator is
// initialised with the settings' ad-network key a tenth of a second later, and the same started
// services still answer after the song list has replaced the start-up scene.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include "ads/ad_helper.h"
#include "console/developer_console.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "game/scene_registration.h"
#include "game/startup_objects.h"
#include "screens/fps_display.h"
#include "services/analytic_service.h"
#include "services/firebase_manager.h"
#include "services/game_initial_manager.h"
#include "services/standin/engine_analytics.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

class StartupScene : public testing::GameWorldTest {};

TEST_F(StartupScene, ServicesStartFromTheBuildSettingsAndOutliveTheStartupScene) {
    auto content = std::make_shared<GameContent>();
    auto catalogue = std::make_shared<DataSong>();
    catalogue->songs.push_back({0, "Test Song", "test.bin", TypeSong::Default, "1#2.5#4", 0.5F, "", nullptr});
    content->catalogue = catalogue;
    RegisterScenes(content);

    engine::LogCapture log;
    ASSERT_TRUE(engine::FrameLoop::Boot());
    ASSERT_NE(engine::FindFirstObjectByType<GameInitialManager>(), nullptr);
    engine::FrameLoop::RunFrames(12);  // past the 0.1 s service routine
    ASSERT_NE(GameInitialManager::Instance().InitSettingData(), nullptr) << "the shipped build settings are read";
    EXPECT_FALSE(GameInitialManager::Instance().ErrorConfig());
    EXPECT_TRUE(log.Contains("GameInitialManager->Finish Initilal all third party services"));
    ASSERT_NE(AdHelper::Instance(), nullptr);
    EXPECT_NE(DeveloperConsole::Live(), nullptr);

    engine::Handle<FirebaseManager> firebase(&FirebaseManager::Instance());
    engine::Handle<GameInitialManager> startup(&GameInitialManager::Instance());
    engine::SceneManager::LoadScene(kListSongScene);
    engine::FrameLoop::Tick();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    EXPECT_TRUE(firebase) << "the song list and the levels report through the started wrapper";
    EXPECT_TRUE(startup);

    engine::SceneManager::LoadScene(0);  // opening the start-up scene again adds no second set
    engine::FrameLoop::Tick();
    std::vector<GameInitialManager*> managers;
    engine::FindObjectsByType(managers);
    EXPECT_EQ(managers.size(), 1u);
}

TEST_F(StartupScene, TheConsoleSwitchesTheFrameRateOverlayAndTheSwitchIsKept) {
    EnsureStartupServices();
    engine::FrameLoop::Tick();
    DeveloperConsole* console = DeveloperConsole::Live();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(FPSDisplay::Shown()) << "off for a player who never asked";
    EXPECT_EQ(console->Execute("fps on"), "Frame-rate overlay on");
    EXPECT_TRUE(FPSDisplay::Shown());
    EXPECT_EQ(console->Execute("fps"), "Frame-rate overlay off");
    EXPECT_EQ(console->Execute("fps maybe"), "Fps takes on or off");
    EXPECT_FALSE(FPSDisplay::Shown());
}

}  // namespace
}  // namespace starhop
