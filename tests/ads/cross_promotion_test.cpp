// Cross-promotion over the stand-in Java bridge and plug-in.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <net/if.h>

#include <cstring>

#include "ads/cross_promotion/in_house_ads_plugin_standin.h"
#include "ads/cross_promotion/in_house_cross_promotion_android.h"
#include "ads/cross_promotion/in_house_cross_promotion_helper.h"
#include "ads/cross_promotion/ip_manager.h"
#include "ads/cross_promotion/java_bridge.h"
#include "ads/cross_promotion/singleton_cpro.h"
#include "engine/application.h"
#include "engine/player_prefs.h"
#include "tests/ads/ads_fixture.h"

namespace starhop::testing {
namespace {

using standin::JavaBridge;

constexpr const char* kSecret = "s3cr3t-Key-77";

// Gives each test a bridge with no recorded calls and a known advertising id. The bridge keeps its
// state in statics, so it is reset on both sides of a test; otherwise calls and the id would carry
// over into the next one.
class CrossPromotionTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        JavaBridge::Reset();
        JavaBridge::SetAdvertisingIdentifier("ad-id-1");
    }
    void TearDown() override {
        JavaBridge::Reset();
        AdsTest::TearDown();
    }

    // Sets the key on every call, before the test initialises the manager. A test that needs
    // another key has to assign it after calling this.
    InHouseCrossPromotionHelper& Manager() {
        InHouseCrossPromotionHelper& manager = InHouseCrossPromotionHelper::Instance();
        manager.androidSecretKey = kSecret;
        return manager;
    }

    // Reduces the recorded calls to their method names, oldest first, so that a test can check
    // order and completeness in one comparison.
    [[nodiscard]] static std::vector<std::string> Methods() {
        std::vector<std::string> methods;
        for (const auto& call : JavaBridge::Calls()) methods.push_back(call.method);
        return methods;
    }

