/*
 * Plays one level headlessly with a bot, keeps the recorded input and the result line, and turns
 * them into signed submissions on request. The first call to Get does the loading and playing, and
 * later calls share that content and recording. Submissions from Genuine therefore differ by key
 * and name, not by play. Setup problems are thrown as std::runtime_error, while a submission that
 * cannot be built is reported as a test failure.
 */
#pragma once
// Genuine runs to submit: the autoplay bot's recorded input for a short catalogue song, played
// once per test program, and signed submissions made from it with fresh device keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "game/game_content.h"
#include "game/headless/autoplay_bot.h"
#include "game/headless/headless_level_run.h"
#include "game/run_submissions.h"
#include "leaderboard/run_submission.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_folder.h"

namespace starhop::testing {

struct RecordedRun {
    // Negative until the constructor has picked a song; its search relies on this to accept the
    // first one.
    int song = -1;
    std::uint64_t seed = 7;
    std::string input;
    std::string resultLine;
};

// The game's content and one bot run of its shortest song, made on first use.
class RunFixture {
public:
    static RunFixture& Get() {
        // If the constructor throws, the static stays uninitialised and the next call tries again.
        static RunFixture fixture;
        return fixture;
    }
    [[nodiscard]] const std::shared_ptr<const GameContent>& content() const { return content_; }
    [[nodiscard]] const RecordedRun& run() const { return run_; }

    // A genuine submission of the recorded run, signed by `key`.
    [[nodiscard]] RunSubmission Genuine(const DeviceKey& key, const std::string& name = {}) const {
        FinishedRun finished;
        finished.song = &content_->catalogue->songs[static_cast<std::size_t>(run_.song)];
        finished.songIndex = run_.song;
        finished.seed = run_.seed;
        finished.input = run_.input;
        finished.resultLine = run_.resultLine;
        std::string error;
        std::optional<RunSubmission> submission = MakeRunSubmission(finished, key, name, &error);
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. On failure
        // the test is marked failed and gets an empty submission.
        EXPECT_TRUE(submission.has_value()) << error;
        return submission.value_or(RunSubmission{});
    }

private:
    RunFixture() {
        engine::SetLogToStderr(false);
        engine::SetDataDirOverride(folder_.path());
        std::string error;
        std::optional<GameContent> loaded = LoadGameContent(&error);
        if (!loaded) throw std::runtime_error(error);
        content_ = std::make_shared<const GameContent>(std::move(*loaded));
        // The shortest song keeps every verification quick.
        const auto& songs = content_->catalogue->songs;
        for (std::size_t i = 0; i < songs.size(); ++i) {
            // The strict comparison keeps the earliest of equally short songs: lengths 90, 60, 60
            // pick index 1.
            if (run_.song < 0 || songs[i].seconds < songs[static_cast<std::size_t>(run_.song)].seconds)
                run_.song = static_cast<int>(i);
        }
        const std::filesystem::path file = folder_.path() / "bot.jsonl";
        engine::FrameLoop::Reset();
        engine::PlayerPrefs::DeleteAll();
        // Declared outside the block so that it outlives the session, which is given a pointer to
        // it.
        AutoplayBot bot;
        {
            platform::headless::Options options;
            options.seed = run_.seed;
            options.recordFile = file;
            options.input = &bot;
            auto session = platform::headless::Install(std::move(options), &error);
            if (session == nullptr) throw std::runtime_error(error);
            HeadlessRunOptions headless;
            headless.song = run_.song;
            // The same seed goes to the platform, the level and later the submission, so all three
            // describe one run.
            headless.seed = run_.seed;
            run_.resultLine = ToJsonLine(RunHeadlessLevel(content_, headless, session->input()));
            // The recording must be on disk before it is read back into run_.input below.
            session->FlushRecording();
        }
        engine::FrameLoop::Reset();
        engine::PlayerPrefs::Reset();
        engine::SetDataDirOverride({});
        if (!engine::ReadFile(file, run_.input, &error)) throw std::runtime_error(error);
    }

    engine::testing::TempFolder folder_;
    std::shared_ptr<const GameContent> content_;
    RecordedRun run_;
};

}  // namespace starhop::testing
