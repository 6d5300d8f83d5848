#pragma once
// A blank engine with stored progress, a song catalogue behind a SoundManager and the engine
// analytics recorder, for the result screens.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio_source.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "level/sound_manager.h"
#include "services/privacy_consent.h"
#include "services/standin/engine_analytics.h"
#include "tests/services/service_fixture.h"

namespace starhop::testing {

class ScreensTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        PrivacyConsent::Record(true, true);  // a player who accepted; consent tests choose again
        standin::EngineAnalytics::Instance().Configure({});
    }

    // A SoundManager holding `songs` songs named "Song 0", "Song 1", ...
    SoundManager& Catalogue(int songs) {
        auto data = std::make_shared<DataSong>();
        for (int i = 0; i < songs; ++i) {
            Song song;
            song.id = i;
            song.s_Name = "Song " + std::to_string(i);
            data->songs.push_back(song);
        }
        if (SoundManager* kept = SoundManager::Instance()) {
            kept->dataSong = data;
            return *kept;
        }
        engine::GameObject& object = engine::GameObject::Create("SoundManager");
        auto& sound = object.AddComponent<SoundManager>();
        sound.dataSong = data;
        sound.music = engine::Handle<engine::AudioSource>(&object.AddComponent<engine::AudioSource>());
        SoundManager::SetInstance(&sound);
        return sound;
    }

    // Values of the "button_click" events sent so far, in order.
    static std::vector<std::string> ButtonClicks() {
        std::vector<std::string> values;
        for (const auto& e : Calls(standin::EngineAnalytics::Instance().record(), "custom_event")) {
            if (e["name"] != "button_click") continue;
            for (const auto& [key, value] : e["params"].items()) values.push_back(key);
        }
        return values;
    }
};

}  // namespace starhop::testing
