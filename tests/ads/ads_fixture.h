/*
 * Gives the ad tests a base class that swaps the game's services for lambdas writing into the
 * fixture's own members. A test moves simulated time with RunSeconds and then reads what was
 * recorded through the query helpers. Changes to network have to be made before the provider is
 * created; StartMediator hands it over again so that edits made after SetUp count. It also drops
 * what start-up recorded, so a test sees only the events it causes itself.
 */
#pragma once
// A blank engine on the fixed clock, a temporary data folder, captured log lines and a recorder
// of ad events and user-property counters; the stand-in ad network's configuration is set per
// test before the mediator creates its provider.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_helper.h"
#include "ads/ad_services.h"
#include "ads/ads_iron_source.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/time.h"
#include "tests/support/engine_test.h"

namespace starhop::testing {

// params is empty when the hook received a null pointer, which keeps an event without a map
// distinct from one with an empty map.
struct RecordedEvent {
    std::string name;
    std::optional<AdEventParams> params;
};

// A stand-in configuration that answers quickly and always fills.
inline standin::AdNetworkConfig FastNetwork() {
    standin::AdNetworkConfig config;
    // Fields not set here keep their defaults. With these numbers an interstitial that must first
    // be loaded closes about 0.5 + 0.1 + 2.0 = 2.6 s after the request.
    config.interstitial.loadLatency = 0.5;
    config.interstitial.openLatency = 0.1;
    config.interstitial.showLength = 2.0;
    config.rewardedVideo.loadLatency = 0.5;
    config.rewardedVideo.openLatency = 0.5;
    config.rewardedVideo.showLength = 4.0;
    config.banner.loadLatency = 0.2;
    return config;
}

class AdsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AdServiceHooks hooks;
        // The map is copied, so a recorded event does not depend on the caller's map staying
        // alive.
        hooks.logEvent = [this](const std::string& name, const AdEventParams* params) {
            events.push_back(RecordedEvent{name, params ? std::optional<AdEventParams>(*params) : std::nullopt});
        };
        hooks.addCount = [this](AdCounter counter) { ++counters[counter]; };
        hooks.setUid = [this](const std::string& uid) { uids.push_back(uid); };
        // Reads the member at each call, so a test can change buildSettings after SetUp and the
        // next query sees it.
        hooks.buildSettings = [this] { return buildSettings; };
        AdServices::Install(std::move(hooks));
        AdsIronSource::SetStandInConfigOverride(network);
    }

    void TearDown() override {
        // The engine goes down while the hooks are still installed, so anything reported during
        // teardown still reaches live members. The hooks hold this and must be gone before the
        // fixture is destroyed.
        EngineTest::TearDown();
        AdsIronSource::SetStandInConfigOverride(std::nullopt);
        AdServices::Uninstall();
    }

    // Creates the mediator, initialises it and lets the provider finish its start-up
    // (interstitial preloaded, rewarded videos initialised).
    AdHelper& StartMediator(std::vector<std::string> providers = {"IronSource"}) {
        AdsIronSource::SetStandInConfigOverride(network);
        AdHelper& helper = engine::GameObject::Create("Ads").AddComponent<AdHelper>();
        helper.adsProviders = std::move(providers);
        helper.Initialize("app-key", nullptr);
        // The preload begins at about 1 s and the rewarded videos at 2 s, each with a 0.5 s load,
        // so 3 s covers both.
        RunSeconds(3.0);
        events.clear();
        counters.clear();
        return helper;
    }

    // The cast gives null for a provider of another type.
    [[nodiscard]] AdsIronSource* Provider(AdHelper& helper) const {
        return dynamic_cast<AdsIronSource*>(helper.GetAdsProvider("IronSource"));
    }

    static void RunSeconds(double seconds) {
        // Frame steps added up in floating point can land a hair below the target; the small
        // margin keeps that from costing an extra frame. Only whole frames run, so the clock may
        // stop slightly past the requested time.
        const double until = engine::Time::realtimeAsDouble() + seconds - 1e-9;
        while (engine::Time::realtimeAsDouble() < until) engine::FrameLoop::Tick();
    }

    [[nodiscard]] std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const RecordedEvent& event : events) names.push_back(event.name);
        return names;
    }
    [[nodiscard]] int CountEvent(const std::string& name) const {
        int n = 0;
        for (const RecordedEvent& event : events) n += event.name == name ? 1 : 0;
        return n;
    }
    // Returns the first match, or null if there is none. The pointer goes into events, so running
    // more frames or clearing the list can invalidate it.
    [[nodiscard]] const RecordedEvent* FindEvent(const std::string& name) const {
        for (const RecordedEvent& event : events) {
            if (event.name == name) return &event;
        }
        return nullptr;
    }
    [[nodiscard]] int Count(AdCounter counter) const {
        // A lookup with find leaves the map unchanged; a counter that was never raised counts as
        // 0.
        const auto found = counters.find(counter);
        return found == counters.end() ? 0 : found->second;
    }

    engine::LogCapture log;
    standin::AdNetworkConfig network = FastNetwork();
    AdsBuildSettings buildSettings;
    std::vector<RecordedEvent> events;
    std::map<AdCounter, int> counters;
    std::vector<std::string> uids;
};

}  // namespace starhop::testing
