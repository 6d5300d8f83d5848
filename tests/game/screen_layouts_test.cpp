// Every shipped screen lays its layout file onto the widgets its builder makes without one node
// left over (a name that matches no widget would draw a dead look-alike beside the real one), and
// the builders set no value that the layout then replaces: each number has one home.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/ui_layout.h"
#include "screens/scene_flow.h"

namespace starhop {
namespace {

class ShippedScreens : public testing::GameWorldTest {};

TEST_F(ShippedScreens, EveryScreenLaysItsLayoutWithoutAnUnmatchedName) {
    RegisterGame({{0, "First Song", "first.bin", TypeSong::Default, "1#2#3", 0.5F, "", nullptr},
                  {1, "Locked Song", "locked.bin", TypeSong::Ad, "1#2#3", 0.5F, "", nullptr},
                  {2, "Third Song", "third.bin", TypeSong::Default, "1#2#3", 0.5F, "", nullptr}});
    std::vector<std::string> overrides;
    engine::AuditLayoutOverrides(&overrides);
    for (const char* scene : {kLoadingScene, kListSongScene, kLevelScene, kCalibrationScene}) {
        engine::LogCapture log;
        engine::SceneManager::LoadScene(scene);
        Frames(2);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name, scene);
        for (const std::string& line : log.Texts()) EXPECT_EQ(line.rfind("screens:", 0), std::string::npos) << line;
    }
    engine::AuditLayoutOverrides(nullptr);
    for (const std::string& note : overrides) ADD_FAILURE() << note;
}

}  // namespace
}  // namespace starhop