    // Searches inside each line rather than comparing whole lines, so a key embedded in a longer
    // message is found too.
    void ExpectSecretNeverLogged() const {
        for (const std::string& line : log.Texts()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
};

// The flag is written as True or False with a capital. The loggable form drops the fifth field, K,
// together with its separator, so N is followed directly by True.
TEST(ActivationParams, FieldsInOrderEndingWithThreeSemicolons) {
    ActivationFields f{"A", "P", "V", "N", "K", true, "M", "D", "T", "O", "L", "I"};
    const std::string params = InHouseCrossPromotionHelper::BuildActivationParams(f);
    EXPECT_EQ(params, "A;P;V;N;K;True;M;D;T;O;L;I;;;");
    EXPECT_EQ(InHouseCrossPromotionHelper::LoggableActivationParams(f), "A;P;V;N;True;M;D;T;O;L;I;;;");
    f.isShowLog = false;
    EXPECT_EQ(InHouseCrossPromotionHelper::BuildActivationParams(f), "A;P;V;N;K;False;M;D;T;O;L;I;;;");
}

// Follows activation from end to end: Initialize asks for the advertising id, the id arrives on a
// later frame, and only then do the three plug-in calls go out in a fixed order. The key has to
// reach the plug-in whole while the log shows the form without it.
TEST_F(CrossPromotionTest, InitializeActivatesThePluginAndKeepsTheKeyOutOfTheLog) {
    InHouseCrossPromotionHelper& manager = Manager();
    int interstitialInit = 0;
    int videoInit = 0;
    manager.OnIntertitialInitEvent += [&] { ++interstitialInit; };
    manager.OnRewardVideoInitEvent += [&] { ++videoInit; };
    manager.Initialize();
    EXPECT_TRUE(JavaBridge::Calls().empty()) << "the advertising id comes asynchronously";
    RunSeconds(0.1);

    // ElementsAre checks order and number as well, so an extra or repeated activation call fails
    // here.
    EXPECT_THAT(Methods(), ::testing::ElementsAre("ActiveEngine", "SetAdsId", "InitialAds"));
    const auto calls = JavaBridge::Calls();
    EXPECT_EQ(calls[0].className, "com.velmora.inhouseads2.InHouseAdsPlugin");
    const std::string& params = calls[0].args.at(0);
    EXPECT_TRUE(params.starts_with("ad-id-1;")) << params;
    // Looks for the key with its neighbours, which pins its place directly before the log flag
    // instead of merely its presence.
    EXPECT_NE(params.find(std::string(";") + kSecret + ";True;"), std::string::npos) << params;
    EXPECT_TRUE(params.ends_with(";;;"));
    EXPECT_EQ(calls[1].args, std::vector<std::string>{"ad-id-1"});
    EXPECT_EQ(calls[2].args, std::vector<std::string>{kSecret});
    EXPECT_EQ(interstitialInit, 1);
    EXPECT_EQ(videoInit, 1);
    EXPECT_TRUE(manager.IsAdsProviderInitialized("Crosspromotion"));
    // Rebuilt from the manager's current fields, so the expected log lines follow the host's own
    // values such as its address and device details.
    const std::string loggable =
        InHouseCrossPromotionHelper::LoggableActivationParams(manager.CollectActivationFields());
    EXPECT_TRUE(loggable.starts_with("ad-id-1;")) << loggable;
    EXPECT_TRUE(log.Contains("[CrossPromotion: ] params 2 " + loggable));
    EXPECT_TRUE(log.Contains("[CrossPromotion: ] active engine  " + loggable));
    ExpectSecretNeverLogged();
}

// Semicolons also separate the fields, so cutting the key out of the joined string by position
// would remove the wrong piece and leave parts of the key behind. The loggable form therefore has
// to be built from the separate fields.
TEST_F(CrossPromotionTest, KeyAndAdvertisingIdWithSemicolonsStayOutOfTheLog) {
    JavaBridge::SetAdvertisingIdentifier("ad;id;with;parts");
    InHouseCrossPromotionHelper& manager = Manager();
    manager.androidSecretKey = std::string("sec;") + kSecret + ";ret";
    manager.Initialize();
    RunSeconds(0.1);
    const std::string loggable =
        InHouseCrossPromotionHelper::LoggableActivationParams(manager.CollectActivationFields());
    ASSERT_TRUE(log.Contains("[CrossPromotion: ] params 2 " + loggable)) << loggable;
    EXPECT_TRUE(loggable.starts_with("ad;id;with;parts;")) << loggable;
    EXPECT_NE(JavaBridge::Calls().at(0).args.at(0).find(manager.androidSecretKey), std::string::npos)
        << "the plug-in still gets the whole key";
    for (const std::string& line : log.Texts()) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        // The first part of the key is checked on its own, because a split at semicolons could
        // leak it without the middle part.
        EXPECT_EQ(line.find("sec;"), std::string::npos) << line;
    }
}

TEST_F(CrossPromotionTest, BridgeKeepsOnlyTheLatestCalls) {
    standin::InstallInHouseAdsPlugin();
    InHouseCrossPromotionAndroid provider;
    // Three times the limit makes the bridge drop old calls. The single different call afterwards
    // shows that the newest end is the one kept.
    for (std::size_t i = 0; i < 3 * JavaBridge::kKeptCalls; ++i) provider.SetCurrentVersion();
    provider.SetCurrentAppName();
    const auto calls = JavaBridge::Calls();
    ASSERT_EQ(calls.size(), JavaBridge::kKeptCalls);
    EXPECT_EQ(calls.back().method, "SetCurrentAppName");
    EXPECT_EQ(calls.front().method, "SetCurrentVersion");
}

// Uses the singleton directly, because Manager() would set the key on the component and the stored
// setting would not be consulted.
TEST_F(CrossPromotionTest, SecretKeyComesFromTheSettingsWhenNotSetOnTheComponent) {
    engine::PlayerPrefs::SetString(InHouseCrossPromotionHelper::kAndroidSecretKeySetting, kSecret);
    InHouseCrossPromotionHelper& manager = InHouseCrossPromotionHelper::Instance();
    EXPECT_EQ(manager.GetSecretKey(), kSecret);
    // Clears the stored key so that it does not reach later tests.
    engine::PlayerPrefs::Reset();
}

// A show request stays pending until a closing message arrives, and that message uses up its
// callback. The second "fullads_close", sent by hand, finds nothing pending, so the result list
// stays at one entry.
TEST_F(CrossPromotionTest, CloseMessageCompletesTheInterstitialOnce) {
    InHouseCrossPromotionHelper& manager = Manager();
    manager.Initialize();
    // Long enough for the asynchronous activation to finish before the request is made.
    RunSeconds(1.5);
    std::vector<bool> results;
    manager.ShowIntertitialAds([&](bool done) { results.push_back(done); });
    RunSeconds(0.1);  // the plug-in answers "fullads_show", "fullads_close"
    EXPECT_EQ(results, std::vector<bool>{true});
    manager.LogEvent("fullads_close");
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Methods().back(), "ShowIntertitialAds");
    EXPECT_TRUE(log.Contains("[CrossPromotion: ] show intertitial ads "));
}

