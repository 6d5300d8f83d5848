#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_mode.h"
#include "app/demo_mode.h"
#include "engine/application.h"
#include "tests/support/temp_folder.h"

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

Result RunStarhop(std::vector<std::string> args) {
    args.insert(args.begin(), "starhop");
    std::ostringstream out;
    std::ostringstream err;
    const int code = starhop::RunApp(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(StarhopApp, HeadlessDemoPrintsOneSummaryLineThatTheSeedDecides) {
    const Result first = RunStarhop({"--headless", "--frames", "300", "--seed", "5"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out.find("starhop demo: frames=300 seed=5 objects=12 "), 0u) << first.out;
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1);
    EXPECT_EQ(RunStarhop({"--headless", "--frames", "300", "--seed", "5"}).out, first.out);
    EXPECT_NE(RunStarhop({"--headless", "--frames", "300", "--seed", "6"}).out, first.out);
}

TEST(StarhopApp, DemoRunsRoutinesTweensAnimationMusicAndTheButton) {
    const starhop::DemoStats stats = starhop::RunDemo(330, 1);
    EXPECT_EQ(stats.frames, 330);
    EXPECT_GT(stats.routinesResumed, 4 * 5) << "four hoppers wait at most 0.9 s between hops for 5.5 s";
    EXPECT_EQ(stats.tweensStarted, stats.routinesResumed);
    EXPECT_GE(stats.tweensCompleted, stats.tweensStarted - 4);
    EXPECT_EQ(stats.clicks, 3) << "taps on the button at frames 30, 150 and 270; the one beside it misses";
    EXPECT_NEAR(stats.musicTime, std::fmod(330.0 / 60.0, 2.0), 1e-3) << "the music loops a 2 s clip";
    // The dancer's clips end at 0.74, 1.23, 1.82 s and so on (a round takes 1.82 s): nine ends
    // in 5.5 s.
    EXPECT_EQ(stats.clipEnds, 9);
}

TEST(StarhopApp, HelpListsEveryFlag) {
    const Result help = RunStarhop({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* flag : {"--help", "--headless", "--frames", "--seed", "--data-dir", "--assets"}) {
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    }
}

TEST(StarhopApp, WithoutArgumentsItHintsAtUsageAndRunsTheDemo) {
    const Result bare = RunStarhop({});
    EXPECT_EQ(bare.code, 0);
    EXPECT_NE(bare.out.find("--help"), std::string::npos);
    EXPECT_NE(bare.out.find("starhop demo: frames=600 seed=0 "), std::string::npos) << bare.out;
}

TEST(StarhopApp, DataDirFlagSetsTheWritableFolder) {
    engine::testing::TempFolder folder;
    const auto data = folder / "data";
    ASSERT_EQ(RunStarhop({"--headless", "--frames", "1", "--data-dir", data.string()}).code, 0);
    EXPECT_EQ(std::filesystem::path(engine::Application::persistentDataPath()), data);
    engine::Application::SetDataDirOverride({});
}

TEST(StarhopApp, BadCommandLinesAreRefusedNamingTheFlag) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "many"}, "--frames"},
        {{"--seed", "-3"}, "--seed"},
        {{"--assets", "/no/such/folder"}, "--assets"},
        {{"--bogus"}, "--bogus"},
        {{"--screenshot", "shot.png", "--at", "-2"}, "--at"},
    };
    for (const auto& [args, flag] : cases) {
        const Result result = RunStarhop(args);
        EXPECT_NE(result.code, 0) << flag;
        EXPECT_NE(result.err.find(flag), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("starhop demo"), std::string::npos);
    }
}

}  // namespace
