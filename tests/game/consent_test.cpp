// The privacy choices on a first launch and from the settings panel: the panel holds the game
// until the player answers, and each answer reaches every back-end as chosen.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/game/game_fixture.h"

#include "ads/ad_helper.h"
#include "ads/ads_iron_source.h"
#include "engine/application.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/ui_button.h"
#include "engine/ui_layout.h"
#include "engine/ui_text.h"
#include "screens/consent_panel.h"
#include "screens/list_song_controller.h"
#include "screens/scene_flow.h"
#include "services/privacy_consent.h"
#include "services/standin/attribution_service.h"
#include "services/standin/cloud_service.h"
#include "services/user_properties_tracker.h"
#include "services/waiting_event_journal.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

class Consent : public testing::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the steps below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Fresh stand-ins recording into this test's data folder.
        standin::CloudService::Instance().Configure({});
        standin::AttributionService::Instance().Configure({});
        // A first launch: nothing chosen yet.
        for (const char* key : {PrivacyConsent::kAnalyticsKey, PrivacyConsent::kAdsKey, PrivacyConsent::kTimeKey}) {
            engine::PlayerPrefs::DeleteKey(key);
        }
        std::vector<Song> songs;
        for (int k = 0; k < 3; ++k) {
            // The songs name no music file, so RegisterGame gives them clips made from their beat
            // maps.
            songs.push_back({k, "Song " + std::to_string(k), "", TypeSong::Default, "1#2.5#4#5.5", 0.5F, "", nullptr});
        }
        RegisterGame(std::move(songs));
    }

    void TearDown() override {
        standin::CloudService::Instance().Shutdown();
        GameWorldTest::TearDown();
    }

public:
    // Looked up anew on each call, because the panel belongs to a scene and goes with it.
    static ConsentPanel* Panel() { return engine::FindFirstObjectByType<ConsentPanel>(); }
    // The ASSERTs need a void function and end this one alone: after a failed press the calling
    // test still runs on to its own checks.
    static void Press(const char* path) {
        ConsentPanel* panel = Panel();
        ASSERT_NE(panel, nullptr);
        engine::GameObject* widget = engine::FindWidget(panel->gameObject(), path);
        ASSERT_NE(widget, nullptr) << path;
        ASSERT_TRUE(widget->GetComponent<engine::Button>()->Click()) << path;
    }

protected:
    // A missing widget gives "?", which fails the comparison with a readable value. The panel
    // itself must already exist.
    static std::string Caption(const char* path) {
        engine::GameObject* widget = engine::FindWidget(Panel()->gameObject(), path);
        return widget != nullptr ? widget->GetComponent<engine::Text>()->text : std::string("?");
    }
    static int CloudEvents() {
        return static_cast<int>(testing::Calls(standin::CloudService::Instance().record(), "log_event").size());
    }
    static int CloudProperties() {
        return static_cast<int>(testing::Calls(standin::CloudService::Instance().record(), "user_property").size());
    }
    static int EngineEvents() {
        return static_cast<int>(testing::Calls(standin::EngineAnalytics::Instance().record(), "custom_event").size());
    }
    static int Launches() {
        return static_cast<int>(
            testing::Calls(standin::AttributionService::Instance().record(), "track_app_launch").size());
    }
    // The engine is handed a pointer to this member; GameWorldTest::TearDown clears that pointer
    // before the fixture is destroyed.
    engine::ScriptedInput input_;

    // "personalised" of the ad network's last load or show request.
    static std::optional<bool> LastAdRequestPersonalised() {
        // With another provider, or none, the result is nullopt, which equals neither true nor
        // false, so the comparisons in the tests fail instead of passing by accident.
        auto* provider = dynamic_cast<AdsIronSource*>(AdHelper::Instance()->GetAdsProvider("IronSource"));
        if (provider == nullptr) return std::nullopt;
        // The record is read back from its file, so lines still held in memory must be written out
        // first.
        provider->sdk().FlushRecord();
        std::optional<bool> last;
        std::ifstream in(provider->sdk().RecordPath());
        for (std::string line; std::getline(in, line);) {
            const auto json = nlohmann::json::parse(line);
            // SetConsent carries the flag too, but it is the setting and not a request; counting
            // it would hide a request that ignores the setting. The contains checks come first
            // because operator[] on a const json needs the key to exist.
            if (json.contains("personalised") && json.contains("call") && json["call"] != "SetConsent") {
                // Later lines overwrite earlier ones: a preload with false followed by a show with
                // true gives true.
                last = json["personalised"].get<bool>();
            }
        }
        return last;
    }
};

