#pragma once
// The screens' test ground (a blank engine, a temporary settings store and data folder, quiet
// logs, a fresh engine-analytics stand-in) plus what the game's scenes add: scripted input and
// the stand-in ad network.
#include <gtest/gtest.h>

#include <optional>

#include "ads/ads_iron_source.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "services/standin/engine_analytics.h"
#include "tests/screens/screens_fixture.h"

namespace starhop::testing {

class GameWorldTest : public ScreensTest {
protected:
    void TearDown() override {
        engine::Input::SetSource(nullptr);
        AdsIronSource::SetStandInConfigOverride(std::nullopt);
        ScreensTest::TearDown();
    }

    // A stand-in ad network whose rewarded video is available at once, opens after
    // `openLatency` and plays for `showLength` seconds.
    static void UseRewardedVideoNetwork(double openLatency, double showLength) {
        standin::AdNetworkConfig network;
        network.rewardedVideo.availability = {{0.0, true}};
        network.rewardedVideo.openLatency = openLatency;
        network.rewardedVideo.showLength = showLength;
        AdsIronSource::SetStandInConfigOverride(network);
    }
};

}  // namespace starhop::testing
