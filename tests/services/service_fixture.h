#pragma once
// A blank engine, a temporary data folder and fresh stand-ins for every services test; helpers
// to read what the stand-ins recorded and to wait for worker-thread completions.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "services/development.h"
#include "services/do_on_main_thread.h"
#include "services/firebase_manager.h"
#include "services/privacy_consent.h"
#include "services/standin/attribution_service.h"
#include "services/standin/cloud_service.h"
#include "services/standin/engine_analytics.h"
#include "tests/support/engine_test.h"

namespace starhop::testing {

inline std::vector<nlohmann::json> ReadRecord(standin::RecordFile& record) {
    record.Flush();
    std::vector<nlohmann::json> lines;
    std::ifstream in(record.Path());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The recorded lines whose "call" is `call`.
inline std::vector<nlohmann::json> Calls(standin::RecordFile& record, std::string_view call) {
    std::vector<nlohmann::json> found;
    for (auto& line : ReadRecord(record)) {
        if (line.value("call", "") == call) found.push_back(line);
    }
    return found;
}

// Polls (bounded) until `done` holds; worker threads need real time to finish.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class ServiceTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PlayerPrefs::Bind(folder_ / "settings.db");
        PrivacyConsent::Record(true, true);  // a player who accepted; consent tests choose again
        Development::SetActiveLog(true);
        ConfigureStandins(standin::CloudServiceConfig{});
        DoOnMainThread::DiscardPending();
        FirebaseManager::onCheckFirebaseDependencyFinish.Clear();
        FirebaseManager::onRemoteConfigFetchComplete.Clear();
    }
    void TearDown() override {
        standin::CloudService::Instance().Shutdown();
        DoOnMainThread::DiscardPending();
        EngineTest::TearDown();
        FirebaseManager::onCheckFirebaseDependencyFinish.Clear();
        FirebaseManager::onRemoteConfigFetchComplete.Clear();
        Development::SetActiveLog(true);
    }

    static void ConfigureStandins(standin::CloudServiceConfig cloud, standin::AttributionConfig attribution = {}) {
        standin::CloudService::Instance().Configure(std::move(cloud));
        standin::AttributionService::Instance().Configure(attribution);
        standin::EngineAnalytics::Instance().Configure({});
    }

    // Runs frames until a worker thread has queued a main-thread callback and it has run.
    static bool RunUntil(const std::function<bool()>& done) {
        return WaitFor([&] {
            engine::FrameLoop::Tick();
            return done();
        });
    }

    // Creates the remote-config service wrapper with the given modules and waits until it is
    // ready (its readiness callback has run on the main thread).
    static FirebaseManager& StartFirebase(bool analytics, bool remoteConfig = false, bool messaging = false) {
        FirebaseManager& firebase = FirebaseManager::Instance();
        DoOnMainThread::Instance().Initial();
        firebase.enableFirebaseAnalytic = analytics;
        firebase.enableFirebaseRemoteConfig = remoteConfig;
        firebase.enableFirebaseCloudMessage = messaging;
        bool ready = false;
        const engine::ListenerId id =
            FirebaseManager::onCheckFirebaseDependencyFinish.Add([&ready](bool) { ready = true; });
        firebase.Init();
        EXPECT_TRUE(RunUntil([&] { return ready; }));
        FirebaseManager::onCheckFirebaseDependencyFinish.Remove(id);
        return firebase;
    }

    static standin::RecordFile& EngineRecord() { return standin::EngineAnalytics::Instance().record(); }
    static standin::RecordFile& CloudRecord() { return standin::CloudService::Instance().record(); }
    static standin::RecordFile& AttributionRecord() { return standin::AttributionService::Instance().record(); }
};

}  // namespace starhop::testing
