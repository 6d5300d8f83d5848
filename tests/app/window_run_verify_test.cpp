// A run played as the window plays it (a clock that jitters, the song leading game time, stamped
// pointer events) is captured with its tape and, played again on the verifier's path from the
// submission alone, reaches the very result it claimed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "app/level_run_capture.h"
#include "engine/audio_backend.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/music_clock.h"
#include "engine/player_prefs.h"
#include "engine/run_tape.h"
#include "engine/scene_manager.h"
#include "game/game_content.h"
#include "game/headless/autoplay_bot.h"
#include "game/headless/headless_level_run.h"
#include "game/leaderboard_client.h"
#include "game/scene_registration.h"
#include "game/startup_objects.h"
#include "leaderboard/run_submission.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "server/run_verifier.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

// Frames of a display that does not keep time: 6 to 30 ms, now and then a hitch.
class JitteryClock final : public engine::Clock {
public:
    explicit JitteryClock(unsigned seed) : random_(seed) {}
    double NextFrameSeconds() override {
        const double step = std::uniform_real_distribution<double>(0.006, 0.030)(random_);
        return std::uniform_int_distribution<int>(0, 200)(random_) == 0 ? step + 0.12 : step;
    }

private:
    std::mt19937 random_;
};

// The bot's finger, with every change stamped a little before the frame as a window stamps it.
class StampedBot final : public engine::InputSource {
public:
    void Poll(std::int64_t frame, engine::InputFrame& out) override {
        const bool wasHeld = out.pointerHeld;
        bot_.Poll(frame, out);
        out.pointerEventCount = 0;
        using Kind = engine::PointerEvent::Kind;
        if (out.pointerDown) out.AddPointerEvent({Kind::Down, out.pointerPosition, 0.004});
        if (!out.pointerDown && out.pointerHeld) out.AddPointerEvent({Kind::Move, out.pointerPosition, 0.002});
        if (out.pointerUp && wasHeld) out.AddPointerEvent({Kind::Up, out.pointerPosition, 0.001});
    }

private:
    AutoplayBot bot_;
};

class WindowRunVerify : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        std::string error;
        std::optional<GameContent> loaded = LoadGameContent(&error);
        ASSERT_TRUE(loaded) << error;
        content_ = std::make_shared<const GameContent>(std::move(*loaded));
    }
    std::shared_ptr<const GameContent> content_;
};

TEST_F(WindowRunVerify, ARunOnAJitteryClockLedByTheSongReplaysFromItsTapeToTheClaimedResult) {
    const int song = 6;
    RunSubmission submission;
    {
        engine::FrameLoop::SetClock(std::make_unique<JitteryClock>(11));
        engine::MusicClock::SetDeviceLed(true);
        // The player's display shows frames late: the game runs that far ahead of the heard song.
        engine::MusicClock::SetVisualOffsetSeconds(0.045);
        engine::Screen::SetSize(540, 960);
        StampedBot finger;
        engine::Input::SetSource(&finger);
        std::string error;
        // Nothing listens there: the run waits in the journal, as it would offline.
        ASSERT_NE(LeaderboardClient::Connect("http://127.0.0.1:9", &error), nullptr) << error;
        LevelRunCapture capture(content_);
        RegisterScenes(content_);
        EnsureSoundManager(content_->catalogue);
        PlayerProgressController::SetMusicPlay(song);
        engine::SceneManager::LoadScene(kLevelScene);
        for (int frame = 0; frame < 60 * 240 && LeaderboardClient::Instance()->Waiting().empty(); ++frame) {
            engine::FrameLoop::Tick();
        }
        ASSERT_EQ(LeaderboardClient::Instance()->Waiting().size(), 1U);
        submission = ParseRunSubmission(LeaderboardClient::Instance()->Waiting().front().body, "waiting run");
        engine::FrameLoop::Reset();
        engine::MusicClock::Reset();
    }
    ASSERT_FALSE(submission.tape.empty());
    EXPECT_TRUE(HasValidSignature(submission));
    const engine::RunTape tape = engine::ParseRunTape(submission.tape, "tape");
    EXPECT_EQ(tape.screenWidth, 540);
    EXPECT_DOUBLE_EQ(tape.visualOffset, 0.045);
    int led = 0;
    for (const engine::TapeFrame& frame : tape.frames) led += frame.leading ? 1 : 0;
    EXPECT_GT(led, 1000) << "the song led most frames";
    EXPECT_NE(submission.input.find("\"ago\":"), std::string::npos) << "events keep their song age";

    // The verifier's path: a blank store, the headless platform, the submission's seed and input.
    engine::PlayerPrefs::DeleteAll();
    std::unique_ptr<engine::ScriptedInput> input = platform::headless::ReadInputScript(submission.input, "input");
    platform::headless::Options options;
    options.seed = submission.seed;
    options.input = input.get();
    auto session = platform::headless::Install(std::move(options));
    HeadlessRunOptions run;
    run.song = submission.song;
    run.seed = submission.seed;
    run.tape = &tape;
    const HeadlessRunResult replayed = RunHeadlessLevel(content_, run, session->input());
    EXPECT_EQ(nlohmann::json::parse(ToJsonLine(replayed)), nlohmann::json::parse(submission.claimed.dump()));
    EXPECT_EQ(replayed.outcome, "complete");
    session.reset();

    // The score server's worker, handed the job through its pipe's form, comes to the same.
    VerifyJob job;
    job.song = submission.song;
    job.seed = submission.seed;
    job.input = submission.input;
    job.tape = submission.tape;
    job.deviceSong = submission.song;
    const VerifyOutcome verified = VerifyRunInProcess(content_, ParseVerifyJob(ToJsonLine(job)));
    EXPECT_EQ(verified.error, "");
    EXPECT_EQ(nlohmann::json::parse(verified.result.dump()), nlohmann::json::parse(submission.claimed.dump()));

    // A tape forged to stretch one frame past what a step may be is no run.
    std::string forged = submission.tape;
    std::size_t stretched = forged.find(" l1", forged.find('\n'));
    while (stretched != std::string::npos &&
           forged.substr(stretched + 2, 5).find_first_not_of("0123456789") != std::string::npos)
        stretched = forged.find(" l1", stretched + 1);
    ASSERT_NE(stretched, std::string::npos);
    forged.insert(stretched + 2, std::string("9"));
    job.tape = forged;
    const std::string refused = VerifyRunInProcess(content_, job).error;
    EXPECT_NE(refused.find("longer than 0.25"), std::string::npos) << refused;
}

}  // namespace
}  // namespace starhop