// One row for each kind of ad. The member pointer selects the show call, and both messages carry
// that kind's error word, one in the middle of the text and one at its start.
struct ErrorMessageCase {
    void (InHouseCrossPromotionHelper::*show)(std::function<void(bool)>);
    const char* message;
    const char* again;
};

TEST_F(CrossPromotionTest, ErrorInsideALongerMessageFailsThePendingRequest) {
    const ErrorMessageCase cases[] = {
        {&InHouseCrossPromotionHelper::ShowRewardVideoAds, "plugin: videoads_error code 3", "videoads_error again"},
        {&InHouseCrossPromotionHelper::ShowIntertitialAds, "plugin: fullads_error code 3", "fullads_error again"},
    };
    InHouseCrossPromotionHelper& manager = Manager();
    for (const ErrorMessageCase& row : cases) {
        // Cleared for each row, so that the count of zero further down speaks of this row's
        // messages alone.
        log.Clear();
        std::vector<bool> results;
        (manager.*row.show)([&](bool done) { results.push_back(done); });
        // The error word has text on both sides, so matching the whole message or only its
        // beginning would miss it.
        manager.LogEvent(row.message);
        EXPECT_EQ(results, std::vector<bool>{false}) << row.message;
        EXPECT_TRUE(log.Contains(std::string("ad request failed to load: ") + row.message));
        manager.LogEvent(row.again);  // nothing pending: ignored
        EXPECT_EQ(results.size(), 1U);
        EXPECT_EQ(log.Count(std::string("ad request failed to load: ") + row.again), 0);
    }
}

// The pending callback has to be taken out of its slot before it is called. If the slot were
// cleared afterwards, the request made inside the callback would be lost. Here "videoads_end"
// completes the outer request and leaves the inner one waiting, and "videoads_close" then
// completes the inner one, so second goes from 0 to 1.
TEST_F(CrossPromotionTest, RequestMadeInsideACompletionKeepsItsOwnCallback) {
    InHouseCrossPromotionHelper& manager = Manager();
    int second = 0;
    manager.ShowRewardVideoAds([&](bool) { manager.ShowRewardVideoAds([&](bool) { ++second; }); });
    manager.LogEvent("videoads_end");
    EXPECT_EQ(second, 0);
    manager.LogEvent("videoads_close");
    EXPECT_EQ(second, 1);
}

TEST_F(CrossPromotionTest, WithoutTheProviderNameNothingIsCalled) {
    InHouseCrossPromotionHelper& manager = Manager();
    // Replaces the whole list, so the name the manager looks for is absent and no provider is
    // created.
    manager.adsProviders = {"Other"};
    manager.Initialize();
    RunSeconds(0.1);
    bool called = false;
    manager.ShowIntertitialAds([&](bool) { called = true; });
    manager.ShowRewardVideoAds([&](bool) { called = true; });
    manager.ShowRewardBannerAds([&](bool) { called = true; });
    RunSeconds(0.1);
    EXPECT_TRUE(JavaBridge::Calls().empty());
    // A request without a provider is dropped without an answer: its callback does not run even
    // with false, so a caller cannot rely on being told.
    EXPECT_FALSE(called);
    EXPECT_EQ(manager.GetAdsProvider("Crosspromotion"), nullptr);
}

