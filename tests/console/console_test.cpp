/*
 * Types lines into the developer console and checks both the returned text and what the command
 * did to the quality level, the ad mediator or the console's own visibility. Lines enter through
 * Execute, through the window's ConsoleLine or as a script on a stream, and all reach the same
 * commands. A smaller test uses a CommandRegistry alone to pin how overloads are chosen. The
 * fixture makes a fresh console for each test and afterwards undoes the ad setup, which is global.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ads/ad_helper.h"
#include "ads/ad_services.h"
#include "ads/ads_iron_source.h"
#include "console/command_registry.h"
#include "console/developer_console.h"
#include "console/gm_command.h"
#include "engine/console_line.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/quality_settings.h"
#include "services/startup_hooks.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

using ::testing::HasSubstr;

class ConsoleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        console = &engine::GameObject::Create("Console").AddComponent<DeveloperConsole>();
    }
    // The ad hooks and the configuration override are static state. They are removed once the
    // engine's own teardown has run, so the next test starts without them.
    void TearDown() override {
        EngineTest::TearDown();
        AdServices::Uninstall();
        AdsIronSource::SetStandInConfigOverride(std::nullopt);
    }
    engine::LogCapture log;
    // Points at a component of the "Console" object and does not own it; it must not be used once
    // that object is destroyed.
    DeveloperConsole* console = nullptr;
};

TEST_F(ConsoleTest, QualityCommandsSetAndReportTheLevel) {
    EXPECT_EQ(console->Execute("quality 3"),
              "Quality now set to: " + std::string(engine::QualitySettings::names[3]) + " (3)");
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);
    // Surrounding spaces and letter case do not matter when a command is looked up.
    EXPECT_EQ(console->Execute("  CheckQuality "), std::string(engine::QualitySettings::names[3]) + " (3)");
    // The sign belongs to the number and is no step: from level 3, "+1" sets level 1, not 4.
    EXPECT_EQ(console->Execute("Quality +1"),
              "Quality now set to: " + std::string(engine::QualitySettings::names[1]) + " (1)");
}

TEST_F(ConsoleTest, BadLinesGetClearMessages) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // 99999999999 is a number but does not fit a 32-bit integer, so it gets the same answer as
    // "abc". Columns count from 1: the open quote in the help line is its sixth character.
    const Case cases[] = {
        {"quality abc", "Argument value of quality must be a whole number"},
        {"quality 99999999999", "must be a whole number"},
        {"quality 3x", "must be a whole number"},
        {"quality", "Wrong number of arguments for quality. Usage:\n  quality <value:int>"},
        {"quality 1 2", "Wrong number of arguments"},
        {"launch rockets", "Unknown command: launch. Type \"help\" to list the commands."},
        {"help \"quality", "Cannot read the line: Unclosed quote at column 6"},
        {"initads now", "Wrong number of arguments for initads"},
    };
    for (const Case& c : cases) EXPECT_THAT(console->Execute(c.line), HasSubstr(c.expected)) << c.line;
    // A blank line is no error; front ends can pass it on and get nothing to print.
    EXPECT_EQ(console->Execute("   "), "");
}

TEST_F(ConsoleTest, HelpListsEveryCommandAndDetailsOne) {
    const std::string all = console->Execute("help");
    for (const char* line :
         {"help - Display all available command", "help <command> - Display a specific command",
          "quality <value:int> - Change current quality settings.", "checkquality - Get current quality settings.",
          "initads - AdsInitialized", "adsfull - AdsFull", "adsreward - AdsReward", "adsbanner - AdsBanner"}) {
        // Each entry is searched for on its own, so the order of the list is free to change.
        EXPECT_THAT(all, HasSubstr(line));
    }
    // The ad commands' descriptions are only their names; a detail line says what each does.
    for (const char* line : {"initads - AdsInitialized\n      Initialises the ad mediator again",
                             "adsfull - AdsFull\n      Asks the ad mediator for a full-screen ad",
                             "adsreward - AdsReward\n      Asks the ad mediator for a rewarded video",
                             "adsbanner - AdsBanner\n      Asks the ad mediator for a banner"}) {
        EXPECT_THAT(all, HasSubstr(line));
    }
    // The whole text is compared here, so any change to the description or to the names of the
    // levels shows up.
    EXPECT_EQ(
        console->Execute("help QUALITY"),
        "quality <value:int>\n  Change current quality settings.\n  Params> 0: Fastest, 1: Fast, 2: Simple, 3: Good, "
        "4: Beautiful, 5: Fantastic.");
    // The quotes make one argument of two words, and the error names it without the quotes.
    EXPECT_THAT(console->Execute("help \"no such\""), HasSubstr("Unknown command: no such"));
}

TEST_F(ConsoleTest, TheWindowMayOpenTheConsoleOnlyWhenStartUpShowsIt) {
    RegisterConsoleStartupHooks();
    EXPECT_FALSE(engine::ConsoleLine::Enabled()) << "closed to players until the build settings say otherwise";
    // The hook changes two things together: whether the window may open the line, and whether the
    // console's object is active.
    StartupHooks::console()(true);
    EXPECT_TRUE(engine::ConsoleLine::Enabled());
    EXPECT_TRUE(console->gameObject().activeSelf());
    StartupHooks::console()(false);
    EXPECT_FALSE(engine::ConsoleLine::Enabled());
    EXPECT_FALSE(console->gameObject().activeSelf());
}

TEST_F(ConsoleTest, TheWindowsConsoleLineRunsTheConsolesCommandsWhileItLives) {
    ASSERT_TRUE(engine::ConsoleLine::Available());
    EXPECT_EQ(engine::ConsoleLine::Run("help quality"), console->Execute("help quality"));
    EXPECT_THAT(engine::ConsoleLine::Run("help"), HasSubstr("checkquality - Get current quality settings."));
    // The frame that follows lets the destruction take effect. The handler behind ConsoleLine is
    // still registered then and must answer without touching the console that is gone.
    engine::Destroy(console->gameObject());
    engine::FrameLoop::Tick();
    EXPECT_EQ(engine::ConsoleLine::Run("help"), "The console is gone");
}

TEST(CommandRegistry, OverloadsAreToldApartByCountAndIntegerArguments) {
    console::CommandRegistry registry;
    registry.Add("Echo", console::CommandParameter{"n"}, "number",
                 [](std::int32_t n) { return "int " + std::to_string(n); });
    registry.Add("Echo", console::CommandParameter{"text"}, "text", [](const std::string& t) { return "text " + t; });
    registry.Add("Echo", "none", [] { return std::string("none"); });
    // With one argument, two overloads fit by count. "-12" reads as an integer and picks the
    // number overload; "twelve" does not and falls to the text overload.
    EXPECT_EQ(registry.Execute("echo -12"), "int -12");
    EXPECT_EQ(registry.Execute("ECHO twelve"), "text twelve");
    // Inside quotes a backslash keeps the next quote as text, so the command receives one
    // argument: two words "quoted".
    EXPECT_EQ(registry.Execute(R"(echo "two words \"quoted\"")"), "text two words \"quoted\"");
    EXPECT_EQ(registry.Execute("echo"), "none");
    // An exception thrown by a command becomes its answer and does not leave Execute.
    registry.Add("Boom", "throws", []() -> std::string { throw std::runtime_error("bad state"); });
    EXPECT_EQ(registry.Execute("boom"), "Command boom failed: bad state");
}

TEST_F(ConsoleTest, AdCommandsDriveTheMediator) {
    standin::AdNetworkConfig network;
    // The schedule has one entry: from time 0 on, no rewarded video is available.
    network.rewardedVideo.availability = {{0.0, false}};
    network.failInitialization = true;  // no provider becomes ready
    AdsIronSource::SetStandInConfigOverride(network);
    AdServiceHooks hooks;
    // The key is made up here so that the log line below can prove it came from the build settings
    // hook.
    hooks.buildSettings = [] {
        AdsBuildSettings settings;
        settings.ironsrc_android_key = "key-from-build-settings";
        return settings;
    };
    AdServices::Install(hooks);
    AdHelper& ads = engine::GameObject::Create("Ads").AddComponent<AdHelper>();

    // The answer only says that the request was made and is the same both times; the log count
    // shows that the second request did not start the mediator again.
    EXPECT_EQ(console->Execute("initads"), "Call Open Ads initialized");
    EXPECT_EQ(console->Execute("initads"), "Call Open Ads initialized");
    EXPECT_EQ(log.Count("Ads - Initializing IronSource:key-from-build-settings"), 1) << "the mediator starts once";
    EXPECT_EQ(console->Execute("adsreward"), "Call Open Ads reward");
    EXPECT_TRUE(log.Contains("Ads - There is no rewarded video provider"));
    EXPECT_EQ(console->Execute("adsfull"), "Call Open Ads Full");
    EXPECT_EQ(console->Execute("adsbanner"), "Call Open Ads Banner");
    // Runs 900 frames so that a late callback would have time to arrive. Neither the reward nor
    // the failure may be reported, and no loading state may stay behind.
    for (int i = 0; i < 60 * 15; ++i) engine::FrameLoop::Tick();
    EXPECT_FALSE(log.Contains("GMTool: on watched ad reward"));
    EXPECT_FALSE(log.Contains("GMTool: on failed watch video reward"));
    EXPECT_FALSE(ads.LoadingRewardVideo());
}

// No AdHelper is created here. The console gives its usual answer, and only the log tells that
// there was no one to ask.
TEST_F(ConsoleTest, AdCommandsWithoutMediatorStillAnswer) {
    EXPECT_EQ(console->Execute("adsfull"), "Call Open Ads Full");
    EXPECT_TRUE(log.Contains("Adhelper instance is null, is this an error?"));
}

TEST_F(ConsoleTest, HeadlessFrontEndPrintsEachReturnedText) {
    // The empty line prints nothing, and the unknown command does not end the session: the lines
    // after it still run and the result is still 0.
    std::istringstream in("quality 2\n\nbogus\nwait 2\ncheckquality\n");
    std::ostringstream out;
    EXPECT_EQ(RunHeadlessConsole(in, out), 0);
    const std::string name(engine::QualitySettings::names[2]);
    EXPECT_EQ(out.str(), "Quality now set to: " + name + " (2)\n" +
                             "Unknown command: bogus. Type \"help\" to list the commands.\n" + "Waited 2 s\n" + name +
                             " (2)\n");

    // A second session on the same console keeps one wait command.
    std::istringstream again("wait 0\nhelp\n");
    std::ostringstream secondOut;
    EXPECT_EQ(RunHeadlessConsole(again, secondOut), 0);
    const std::string text = secondOut.str();
    // Position 0 means that the output begins with this answer.
    EXPECT_EQ(text.find("Waited 0 s\n"), 0U) << text;
    EXPECT_NE(text.find("wait <seconds:int>"), std::string::npos) << text;
    // The first and the last match being the same proves that the command is listed once, although
    // the front end ran twice.
    EXPECT_EQ(text.find("wait <seconds:int>"), text.rfind("wait <seconds:int>")) << text;
}

}  // namespace
}  // namespace starhop

namespace starhop {
namespace {

TEST_F(ConsoleTest, StartUpShowsAndHidesTheConsole) {
    RegisterConsoleStartupHooks();
    ASSERT_TRUE(StartupHooks::console());
    StartupHooks::console()(false);
    EXPECT_FALSE(console->gameObject().activeSelf());
    StartupHooks::console()(true);
    EXPECT_TRUE(console->gameObject().activeSelf());
    // Drops the registered hook so that it does not reach into a later test.
    StartupHooks::Clear();
}

}  // namespace
}  // namespace starhop

namespace starhop {
namespace {

// The first wait gives the mediator time to start, the second gives the ad time to run and close.
// The printed answers would look the same without any ad, so the proof is the closing notification
// in the ad network's record file.
TEST_F(ConsoleTest, HeadlessSessionShowsAnAdWhileTheGameWaits) {
    std::istringstream in("initads\nwait 4\nadsfull\nwait 12\n");
    std::ostringstream out;
    EXPECT_EQ(RunHeadlessConsoleSession(in, out), 0);
    EXPECT_EQ(out.str(), "Call Open Ads initialized\nWaited 4 s\nCall Open Ads Full\nWaited 12 s\n");
    std::string record;
    ASSERT_TRUE(engine::ReadFile(folder_.path() / "ad_network_standin.jsonl", record));
    EXPECT_NE(record.find(R"("notification":"InterstitialAdClosed")"), std::string::npos) << record;
}

}  // namespace
}  // namespace starhop
