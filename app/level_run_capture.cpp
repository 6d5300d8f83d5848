/*
 * Records level runs while they are played and hands each finished one to the leaderboard client.
 * Hooks around the level's building start a capture and attach to the game and its canvas; the end
 * of the run only sets a flag, and a system at the end of the frame then makes the submission.
 * Seed, song, input and tape must all belong to the same build, so Begin throws away what an
 * earlier level left before it sets them.
 */
#include "app/level_run_capture.h"

#include <random>

#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "game/headless/headless_level_run.h"
#include "game/leaderboard_client.h"
#include "game/level_scene.h"
#include "game/run_submissions.h"
#include "level/game_manager.h"
#include "level/scroll_road_controller.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/song_slots.h"

namespace starhop {

namespace {
// Room for a long song's input at a high display rate, set aside as the level is built.
constexpr std::size_t kReservedInputBytes = 1 << 20;

// Joins two 32-bit draws into one 64-bit seed, the first shifted into the upper half.
std::uint64_t FreshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32U) ^ device();
}

// Does nothing when no tape recorder is current.
void MarkVideo(engine::TapeEvent event) {
    if (engine::RunTapeRecorder* recorder = engine::RunTapeRecorder::Current()) recorder->Mark(event);
}
}  // namespace

// The hooks and the frame system capture this, so the object must stay at one address, and the
// destructor has to remove them.
LevelRunCapture::LevelRunCapture(std::shared_ptr<const GameContent> content) : content_(std::move(content)) {
    wrapped_ = engine::Input::Source();
    recorder_ = std::make_unique<platform::headless::InputRecorder>(wrapped_);
    engine::Input::SetSource(recorder_.get());
    LevelBuildHooks hooks;
    hooks.before = [this] { Begin(); };
    hooks.after = [this](GameManager& game, CanvasController& canvas) {
        game_ = engine::Handle<GameManager>(&game);
        game.onRunEnded = [this](const std::string& /*outcome*/) { ended_ = true; };
        if (LeaderboardClient* client = LeaderboardClient::Instance()) client->HoldWhilePlaying(game);
        // The rewarded video's answers are marked on the tape where they come, so a replay gives
        // them to the level at the same moment.
        if (auto request = canvas.requestRewardedVideoForContinue) {
            // The wrapper keeps a copy of the original request and calls it, so the video works as
            // before. continueAsked_ is set on asking, before the answer is known.
            canvas.requestRewardedVideoForContinue = [this, request](std::function<void()> onWatched,
                                                                     std::function<void()> onFailed) {
                continueAsked_ = true;
                request(
                    [onWatched] {
                        MarkVideo(engine::TapeEvent::Watched);
                        onWatched();
                    },
                    [onFailed] {
                        MarkVideo(engine::TapeEvent::Failed);
                        onFailed();
                    });
            };
        }
        if (auto available = canvas.rewardedVideoAvailable) {
            // Only a refusal is marked; an available video leaves no trace on the tape at this
            // point.
            canvas.rewardedVideoAvailable = [available] {
                const bool can = available();
                if (!can) MarkVideo(engine::TapeEvent::Unavailable);
                return can;
            };
        }
    };
    SetLevelBuildHooks(std::move(hooks));
    // At the end of the frame the run ended in: a replay reads the result after its whole frame.
    endSystem_ = engine::FrameLoop::AddSystem(
        engine::FramePhase::EndOfFrame,
        [this] {
            // Finish comes first and clears ended_, having closed the tape, so the test below does
            // not see the finished run as an abandoned one.
            if (ended_) Finish();
            // A level left before its run ended (Home from the pause panel) leaves no run.
            if (tape_.Recording() && !ended_ && game_.Get() == nullptr) Drop();
        },
        true);
}

// The input source is put back only if the recorder is still the current one; a source set by
// someone else since then is left alone.
LevelRunCapture::~LevelRunCapture() {
    SetLevelBuildHooks({});
    engine::FrameLoop::RemoveSystem(endSystem_);
    if (engine::Input::Source() == recorder_.get()) engine::Input::SetSource(wrapped_);
    Drop();
}

// Runs before the level is built, so that random draws made during the build already come from the
// new seed.
void LevelRunCapture::Begin() {
    Drop();
    seed_ = FreshSeed();
    engine::Random::InitState(seed_);
    song_ = PlayerProgressController::MusicPlay();
    builtAt_ = engine::Time::frameCount();
    const DataSong* catalogue = Catalogue();
    const int songs = catalogue != nullptr ? static_cast<int>(catalogue->songs.size()) : 0;
    // The count always covers the chosen song: with no catalogue and song 4, max(0, 5) gives 5.
    tape_.Begin(0, std::max(songs, song_ + 1));
    recorder_->Arm(kReservedInputBytes);
    ended_ = false;
    continueAsked_ = false;
}

// Can be called at any time, even twice, since tape and recorder are stopped only if they are
// running. What they return is thrown away.
void LevelRunCapture::Drop() {
    if (tape_.Recording()) (void)tape_.End();
    if (recorder_ && recorder_->Armed()) (void)recorder_->Disarm();
    ended_ = false;
}

// Tape and recorder are stopped before the checks, so the capture is closed even when there is no
// client or the song is outside the catalogue and nothing is sent.
void LevelRunCapture::Finish() {
    ended_ = false;
    engine::RunTape tape = tape_.End();
    std::string input = recorder_->Disarm();
    LeaderboardClient* client = LeaderboardClient::Instance();
    const auto& songs = content_->catalogue->songs;
    if (client == nullptr || song_ < 0 || static_cast<std::size_t>(song_) >= songs.size()) return;
    tape.look = engine::PlayerPrefs::GetInt(ScrollRoadController::kIdMapKey, 0) == 1 ? 1 : 0;
    // Frames since the build, not since the process started: built at frame 300 and finished at
    // 1500 gives 1200.
    HeadlessRunResult result = ReadLevelResult(engine::Time::frameCount() - builtAt_);
    result.song = songs[static_cast<std::size_t>(song_)].s_Name;
    FinishedRun run;
    run.song = &songs[static_cast<std::size_t>(song_)];
    run.songIndex = song_;
    run.seed = seed_;
    run.continueTaken = continueAsked_;
    run.input = std::move(input);
    run.resultLine = ToJsonLine(result);
    run.tape = engine::FormatRunTape(tape);
    std::string error;
    const std::optional<RunSubmission> submission =
        MakeRunSubmission(run, client->key(), LeaderboardClient::DisplayName(), &error);
    // A run that cannot be signed is logged and given up; the game itself goes on.
    if (!submission) {
        engine::LogWarning("leaderboard: the run cannot be sent: " + error);
        return;
    }
    client->Submit(*submission);
}

}  // namespace starhop