// Activation and showing are separate paths. Without an id the three activation calls are not made
// and the manager stays inactive, yet a show request still reaches the plug-in as the only
// recorded call. A null callback is accepted there.
TEST_F(CrossPromotionTest, NoAdvertisingIdMeansNoActivation) {
    JavaBridge::SetAdvertisingIdentifier("");
    InHouseCrossPromotionHelper& manager = Manager();
    manager.Initialize();
    RunSeconds(0.1);
    EXPECT_TRUE(JavaBridge::Calls().empty());
    EXPECT_FALSE(manager.IsActivated());
    manager.ShowIntertitialAds(nullptr);  // the show call is still made
    EXPECT_THAT(Methods(), ::testing::ElementsAre("ShowIntertitialAds"));
    RunSeconds(0.1);
    EXPECT_FALSE(manager.IsAdsProviderInitialized("Crosspromotion"));
}

// A hand-built interface list for the address choice.
struct FakeInterface {
    ifaddrs entry{};
    sockaddr_in address{};
};

// Stores pointers into both objects, so neither may be copied or moved while the list is in use.
// Only the address of next is taken, so the entries may be filled in any order.
void Fill(FakeInterface& fake, const char* ip, unsigned flags, FakeInterface* next) {
    fake.address.sin_family = AF_INET;
    // ASSERT_EQ returns from the enclosing function on failure, which is why this helper returns
    // void. It ends Fill but not the test that called it.
    ASSERT_EQ(inet_pton(AF_INET, ip, &fake.address.sin_addr), 1);
    fake.entry.ifa_addr = reinterpret_cast<sockaddr*>(&fake.address);
    fake.entry.ifa_flags = flags;
    fake.entry.ifa_next = next != nullptr ? &next->entry : nullptr;
}

TEST(IPManager, PrefersTheFirstAddressThatIsNotLoopback) {
    FakeInterface lo;
    FakeInterface down;
    FakeInterface eth;
    Fill(eth, "192.168.1.20", IFF_UP, nullptr);
    Fill(down, "10.0.0.5", 0, &eth);
    Fill(lo, "127.0.0.1", IFF_UP | IFF_LOOPBACK, &down);
    EXPECT_EQ(IPManager::SelectIPv4(&lo.entry), "192.168.1.20");
    lo.entry.ifa_next = nullptr;
    EXPECT_EQ(IPManager::SelectIPv4(&lo.entry), "127.0.0.1");
    EXPECT_EQ(IPManager::SelectIPv4(nullptr), std::nullopt);
}

// The result depends on the machine running the test, so either outcome passes: a string that
// inet_pton can parse, or the exception with exactly this text.
TEST(IPManager, TheHostAddressIsDottedOrTheFailureIsNamed) {
    try {
        const std::string ip = IPManager::GetLocalIPAddress();
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No network adapters with an IPv4 address in the system!");
    }
}

}  // namespace
}  // namespace starhop::testing

namespace starhop::testing {
namespace {

TEST_F(CrossPromotionTest, AppDetailsGoToThePluginInTheirOwnCalls) {
    // The provider is built without the manager here, so the plug-in class has to be installed by
    // hand before the first call.
    standin::InstallInHouseAdsPlugin();
    InHouseCrossPromotionAndroid provider;
    provider.SetCurrentBundleId();
    provider.SetCurrentAppName();
    provider.SetCurrentVersion();
    const auto calls = JavaBridge::Calls();
    ASSERT_EQ(calls.size(), 3U);
    // Only the bundle id is sent with a semicolon at its end; the product name in the next call
    // goes out as it is.
    EXPECT_EQ(calls[0].args, std::vector<std::string>{std::string(engine::Application::identifier()) + ";"});
    EXPECT_EQ(calls[1].args, std::vector<std::string>{std::string(engine::Application::productName())});
    EXPECT_EQ(calls[2].method, "SetCurrentVersion");
}

// The fixture's reset leaves no plug-in class installed, and this test does not install one. The
// provider has to catch the Java exception and log it, so that a missing plug-in cannot stop the
// game.
TEST_F(CrossPromotionTest, MissingPluginClassIsLoggedNotThrown) {
    InHouseCrossPromotionAndroid provider;
    provider.ShowRewardVideo();
    EXPECT_TRUE(
        log.Contains("[CrossPromotion: ] java.lang.ClassNotFoundException: com.velmora.inhouseads2.InHouseAdsPlugin"));
}

}  // namespace
}  // namespace starhop::testing