TEST_F(Consent, TheFirstLaunchWaitsForTheChoiceAndSendsNothingBeforeIt) {
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Seconds(6);  // twice the loading time, the start-up services long started
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kLoadingScene) << "held by the panel";
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isOpen());
    EXPECT_EQ(Caption("Card/RowAnalytics/Switch/Caption"), ConsentPanel::kOff);
    EXPECT_EQ(Caption("Card/RowAds/Switch/Caption"), ConsentPanel::kOff);
    EXPECT_EQ(Caption("Card/BtnAcceptAll/Caption"), "Accept all");
    EXPECT_EQ(Caption("Card/BtnRejectAll/Caption"), "Reject all");
    EXPECT_EQ(EngineEvents(), 0);
    EXPECT_EQ(CloudEvents(), 0);
    EXPECT_EQ(Launches(), 0) << "attribution waits for the choice";
    // Ad requests are not held back by the panel as the analytics are; until there is an answer
    // they go out as not personalised.
    EXPECT_EQ(LastAdRequestPersonalised(), std::optional<bool>(false)) << "the interstitial preload";
    EXPECT_FALSE(PrivacyConsent::Chosen());
}

// One way of answering the panel, with the two permissions it must lead to.
struct ConsentCase {
    // Becomes the end of the test's name, where googletest accepts letters, digits and
    // underscores.
    const char* name;
    // Runs once the panel is up, and answers it by pressing its widgets as a player would.
    std::function<void()> answer;
    bool analytics;
    bool personalisedAds;
};

class ConsentTable : public Consent, public ::testing::WithParamInterface<ConsentCase> {};

// Answers the panel, checks what was stored, then plays on far enough to give every back-end a
// reason to send something.
TEST_P(ConsentTable, EachBackEndReceivesWhatWasChosen) {
    const ConsentCase& c = GetParam();
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Seconds(1);
    // A handle and not a bare pointer, because the panel is read again after the answer has acted
    // on it.
    const engine::Handle<ConsentPanel> panel(Panel());
    ASSERT_TRUE(panel);
    c.answer();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_TRUE(PrivacyConsent::Chosen());
    EXPECT_EQ(PrivacyConsent::AnalyticsAllowed(), c.analytics);
    EXPECT_EQ(PrivacyConsent::PersonalisedAdsAllowed(), c.personalisedAds);
    // The time differs from run to run, so its length is checked and the text is printed on
    // failure.
    EXPECT_EQ(PrivacyConsent::ChosenAt().size(), 20U) << "stored with its time: " << PrivacyConsent::ChosenAt();
    Seconds(3);  // the first launch goes on into the first song
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, kLevelScene);
    engine::Input::SetSource(&input_);
    // Input is scripted by frame number, so the tap is set for the coming frame and takes effect
    // while Seconds runs.
    input_.Tap(engine::Time::frameCount() + 1, {540, 500});  // "song_start", "tutorial_finish"
    Seconds(1);
    // This call and the ad below provoke a user property and an ad request, so a count of zero
    // after a refusal does not just mean that nothing was tried.
    UserPropertiesTracker::Instance()->AddSongStart();
    AdHelper::Instance()->ShowInterstitial(nullptr, nullptr, ClickShowAdsType::IntertitialAds);
    Seconds(1);

    // Comparing with the flag tests both directions: at least one event when allowed, none when
    // refused.
    EXPECT_EQ(EngineEvents() > 0, c.analytics);
    EXPECT_EQ(CloudEvents() > 0, c.analytics);
    EXPECT_EQ(CloudProperties() > 0, c.analytics);
    EXPECT_EQ(Launches(), c.analytics ? 1 : 0);
    // The collection switch may be recorded more than once; the last entry is the state in force.
    EXPECT_EQ(testing::Calls(standin::CloudService::Instance().record(), "analytics_collection").back()["enabled"],
              c.analytics);
    EXPECT_EQ(LastAdRequestPersonalised(), std::optional<bool>(c.personalisedAds));
    std::string journal;
    // A journal that cannot be read passes as well, since then nothing was written. When analytics
    // is allowed the file may rightly hold events, so it is not looked at.
    if (!c.analytics && engine::ReadFile(folder_ / WaitingEventJournal::kFileName, journal)) {
        EXPECT_EQ(journal, "") << "nothing journalled when refused";
    }
}

