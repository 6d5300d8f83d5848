#pragma once
// A blank engine with a temporary settings store and data folder, quiet logs and a fresh
// engine-analytics stand-in: the common ground of the tests that run the game's scenes.
#include <gtest/gtest.h>

#include <optional>

#include "ads/ads_iron_source.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "services/standin/engine_analytics.h"
#include "tests/engine/temp_folder.h"

namespace starhop::testing {

class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Reset();
        engine::SetLogToStderr(false);
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        engine::SetDataDirOverride(folder_.path());
        standin::EngineAnalytics::Instance().Configure({});
    }
    void TearDown() override {
        engine::Input::SetSource(nullptr);
        engine::SetDataDirOverride({});
        engine::FrameLoop::Reset();
        engine::PlayerPrefs::Reset();
        AdsIronSource::SetStandInConfigOverride(std::nullopt);
        engine::SetLogToStderr(true);
    }

    engine::testing::TempFolder folder_;
};

}  // namespace starhop::testing
