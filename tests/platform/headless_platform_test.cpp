/*
 * Runs the engine without a window through platform::headless::Install, which applies a set of
 * options and returns a session, or null with an error text. The session's lifetime matters: its
 * recording is complete and its signal handling undone once it is destroyed, so the tests end it
 * in an inner block before they look at what it leaves behind. The last tests check the script
 * format by itself, through ReadInputScript and the key names.
 */
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/random.h"
#include "engine/time.h"
#include "platform/headless/input_script.h"
#include "tests/support/engine_test.h"

namespace {

using platform::headless::InputScriptError;
using platform::headless::ReadInputScript;

// Binary mode keeps the newlines as given. The stream is a temporary, so the file is flushed and
// closed when the statement ends and can be read straight away.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What the engine's input looked like in each frame.
std::vector<engine::InputFrame> RunAndCapture(int frames) {
    std::vector<engine::InputFrame> seen;
    // The system refers to the local vector, so the frame loop has to be reset before it runs any
    // further frames, as the replay test does between its two runs.
    engine::FrameLoop::AddSystem(engine::FramePhase::Input, [&seen] { seen.push_back(engine::Input::CurrentFrame()); });
    engine::FrameLoop::RunFrames(frames);
    return seen;
}

void ExpectSameInput(const std::vector<engine::InputFrame>& a, const std::vector<engine::InputFrame>& b) {
    // Unequal lengths end the comparison here, before the loop could index past the shorter list.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(a[i].pointerDown, b[i].pointerDown);
        EXPECT_EQ(a[i].pointerUp, b[i].pointerUp);
        EXPECT_EQ(a[i].pointerHeld, b[i].pointerHeld);
        // Compared exactly, with no tolerance, so positions such as 180.1f have to come through
        // the recording file without losing a bit.
        EXPECT_EQ(a[i].pointerPosition, b[i].pointerPosition);
        EXPECT_EQ(a[i].keysDown, b[i].keysDown);
        EXPECT_EQ(a[i].keysHeld, b[i].keysHeld);
    }
}

using HeadlessPlatformTest = EngineTest;

TEST_F(HeadlessPlatformTest, InstallSetsTheClockScreenAndSeed) {
    platform::headless::Options options;
    options.frameSeconds = 1.0 / 30.0;
    options.screenWidth = 720;
    options.screenHeight = 1280;
    options.seed = 7;
    auto session = platform::headless::Install(std::move(options));
    ASSERT_NE(session, nullptr);
    // The first draw after Install has to match the first draw after seeding with 7 by hand, so
    // nothing may draw a number in between.
    const float first = engine::Random::value();
    engine::Random::InitState(7);
    EXPECT_EQ(first, engine::Random::value());
    // 30 frames of 1/30 s make one second, whatever time the test itself takes.
    engine::FrameLoop::RunFrames(30);
    EXPECT_NEAR(engine::Time::timeAsDouble(), 1.0, 1e-9);
    EXPECT_EQ(engine::Screen::width(), 720);
    EXPECT_EQ(engine::Screen::height(), 1280);
}

TEST_F(HeadlessPlatformTest, ARecordedRunReplaysFrameForFrame) {
    // Covers the orders that are easy to lose in a recording: a press and release in the same
    // frame, a release followed by a new press in one frame, and a key held over several frames.
    // Script frames count from 1, so frame 12 is original[11].
    engine::ScriptedInput script;
    script.Press(2, {100, 200});
    script.Move(4, {150.25f, 200});
    script.Move(5, {180.1f, 230.7f});
    script.Release(6);
    script.Key(6, engine::KeyCode::Escape);
    script.Tap(9, {540, 960});
    script.Press(12, {10, 10});  // pressed and released within one frame
    script.Release(12);
    script.Press(14, {20, 20});
    script.Release(15);
    script.Press(15, {30, 30});  // released and pressed again within one frame
    script.Release(17);
    script.Key(18, engine::KeyCode::DownArrow);
    script.KeyDown(18, engine::KeyCode::A);  // held across frames
    script.KeyUp(20, engine::KeyCode::A);
    const auto recording = folder_ / "run.jsonl";

    std::vector<engine::InputFrame> original;
    {
        platform::headless::Options options;
        options.input = &script;
        options.recordFile = recording;
        // The script is passed as a pointer and has to outlive the session, which is why it is
        // declared outside this block.
        auto session = platform::headless::Install(std::move(options));
        ASSERT_NE(session, nullptr);
        original = RunAndCapture(20);
    }
    // Clears the first run, including its capture system, so the replay starts again at frame 1.
    engine::FrameLoop::Reset();
    std::string error;
    platform::headless::Options options;
    options.replayFile = recording;
    auto session = platform::headless::Install(std::move(options), &error);
    ASSERT_NE(session, nullptr) << error;
    ExpectSameInput(RunAndCapture(20), original);
    // Two runs without any input would also be equal, so these lines prove that the script reached
    // the engine. A goes down in frame 18, is still held in 19 and is up in 20.
    EXPECT_TRUE(original[1].pointerDown);
    EXPECT_TRUE(original[11].pointerDown && original[11].pointerUp);
    EXPECT_TRUE(original[17].keysHeld[static_cast<std::size_t>(engine::KeyCode::A)]);
    EXPECT_TRUE(original[18].keysHeld[static_cast<std::size_t>(engine::KeyCode::A)]);
    EXPECT_FALSE(original[19].keysHeld[static_cast<std::size_t>(engine::KeyCode::A)]);
}

