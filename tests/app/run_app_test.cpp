/*
 * Runs the command line in process and checks exit codes, the result line on standard output and
 * the messages on the error stream; one test runs the engine demo directly instead. Launches
 * within a test can build on each other, because what one stores, such as the consent answer, is
 * there for the next. Data folder override and working directory belong to the whole process, so
 * tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_mode.h"
#include "engine/application.h"
#include "tests/app/demo_run.h"
#include "tests/support/engine_test.h"
#include "tests/support/temp_folder.h"

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// RunApp expects the program name as the first argument, so callers list only what follows it.
// Each call gets fresh streams, which keeps the output of successive launches apart.
Result RunStarhop(std::vector<std::string> args) {
    args.insert(args.begin(), "starhop");
    std::ostringstream out;
    std::ostringstream err;
    const int code = starhop::RunApp(args, out, err);
    return {code, out.str(), err.str()};
}

using StarhopApp = engine::testing::EngineTest;

TEST_F(StarhopApp, HeadlessRunBootsTheGameAndSaysWhichSceneItReached) {
    // A first launch waits for the privacy choices.
    const Result waiting = RunStarhop({"--headless", "--frames", "300", "--seed", "5"});
    // Comparing find() with 0 demands that the output starts with this text, not merely contains
    // it. Even after 300 frames the scene is still Loading, since nobody has answered.
    EXPECT_EQ(waiting.out.find("starhop headless: frames=300 seed=5 scene=Loading build_index=0"), 0u) << waiting.out;
    const Result started = RunStarhop({"--headless", "--frames", "1", "--seed", "5"});
    ASSERT_EQ(started.code, 0) << started.err;
    EXPECT_EQ(started.out.find("starhop headless: frames=1 seed=5 scene=Loading build_index=0 songs="), 0u)
        << started.out;

    // Answered, the first launch plays the first song; later launches open the song list.
    const Result first = RunStarhop({"--headless", "--frames", "300", "--seed", "5", "--consent", "accept-all"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out.find("starhop headless: frames=300 seed=5 scene=MainGameTheme1 build_index=2 songs="), 0u)
        << first.out;
    // One newline means the result line is all that goes to standard output.
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1);
    // No --consent this time: the answer given to the launch before was kept, so this one gets
    // past Loading by itself.
    const Result later = RunStarhop({"--headless", "--frames", "300", "--seed", "5"});
    EXPECT_EQ(later.out.find("starhop headless: frames=300 seed=5 scene=ListSong build_index=1 songs="), 0u)
        << later.out;
    // The same seed and frame count must give the identical line, song count included, when
    // launched again.
    EXPECT_EQ(RunStarhop({"--headless", "--frames", "300", "--seed", "5"}).out, later.out);
}

TEST_F(StarhopApp, DemoRunsRoutinesTweensAnimationMusicAndTheButton) {
    // At 60 frames a second, 330 frames make 5.5 s, the span the expectations below are worked out
    // from.
    const starhop::DemoStats stats = starhop::RunDemo(330, 1);
    EXPECT_EQ(stats.frames, 330);
    // Waiting 0.9 s at most, a hopper resumes about six times in 5.5 s, or some 24 times for all
    // four, so more than 20 leaves a little slack.
    EXPECT_GT(stats.routinesResumed, 4 * 5) << "four hoppers wait at most 0.9 s between hops for 5.5 s";
    EXPECT_EQ(stats.tweensStarted, stats.routinesResumed);
    // Each of the four hoppers may still be in mid-jump when the run stops, so up to four tweens
    // can be started but not completed.
    EXPECT_GE(stats.tweensCompleted, stats.tweensStarted - 4);
    EXPECT_EQ(stats.clicks, 3) << "taps on the button at frames 30, 150 and 270; the one beside it misses";
    // 5.5 s into a 2 s loop is two full rounds and 1.5 s of the third.
    EXPECT_NEAR(stats.musicTime, std::fmod(330.0 / 60.0, 2.0), 1e-3) << "the music loops a 2 s clip";
    // The dancer's clips end at 0.74, 1.23, 1.82 s and so on (a round takes 1.82 s): nine ends
    // in 5.5 s.
    EXPECT_EQ(stats.clipEnds, 9);
}

TEST_F(StarhopApp, HelpListsEveryFlag) {
    const Result help = RunStarhop({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* flag : {"--help", "--version", "--headless", "--frames", "--seed", "--data-dir", "--assets"}) {
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    }
}

TEST_F(StarhopApp, VersionSaysWhatIsInstalledAndRunsNothing) {
    const Result version = RunStarhop({"--version"});
    EXPECT_EQ(version.code, 0);
    // An exact match, so a result line from a run would fail the test.
    EXPECT_EQ(version.out, "starhop " + std::string(engine::Application::version()) + "\n");
}

TEST_F(StarhopApp, WithoutArgumentsItHintsAtUsageAndRunsTheGame) {
    const Result bare = RunStarhop({});
    EXPECT_EQ(bare.code, 0);
    // The hint is for the person at the terminal; standard output holds the result line alone.
    EXPECT_NE(bare.err.find("--help"), std::string::npos) << bare.err;
    // These are the defaults when no flag is given: 600 frames and seed 0. The scene is left open.
    EXPECT_EQ(bare.out.find("starhop headless: frames=600 seed=0 scene="), 0U) << bare.out;
}

TEST_F(StarhopApp, DataDirFlagSetsTheWritableFolder) {
    engine::testing::TempFolder folder;
    // Only the parent exists at this point; the run is given a folder that has yet to be created.
    const auto data = folder / "data";
    ASSERT_EQ(RunStarhop({"--headless", "--frames", "1", "--data-dir", data.string()}).code, 0);
    EXPECT_EQ(std::filesystem::path(engine::Application::persistentDataPath()), data);
    // The override is static and would otherwise still point into `folder`, which goes away with
    // this test.
    engine::Application::SetDataDirOverride({});
}

// Files anywhere below `folder`, so a test can tell that nothing was written there.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    // The iterator yields directories as well as files, so even an empty stray folder shows up.
    // Its order is unspecified, which does not matter to callers expecting one entry or none.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files.push_back(entry.path().lexically_relative(folder).string());
    }
    return files;
}

TEST_F(StarhopApp, WithoutAUsableDataFolderItSaysSoAndWritesNothingElsewhere) {
    engine::testing::TempFolder work;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());  // where stray files would land
    // A regular file in the middle of a path: no folder can be made beneath it, whatever the
    // user's permissions, so the "cannot create" case also holds for root.
    const std::filesystem::path blocker = work / "blocker";
    { std::ofstream(blocker) << "a file where a folder should be"; }
    // An empty `said` marks the case that must run normally; the others must fail with that text
    // and point to --no-data.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    for (const Case& c : {
             Case{{"--headless", "--frames", "30", "--data-dir", (blocker / "data").string()},
                  1,
                  "starhop: data folder " + (blocker / "data").string() + ": cannot create"},
             Case{{"--headless", "--frames", "30", "--data-dir", "/proc"},
                  1,
                  "starhop: data folder /proc: cannot write"},
             Case{{"--headless", "--frames", "30", "--no-data"}, 0, ""},
         }) {
        const Result result = RunStarhop(c.args);
        EXPECT_EQ(result.code, c.code) << c.args.back() << result.err;
        if (!c.said.empty()) {
            EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("--no-data"), std::string::npos) << "says how to go on";
        } else {
            EXPECT_NE(result.out.find("starhop headless: frames=30"), std::string::npos) << result.out;
        }
    }
    // The blocker was put there by the test itself, so it is the one entry allowed.
    EXPECT_EQ(FilesBelow(work.path()), std::vector<std::string>{"blocker"}) << "nothing in the working folder";
    EXPECT_TRUE(FilesBelow(folder_.path()).empty()) << "--no-data writes nothing in the usual folder either";
    EXPECT_NE(RunStarhop({"--no-data", "--data-dir", "x"}).code, 0) << "the two contradict each other";
    // Leaves `work` before its TempFolder is destroyed, and gives later tests in this process
    // their old working directory.
    std::filesystem::current_path(before);
    // The runs above chose data folders of their own, so the fixture's is set again.
    engine::Application::SetDataDirOverride(folder_.path());
}

TEST_F(StarhopApp, BadCommandLinesAreRefusedNamingTheFlag) {
    // Each entry pairs the arguments with text the message must contain: the flag at fault, or a
    // longer phrase where the reason matters too. For two flags that exclude each other, it is the
    // second that gets named.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "many"}, "--frames"},
        {{"--seed", "-3"}, "--seed"},
        {{"--assets", "/no/such/folder"}, "--assets"},
        {{"--bogus"}, "--bogus"},
        {{"--screenshot", "shot.png", "--at", "-2"}, "--at"},
        {{"--quiet", "--verbose"}, "--verbose"},
        // Headless, what only the window can do is refused, as the window refuses what it cannot do.
        {{"--headless", "--screenshot", "shot.png"}, "--screenshot is for the window"},
        {{"--headless", "--window", "600x800"}, "--window is for the window"},
        {{"--headless", "--import", "song.ogg"}, "--import is for the window"},
        {{"--headless", "--fullscreen"}, "--fullscreen is for the window"},
        {{"--headless", "song.ogg"}, "importing audio files needs the window"},
        {{"--headless", "--autoplay"}, "--autoplay needs --song N"},
        {{"--autoplay"}, "--autoplay needs --song N"},
    };
    for (const auto& [args, flag] : cases) {
        const Result result = RunStarhop(args);
        // Code 2 stands for a command line that was refused, unlike the 1 returned when the data
        // folder cannot be used.
        EXPECT_EQ(result.code, 2) << flag;
        EXPECT_EQ(result.err.find("starhop: "), 0U) << result.err;
        EXPECT_NE(result.err.find(flag), std::string::npos) << result.err;
        // No result line may appear, so the refusal has to come instead of a run, not after one.
        EXPECT_EQ(result.out.find("starhop headless"), std::string::npos);
    }
}

}  // namespace
