#pragma once
// The screens' test ground (a blank engine, a temporary settings store and data folder, quiet
// logs, a fresh engine-analytics stand-in) plus what the game's scenes add: scripted input and
// the stand-in ad network.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ads/ads_iron_source.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "game/game_content.h"
#include "game/scene_registration.h"
#include "game/song_clips.h"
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

    // The game's scenes over a catalogue of `songs`, each given its clip.
    static std::shared_ptr<GameContent> RegisterGame(std::vector<Song> songs) {
        auto content = std::make_shared<GameContent>();
        auto catalogue = std::make_shared<DataSong>();
        catalogue->songs = std::move(songs);
        GiveSongsClips(*catalogue, 0);
        content->catalogue = catalogue;
        RegisterScenes(content);
        return content;
    }
};

}  // namespace starhop::testing
