/*
 * Builds a start-up scene and steps frames to check the start-up sequence: settings are read from
 * a JSON text, and after a short delay the ad, attribution and analytics services are set up and
 * the console is shown or hidden. Unusable settings stop that sequence, though the cloud service
 * is still started. The ad and console steps are observed through hooks that the fixture
 * registers, the others through the captured log and the record files. Further tests cover the
 * attribution component by itself and the shipped settings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/game_object.h"
#include "services/analytic_service.h"
#include "services/apps_flyer_service.h"
#include "services/game_initial_manager.h"
#include "services/startup_hooks.h"
#include "services/user_properties_tracker.h"
#include "tests/services/service_fixture.h"

namespace starhop {
namespace {

using testing::Calls;

// Compared with the logged line as a whole, so it has to match the manager's text letter for
// letter, odd spelling included.
constexpr const char* kConfigError =
    "GameInitialManager->Vel Cannot Initial any Service dueto Error setting Json, please drag "
    "BuildGame/BuildSetting.json to GameInitialManager->settingJson";

// Registers hooks that write into its own fields, so a test can read afterwards what start-up
// passed to the ad and console code.
class GameInitialManagerTest : public testing::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        StartupHooks::RegisterAdMediatorInitializer([this](const std::string& key, UserPropertiesTracker* given) {
            adKeys.push_back(key);
            adTracker = given;
        });
        StartupHooks::RegisterConsoleVisibility([this](bool show) { consoleShown = show; });
    }
    void TearDown() override {
        // The hooks hold a pointer to this fixture. Left registered, they would write into a
        // destroyed object when a later test starts the manager.
        StartupHooks::Clear();
        ServiceTest::TearDown();
    }

    // The start-up scene: the service objects, the console holder and the manager.
    GameInitialManager& BuildScene(std::optional<std::string> settings, bool remoteConfig = false) {
        engine::GameObject& services = engine::GameObject::Create("Services");
        FirebaseManager& firebase = services.AddComponent<FirebaseManager>();
        firebase.enableFirebaseAnalytic = true;
        firebase.enableFirebaseRemoteConfig = remoteConfig;
        tracker = &services.AddComponent<UserPropertiesTracker>();
        services.AddComponent<AppsFlyerService>();
        console = &engine::GameObject::Create("GMCommand");
        GameInitialManager& manager = services.AddComponent<GameInitialManager>();
        // Without a value the field is left untouched, which is the case of no asset at all; an
        // empty string still gives an asset, but one with no text. This field and gmCommand are
        // set after AddComponent has returned, so the manager must not need them before the first
        // frame.
        if (settings) manager.settingJson = engine::TextAsset{"BuildGame/BuildSetting.json", *settings};
        manager.gmCommand = console;
        return manager;
    }
    // The start-up sequence's own warning lines, without those of the service's answers, which
    // arrive from worker threads at their own time.
    static std::vector<std::string> Warnings(const engine::LogCapture& capture) {
        std::vector<std::string> lines;
        for (const auto& line : capture.Lines()) {
            // "Appsflyer Init:" is logged at another severity, so it does not appear here even
            // when a start writes it.
            if (line.severity != engine::LogSeverity::Warning) continue;
            if (line.text == "GameInitialManager->SetDefaultValueForRemoteConfig" ||
                line.text.starts_with("GameInitialManager->OnRemoteConfigFetchComplete:") ||
                line.text.starts_with("Get Remote Config ==>")) {
                continue;
            }
            lines.push_back(line.text);
        }
        return lines;
    }

    // One entry for each call of the ad hook, so a repeated initialisation would show as a second
    // key.
    std::vector<std::string> adKeys;
    UserPropertiesTracker* adTracker = nullptr;
    UserPropertiesTracker* tracker = nullptr;
    // Empty until the console hook is called, which keeps "never called" apart from "called with
    // false".
    std::optional<bool> consoleShown;
    engine::GameObject* console = nullptr;
};

TEST_F(GameInitialManagerTest, FullStartInitialisesEveryServiceInOrderAfterATenthOfASecond) {
    engine::LogCapture capture;
    GameInitialManager& manager = BuildScene(R"({"ironsrc_android_key": "ad-key", "appsflyer_dev_key": "dev-secret-key",
                                                 "enable_gm_tool": false})");
    // Five frames are about 0.083 s, still under the tenth of a second.
    engine::FrameLoop::RunFrames(5);  // 5/60 s: not yet
    EXPECT_TRUE(adKeys.empty());
    EXPECT_FALSE(capture.Contains("GameInitialManager->GameInitialManager:InitialService"));
    // Eight frames in all are about 0.133 s, so the delay has run out.
    engine::FrameLoop::RunFrames(3);
    EXPECT_EQ(adKeys, std::vector<std::string>{"ad-key"});
    // The ad code must be given the tracker that is in the scene, not a new one.
    EXPECT_EQ(adTracker, tracker);
    EXPECT_FALSE(console->activeSelf());
    EXPECT_EQ(consoleShown, false);
    EXPECT_FALSE(manager.ErrorConfig());
    EXPECT_EQ(Warnings(capture),
              (std::vector<std::string>{"GameInitialManager->GameInitialManager:InitialService",
                                        "GameInitialManager->Finish Initilal all third party services"}));
    EXPECT_TRUE(capture.Contains("Appsflyer Init:"));
    EXPECT_TRUE(AnalyticService::Instance().IsInitAppFlyerSuccess());

    // The order counts: key and app id are set before initialize, and the launch and the opening
    // event are tracked only after it.
    std::vector<std::string> calls;
    for (const auto& line : testing::ReadRecord(AttributionRecord())) calls.push_back(line["call"]);
    EXPECT_EQ(calls, (std::vector<std::string>{"set_developer_key", "set_app_id", "initialize", "get_conversion_data",
                                               "track_app_launch", "track_rich_event"}));
    const auto open = Calls(AttributionRecord(), "track_rich_event").at(0);
    EXPECT_EQ(open["name"], "af_open_session");
    // The count is sent as the text "1", not as a number, and the comparison tells the two apart.
    EXPECT_EQ(open["params"], nlohmann::json::parse(R"({"af_count":"1"})"));
    EXPECT_EQ(Calls(AttributionRecord(), "get_conversion_data").at(0)["receiver"], "StartUp");
    // The raw file is searched instead of the parsed calls, so the key would be found under
    // whatever field it was written.
    std::stringstream record;
    record << std::ifstream(AttributionRecord().Path()).rdbuf();
    EXPECT_EQ(record.str().find("dev-secret-key"), std::string::npos) << "the key is never recorded";
    for (const auto& text : capture.Texts()) EXPECT_EQ(text.find("dev-secret-key"), std::string::npos) << text;
    EXPECT_FALSE(Calls(CloudRecord(), "check_dependencies").empty());
}

TEST_F(GameInitialManagerTest, UnusableSettingsStopStartUpAfterTheServiceCheck) {
    struct Case {
        std::optional<std::string> text;
        bool exceptionLine;
    };
    // An absent asset, an empty text and "null" give no settings but raise no exception. Text cut
    // off in the middle, or a string where a boolean belongs, does raise one and adds a line about
    // it.
    const Case cases[] = {{std::nullopt, false},
                          {"", false},
                          {"null", false},
                          {"{\"enable_gm_tool\": tru", true},
                          {R"({"enable_gm_tool": "yes"})", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("<no asset>"));
        // Every case shares one fixture, so the engine state and the recorded ad keys are emptied
        // before the next scene is built.
        engine::FrameLoop::Reset();
        engine::LogCapture capture;
        adKeys.clear();
        GameInitialManager& manager = BuildScene(c.text);
        // Ten frames are about 0.167 s. That is past the start-up delay, so an ad key that is
        // missing now was held back and is not just late.
        engine::FrameLoop::RunFrames(10);
        EXPECT_TRUE(manager.ErrorConfig());
        EXPECT_TRUE(manager.IsCanShowLog());
        EXPECT_EQ(Warnings(capture), std::vector<std::string>{kConfigError});
        int exceptionLines = 0;
        for (const auto& text : capture.Texts()) {
            if (text.starts_with("Vel GameInitialManager Exception:")) {
                ++exceptionLines;
                // The line has to name the asset, so that whoever reads the log knows which
                // settings to look at.
                EXPECT_NE(text.find("BuildGame/BuildSetting.json"), std::string::npos) << text;
            }
        }
        EXPECT_EQ(exceptionLines, c.exceptionLine ? 1 : 0);
        EXPECT_TRUE(adKeys.empty());
        EXPECT_FALSE(capture.Contains("Appsflyer Init:"));
        // The console is hidden although no settings could be read, while logging stays on so that
        // the error can be seen.
        EXPECT_FALSE(console->activeSelf());
        EXPECT_TRUE(Development::isActiveLog);
    }
    EXPECT_FALSE(Calls(CloudRecord(), "check_dependencies").empty()) << "the service is still started";
}

TEST_F(GameInitialManagerTest, APartialRecordKeepsTheDefaults) {
    // Only this one field is given; the checks below show what each of the others holds when the
    // text does not mention it.
    GameInitialManager& manager = BuildScene(R"({"enable_gm_tool": true})");
    engine::FrameLoop::RunFrames(8);
    const InitialSettingData* data = manager.InitSettingData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->is_banner_active);
    EXPECT_TRUE(data->is_intertitial_reward_active);
    EXPECT_TRUE(data->enable_log_analytics);
    EXPECT_TRUE(data->enable_appsflyer);
    EXPECT_EQ(data->android_project_android_name, "BuildGame");
    EXPECT_EQ(data->android_script_pc, "build_win.bat");
    EXPECT_EQ(data->android_script_mac, "build_mac.bash");
    EXPECT_EQ(data->ios_build_version, "1.0.0");
    EXPECT_TRUE(console->activeSelf());
    EXPECT_EQ(consoleShown, true);
    // A key left out does not stop the ad hook: it is called once, with an empty string.
    EXPECT_EQ(adKeys, std::vector<std::string>{""});
}

TEST_F(GameInitialManagerTest, LogSwitchedOffByTheSettingsSilencesLaterLines) {
    engine::LogCapture capture;
    BuildScene(R"({"enable_log_analytics": false})");
    // The service's own start line goes to the engine log whenever its worker gets to it.
    ASSERT_TRUE(RunUntil(
        [&] { return !Development::isActiveLog && FirebaseManager::Instance().IsFirebaseAnalyticInitSuccess(); }));
    // The switch takes effect before the manager's first warning, so neither its start line nor
    // its finish line appears. The streamed message is evaluated only if the check fails, so
    // front() is not called on an empty list.
    EXPECT_TRUE(Warnings(capture).empty()) << Warnings(capture).front();
    // The service's own start-up line is an engine log line, not a development one; it may come
    // after the switch when the worker thread is slow, so wait for it before listening.
    ASSERT_TRUE(RunUntil([&] { return capture.Contains("Velmora InitializeFirebase"); }));
    // Drops what start-up wrote, so that the empty capture expected at the end speaks for the
    // fetch alone.
    capture.Clear();
    bool fetched = false;
    FirebaseManager::onRemoteConfigFetchComplete.Add([&](bool) { fetched = true; });
    FirebaseManager::Instance().FetchRemoteDataData(false);
    ASSERT_TRUE(RunUntil([&] { return fetched; }));
    EXPECT_TRUE(capture.Lines().empty()) << capture.Texts().front();
}

TEST_F(GameInitialManagerTest, DefaultsAreSetOnlyOnceTheServiceIsReady) {
    standin::CloudServiceConfig config;
    // Remote configuration is off in this scene, so start-up uses up neither outcome; the two
    // explicit fetches below take them in turn.
    config.fetch_outcomes = {standin::FetchOutcome::Faulted, standin::FetchOutcome::Success};
    config.remote_values = {{"vel_test_value", "remote text"}, {"delay_in_seconds_between_interstitial_ads", "30.5"}};
    ConfigureStandins(config);
    engine::LogCapture capture;
    BuildScene(R"({})");
    // No frame has run yet, so the key has neither a default nor a remote value and reads as
    // empty.
    EXPECT_EQ(standin::CloudService::Instance().GetValue("vel_test_value").StringValue(), "");
    EXPECT_TRUE(Calls(CloudRecord(), "set_defaults").empty());
    ASSERT_TRUE(RunUntil([&] { return capture.Contains("GameInitialManager->SetDefaultValueForRemoteConfig"); }));
    const auto defaults = Calls(CloudRecord(), "set_defaults");
    ASSERT_EQ(defaults.size(), 1u);
    // The four defaults are sent in a single call, and the numbers are given as text.
    EXPECT_EQ(defaults[0]["values"], nlohmann::json::parse(R"({"vel_test_value":"default value",
        "default_max_games_between_interstitial_ads":"1","delay_in_seconds_between_interstitial_ads":"2",
        "variable_not_setup_in_remote_config":"not setup variable"})"));

    FirebaseManager::Instance().FetchRemoteDataData(false);  // faulted
    ASSERT_TRUE(RunUntil([&] { return capture.Contains("GameInitialManager->OnRemoteConfigFetchComplete:False"); }));
    // After the fault the four values, in their logged order, are all defaults: text, most games,
    // delay and the key that is not set up.
    EXPECT_TRUE(capture.Contains("Get Remote Config ==>default value,1,2,not setup variable"));
    FirebaseManager::Instance().FetchRemoteDataData(false);  // succeeds
    ASSERT_TRUE(RunUntil([&] { return capture.Contains("GameInitialManager->OnRemoteConfigFetchComplete:True"); }));
    // The successful fetch replaces the two keys that have remote values, the text and the delay
    // (2 becomes 30.5); the other two keep their defaults.
    EXPECT_TRUE(capture.Contains("Get Remote Config ==>remote text,1,30.5,not setup variable"));
}

TEST_F(GameInitialManagerTest, NoDefaultsWithoutTheService) {
    standin::CloudServiceConfig config;
    config.dependency_status = standin::DependencyStatus::UnavailableDisabled;
    ConfigureStandins(config);
    engine::LogCapture capture;
    BuildScene(R"({})");
    ASSERT_TRUE(
        RunUntil([&] { return capture.Contains("Could not resolve all Firebase dependencies: UnavailableDisabled"); }));
    // Ten more frames give late defaults time to show up, and also carry start-up past its delay.
    engine::FrameLoop::RunFrames(10);
    EXPECT_TRUE(Calls(CloudRecord(), "set_defaults").empty());
    // The sequence runs to its end without the service, so it does not wait for the dependency
    // check to succeed.
    EXPECT_TRUE(capture.Contains("GameInitialManager->Finish Initilal all third party services"));
}

using AppsFlyerServiceTest = testing::ServiceTest;

TEST_F(AppsFlyerServiceTest, OneLiveInstanceAndAnErrorLineWithoutOne) {
    {
        // The inner scope ends the capture before the components are made.
        engine::LogCapture capture;
        EXPECT_EQ(AppsFlyerService::Instance(), nullptr);
        // The logged text names a different class; it is matched as it stands.
        EXPECT_TRUE(capture.Contains("InterstitialManager instance is null, is this an error?"));
    }
    AppsFlyerService& first = engine::GameObject::Create("A").AddComponent<AppsFlyerService>();
    engine::GameObject& second = engine::GameObject::Create("B");
    second.AddComponent<AppsFlyerService>();
    // The duplicate goes away within one frame. Its object stays, which is why it can still be
    // asked for the component.
    engine::FrameLoop::Tick();
    EXPECT_EQ(second.GetComponent<AppsFlyerService>(), nullptr);
    EXPECT_EQ(AppsFlyerService::Instance(), &first);
}

TEST_F(AppsFlyerServiceTest, AServiceThatDoesNotStartKeepsItsBackEndClosed) {
    standin::AttributionConfig attribution;
    // Makes the attribution service report a failed start with the message given below, which must
    // reach the log.
    attribution.start_fails = true;
    attribution.start_error_message = "no network";
    ConfigureStandins({}, attribution);
    AppsFlyerService& service = engine::GameObject::Create("A").AddComponent<AppsFlyerService>();
    engine::LogCapture capture;
    service.Init();
    EXPECT_TRUE(capture.Contains("Appsflyer Init failed: no network"));
    EXPECT_FALSE(AnalyticService::Instance().IsInitAppFlyerSuccess());
    // No opening event is recorded, because the analytics side was never told that the attribution
    // service is ready.
    EXPECT_TRUE(Calls(AttributionRecord(), "track_rich_event").empty());
}

}  // namespace
}  // namespace starhop

namespace starhop {
namespace {

// Needs no fixture, since it only reads the asset and starts no service.
TEST(InitialSettingData, TheShippedBuildSettingsReadCompletely) {
    std::string error;
    const auto asset = engine::LoadTextAsset(kBuildSettingsAsset, &error);
    // Fatal, because the asset is dereferenced next; the loader's error text tells why it could
    // not be read.
    ASSERT_TRUE(asset) << error;
    const auto data = ReadInitialSettingData(asset->text, asset->name);
    ASSERT_TRUE(data);
    // Only the presence of the keys is checked, so they can be replaced without touching the test.
    EXPECT_FALSE(data->ironsrc_android_key.empty());
    EXPECT_FALSE(data->appsflyer_dev_key.empty());
    // Pins two switches of the shipped settings: the console tool off and log output on.
    EXPECT_FALSE(data->enable_gm_tool);
    EXPECT_TRUE(data->enable_log_analytics);
}

}  // namespace
}  // namespace starhop