// The four cases cover each combination of the two permissions.
INSTANTIATE_TEST_SUITE_P(
    Choices, ConsentTable,
    ::testing::Values(ConsentCase{"AcceptAll", [] { Consent::Press("Card/BtnAcceptAll"); }, true, true},
                      ConsentCase{"RejectAll", [] { Consent::Press("Card/BtnRejectAll"); }, false, false},
                      ConsentCase{"AnalyticsOnly",
                                  [] {
                                      // Both switches start off, so one press turns analytics on
                                      // and saving stores true for it and false for ads.
                                      Consent::Press("Card/RowAnalytics/Switch");
                                      Consent::Press("Card/BtnSave");
                                  },
                                  true, false},
                      ConsentCase{"PersonalisedAdsOnly",
                                  [] {
                                      // The mirror case, which would fail if the two switches were
                                      // stored the wrong way round.
                                      Consent::Press("Card/RowAds/Switch");
                                      Consent::Press("Card/BtnSave");
                                  },
                                  false, true}),
    [](const ::testing::TestParamInfo<ConsentCase>& param) { return std::string(param.param.name); });

TEST_F(Consent, TheSettingsPanelChangesTheChoiceAndThePolicyButtonOpensThePolicy) {
    PrivacyConsent::Record(true, true);
    // With this key set the loading scene leads to the song list; without it the game goes
    // straight into the first song.
    engine::PlayerPrefs::SetInt("landau", 1);
    ASSERT_TRUE(engine::FrameLoop::Boot());
    Seconds(4);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    ListSongController* list = engine::FindFirstObjectByType<ListSongController>();
    ASSERT_NE(list, nullptr);
    list->btnSettingsClick();
    SettingsPanel* settings = list->settingsPanel.Get();
    engine::GameObject* privacy = engine::FindWidget(settings->gameObject(), "Card/BtnPrivacy");
    ASSERT_NE(privacy, nullptr);
    ASSERT_TRUE(privacy->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(Panel()->isOpen());
    EXPECT_EQ(Caption("Card/RowAnalytics/Switch/Caption"), ConsentPanel::kOn) << "shows the choice in force";
    EXPECT_EQ(Caption("Card/RowAds/Switch/Caption"), ConsentPanel::kOn);
    // Analytics was allowed until here, so events may already be recorded; the check below
    // compares with this count and not with zero.
    const int before = EngineEvents();
    // The switch shows on, so this press withdraws analytics, while the ads switch is left alone
    // and must keep its true.
    Press("Card/RowAnalytics/Switch");
    Press("Card/BtnSave");
    EXPECT_FALSE(PrivacyConsent::AnalyticsAllowed());
    EXPECT_TRUE(PrivacyConsent::PersonalisedAdsAllowed());
    EXPECT_TRUE(settings->isOpen()) << "back on the settings panel";
    list->btnSettingsClick();
    Seconds(0.5);
    EXPECT_EQ(EngineEvents(), before) << "withdrawn: nothing more is sent";

    engine::testing::TempFolder opened;
    const std::filesystem::path recorder = opened / "open.sh";
    {
        // The inner scope closes the file before it is run: the text has to leave the stream's
        // buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(recorder);
        // The script stands in for the browser opener and writes its first argument, the address,
        // to a file.
        script << "#!/bin/sh\necho \"$1\" > '" << (opened / "url").string() << "'\n";
    }
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    engine::Application::SetUrlOpener(recorder.string());
    ASSERT_TRUE(privacy->GetComponent<engine::Button>()->Click());
    Press("Card/BtnPolicy");
    std::string url;
    // The opener's output arrives outside the frame loop, so the file is polled, for at most 200
    // waits of 10 ms, about 2 s.
    for (int i = 0; i < 200 && !engine::ReadFile(opened / "url", url); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Put back before the checks, because the recorder script lives in a folder that goes away
    // with this test.
    engine::Application::SetUrlOpener("xdg-open");
    EXPECT_EQ(url, Panel()->policyURL + "\n");
    // An empty address would echo as a bare newline and satisfy the comparison above, so it is
    // ruled out here.
    EXPECT_FALSE(Panel()->policyURL.empty());
}

}  // namespace
}  // namespace starhop