TEST_F(HeadlessPlatformTest, AnUnreadableReplayLeavesTheEngineAsItWas) {
    engine::ScriptedInput mine;
    // A source of the test's own, to show that a failed Install does not replace the one in use.
    engine::Input::SetSource(&mine);
    WriteFile(folder_ / "bad.jsonl",
              "{\"frame\":1,\"action\":\"press\",\"x\":1,\"y\":2}\n{\"frame\":2,\"action\":\"jump\"}\n");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder_ / "missing.jsonl", (folder_ / "missing.jsonl").string() + ": cannot be read"},
        {folder_ / "bad.jsonl",
         (folder_ / "bad.jsonl").string() +
             ":2: unknown action \"jump\" (press, move, release, point, key, keydown, keyup, wheel, focus or blur)"},
    };
    for (const auto& [file, message] : cases) {
        std::string error;
        // Built anew for each case, because Install takes the options by move.
        platform::headless::Options options;
        options.replayFile = file;
        options.seed = 99;
        EXPECT_EQ(platform::headless::Install(std::move(options), &error), nullptr);
        EXPECT_EQ(error, message);
        EXPECT_EQ(engine::Input::Source(), &mine);
    }
    std::string error;
    platform::headless::Options options;
    // Recording can fail as well: the folder does not exist, and Install has to report that at
    // once instead of running without a recording.
    options.recordFile = folder_ / "no-such-folder" / "run.jsonl";
    EXPECT_EQ(platform::headless::Install(std::move(options), &error), nullptr);
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

TEST_F(HeadlessPlatformTest, InterruptAndTerminateRequestAQuitWhileASessionLives) {
    for (const int signal : {SIGINT, SIGTERM}) {
        engine::Application::ClearQuitRequest();
        {
            auto session = platform::headless::Install({});
            ASSERT_NE(session, nullptr);
            // raise returns only after the handler has run in this thread, so the quit request can
            // be checked on the next line. Without a handler the default action would end the test
            // process here.
            ASSERT_EQ(std::raise(signal), 0);  // the process lives on
            EXPECT_TRUE(engine::Application::IsQuitRequested()) << signal;
        }
        // Cleared again so that the request does not reach the next round or a later test.
        engine::Application::ClearQuitRequest();
    }
    // Afterwards the signals are the process's own again.
    struct sigaction current {};
    // With a null new action, sigaction only reads the current one.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST(InputScript, BadLinesNameTheLineAndTheFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "run:1: not a JSON object"},
        {"[1,2]", "run:1: not a JSON object"},
        {"{\"action\":\"release\"}", "run:1: \"frame\" must be an integer"},
        {"{\"frame\":1.5,\"action\":\"release\"}", "run:1: \"frame\" must be an integer"},
        {"{\"frame\":0,\"action\":\"release\"}", "run:1: \"frame\" must be 1 or more"},
        {"{\"frame\":3}", "run:1: \"action\" must be a text"},
        {"{\"frame\":3,\"action\":\"press\",\"x\":1}", "run:1: \"y\" must be a number"},
        {"{\"frame\":3,\"action\":\"move\",\"x\":\"1\",\"y\":2}", "run:1: \"x\" must be a number"},
        {"{\"frame\":3,\"action\":\"move\",\"x\":1e30,\"y\":2}", "run:1: \"x\" is out of range"},
        {"{\"frame\":3,\"action\":\"key\",\"key\":\"F12\"}", "run:1: unknown key \"F12\""},
        {"{\"frame\":5,\"action\":\"release\"}\n\n{\"frame\":4,\"action\":\"release\"}",
         "run:3: frame 4 comes before frame 5"},
    };
    for (const auto& [text, message] : cases) {
        try {
            (void)ReadInputScript(text, "run");
            // ADD_FAILURE lets the loop go on, so one accepted line does not hide the results of
            // the others.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(InputScript, KeyNamesRoundTrip) {
    // Starts at 1 and stops before Count, so a key added to the enum is covered without a change
    // here and needs a name that parses back to it.
    for (int k = 1; k < static_cast<int>(engine::KeyCode::Count); ++k) {
        const auto key = static_cast<engine::KeyCode>(k);
        EXPECT_EQ(platform::headless::ParseKeyName(platform::headless::KeyName(key)), key);
    }
    EXPECT_FALSE(platform::headless::ParseKeyName("None").has_value());
}

}  // namespace