namespace starhop::testing {
namespace {

// Deriving from the singleton with itself as the argument gives this class an instance of its own,
// apart from the manager the other tests use.
class PromotionProbe : public SingletonCpro<PromotionProbe> {};

TEST_F(CrossPromotionTest, ModuleSingletonFindsOrCreatesOneHolder) {
    PromotionProbe& created = PromotionProbe::Instance();
    // The holder object is named after the class, inside a bracketed prefix, so it can be told
    // apart in the scene.
    EXPECT_EQ(created.gameObject().name(), "[@PromotionProbe]");
    EXPECT_EQ(&PromotionProbe::Instance(), &created);
    EXPECT_TRUE(PromotionProbe::IsInstanceValid());
}

}  // namespace
}  // namespace starhop::testing

namespace starhop::testing {
namespace {

// Raises the provider's events directly instead of going through plug-in messages, to show which
// of them lead to a handler. Both closed handlers act as one-shot completions: the end event uses
// the handler up, and a closing event right after it adds nothing.
TEST_F(CrossPromotionTest, ProviderSlotsReachTheirHandlers) {
    InHouseCrossPromotionHelper& manager = Manager();
    manager.Initialize();
    RunSeconds(1.5);
    InHouseCrossPromotionProvider* provider = manager.GetAdsProvider("Crosspromotion");
    ASSERT_NE(provider, nullptr);
    std::vector<std::string> seen;
    // Added after start-up has finished, so the init events raised by Initialize itself do not
    // appear in the list.
    manager.OnIntertitialInitEvent += [&] { seen.emplace_back("interstitial init"); };
    manager.OnRewardVideoInitEvent += [&] { seen.emplace_back("video init"); };
    // Assigned rather than added: the slot holds one completion, and a new one replaces what was
    // there.
    manager.OnIntertitialClosedEvent = [&](bool done) {
        seen.push_back(done ? "interstitial done" : "interstitial failed");
    };
    manager.OnRewardVideoClosedEvent = [&](bool done) { seen.push_back(done ? "video done" : "video failed"); };

    // The ten slots without a use leave both pending requests alone.
    for (AdEvent InHouseCrossPromotionProvider::*slot :
         {&InHouseCrossPromotionProvider::OnInterstitialRequest,
          &InHouseCrossPromotionProvider::OnInterstitialRequestFailed,
          &InHouseCrossPromotionProvider::OnInterstitialRequestSuccess,
          &InHouseCrossPromotionProvider::OnInterstitialShowSuccess,
          &InHouseCrossPromotionProvider::OnInterstitialClicked, &InHouseCrossPromotionProvider::OnRewardVideoRequest,
          &InHouseCrossPromotionProvider::OnRewardVideoShowSuccess,
          &InHouseCrossPromotionProvider::OnRewardedVideoAdsRequestSuccess,
          &InHouseCrossPromotionProvider::OnRewardedVideoAdRequestFailed,
          &InHouseCrossPromotionProvider::OnRewardedVideoAdClicked}) {
        (provider->*slot).Raise();
    }
    EXPECT_TRUE(seen.empty());

    provider->OnInitIntertitialAds.Raise();
    provider->OnInitRewardAds.Raise();
    provider->OnInterstitialEnd.Raise();
    provider->OnInterstitialClosed.Raise();  // already completed: nothing more
    provider->OnRewardedVideoAdEnded.Raise();
    provider->OnRewardVideoClosed.Raise();
    EXPECT_THAT(seen, ::testing::ElementsAre("interstitial init", "video init", "interstitial done", "video done"));

    // The completions were used up above, so they are set again to show that a closing event
    // without an end event before it also counts as done.
    manager.OnIntertitialClosedEvent = [&](bool done) {
        seen.push_back(done ? "interstitial done" : "interstitial failed");
    };
    manager.OnRewardVideoClosedEvent = [&](bool done) { seen.push_back(done ? "video done" : "video failed"); };
    provider->OnInterstitialClosed.Raise();
    provider->OnRewardVideoClosed.Raise();
    // Four entries from the first round plus one for each closing event here.
    EXPECT_EQ(seen.size(), 6U);
    EXPECT_EQ(seen[4], "interstitial done");
    EXPECT_EQ(seen[5], "video done");
}

}  // namespace
}  // namespace starhop::testing
