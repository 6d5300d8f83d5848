/*
 * Runs a level without a window, or turns a beat-time text into a JSON report, straight from the
 * command line. For a level, the bot or a replay script drives a headless session, the result goes
 * out as one JSON line, and the recorded input can then be signed into a submission file. The
 * recording ties these steps together: it must be flushed before the submission is made from it.
 * The beat report needs neither content nor a session, only its own arguments.
 */
#include "app/level_modes.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

#include "app/mode_content.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "game/headless/autoplay_bot.h"
#include "game/headless/beatmap_command.h"
#include "game/headless/headless_level_run.h"
#include "game/run_submissions.h"
#include "platform/headless/headless_platform.h"

namespace starhop {

namespace {

// Option values land directly in the members, options_ included, so AddOptions must have run and
// parsing be finished before the other methods are called.
class LevelMode final : public AppMode {
public:
    void AddOptions(CLI::App& app) override {
        song_ = app.add_option("--song", options_.song,
                               "Go straight into this catalogue song (0-based index): in the window, or headless with "
                               "--autoplay or --replay FILE");
        autoplayOption_ = app.add_flag("--autoplay", autoplay_, "Let the bot play (pointer only, as a person would)");
        app.add_option("--replay", replay_, "Play back an input script recorded with --record")
            ->check(CLI::ExistingFile);
        app.add_option("--record", record_, "Write the input of this run as an input script");
        app.add_option("--difficulty", options_.difficulty,
                       "Play this chart of the song (SuperEasy, Easy, Normal, Advanced, SuperHard; default: the "
                       "one last chosen, else the song's own)");
        app.add_flag("--continue", options_.grantContinue,
                     "Take the continue after the first death (its rewarded video counts as watched)");
        app.add_option("--save-submission", submission_,
                       "Write the signed run submission the game would send to a score server (JSON)");
        app.add_option("--name", name_, "Display name to send with --save-submission");
    }
    // Only the bot without a song is refused here. A song without bot or replay is left to Run,
    // because DesktopMode accepts it and lets the player play.
    [[nodiscard]] std::string UsageProblem(const CLI::App& /*app*/) const override {
        if (autoplayOption_->count() > 0 && song_->count() == 0) return "--autoplay needs --song N";
        return {};
    }
    [[nodiscard]] bool IsRequested(const CLI::App& /*app*/) const override {
        return song_ != nullptr && song_->count() > 0;
    }

    int Run(const CommonOptions& common, std::ostream& out, std::ostream& err) override {
        // Nobody can tap in a headless run, so the input has to come from the bot or from a
        // script.
        if (!autoplay_ && replay_.empty()) {
            err << "starhop: --song needs --autoplay or --replay FILE\n";
            return 2;
        }
        // A fixed default of 1 makes runs without --seed start from the same seed each time.
        options_.seed = common.seed.value_or(1);
        const std::shared_ptr<const GameContent> content = LoadContentForMode(err);
        if (content == nullptr) return 1;
        std::string error;
        engine::FrameLoop::Reset();
        AutoplayBot bot;
        platform::headless::Options platformOptions;
        platformOptions.seed = options_.seed;
        // A replay file wins over the bot: with both given, input stays null and the script
        // supplies the taps.
        platformOptions.input = autoplay_ && replay_.empty() ? &bot : nullptr;
        platformOptions.replayFile = replay_;
        // A submission carries the run's input: record it when the caller did not ask to.
        const std::filesystem::path recordFile = !record_.empty() || submission_.empty()
                                                     ? std::filesystem::path(record_)
                                                     : std::filesystem::path(submission_ + ".input.part");
        platformOptions.recordFile = recordFile;
        HeadlessRunResult result;
        {
            // The inner block ends the session before the frame loop is reset. The recording is
            // flushed inside it, while the session still exists, so that SaveSubmission can read
            // the file afterwards.
            auto session = platform::headless::Install(std::move(platformOptions), &error);
            if (session == nullptr) {
                err << "starhop: " << error << '\n';
                return 1;
            }
            result = RunHeadlessLevel(content, options_, session->input());
            session->FlushRecording();
        }
        engine::FrameLoop::Reset();
        const std::string line = ToJsonLine(result);
        // The line is printed before the outcome is judged, so a run that ended in an error still
        // leaves its JSON on the output.
        out << line << '\n';
        if (result.outcome == "error") return 1;
        if (!submission_.empty()) return SaveSubmission(*content, recordFile, line, err);
        return 0;
    }

private:
    // Builds the signed submission from the recorded input and the very line that was printed.
    // Returns the exit code for Run: 1 for a failed read, key, signing or write, 2 for a display
    // name that is refused.
    int SaveSubmission(const GameContent& content, const std::filesystem::path& recordFile, const std::string& line,
                       std::ostream& err) const {
        std::string input;
        std::string error;
        const bool read = engine::ReadFile(recordFile, input, &error);
        // An empty record_ means the recording is only the temporary one, so it is deleted whether
        // or not the read succeeded; a file named with --record stays. A failed removal is ignored
        // through ec.
        if (record_.empty()) {
            std::error_code ec;
            std::filesystem::remove(recordFile, ec);
        }
        if (!read) {
            err << "starhop: the run's input: " << error << '\n';
            return 1;
        }
        if (const std::string problem = DisplayNameProblem(name_); !problem.empty()) {
            err << "starhop: --name: " << problem << '\n';
            return 2;
        }
        const std::optional<DeviceKey> key = DeviceKey::LoadOrCreate(DeviceKeyPath(), &error);
        if (!key) {
            err << "starhop: " << error << '\n';
            return 1;
        }
        FinishedRun run;
        // Points into the catalogue rather than copying the song; Run holds the content until this
        // call returns.
        run.song = &content.catalogue->songs[static_cast<std::size_t>(options_.song)];
        run.songIndex = options_.song;
        run.seed = options_.seed;
        run.continueTaken = options_.grantContinue;
        run.input = std::move(input);
        run.resultLine = line;
        const std::optional<RunSubmission> submission = MakeRunSubmission(run, *key, name_, &error);
        // The write is tried only when a submission was made. Both steps report through the same
        // error text, so one message serves for either.
        if (!submission || !engine::WriteFileAtomic(submission_, ToJson(*submission) + "\n", &error)) {
            err << "starhop: " << submission_ << ": " << error << '\n';
            return 1;
        }
        return 0;
    }

    HeadlessRunOptions options_;
    std::string submission_;
    std::string name_;
    CLI::Option* song_ = nullptr;
    CLI::Option* autoplayOption_ = nullptr;
    bool autoplay_ = false;
    std::string replay_;
    std::string record_;
};

// A subcommand of its own rather than a flag, so its required options are demanded only when
// beatmap is on the command line.
class BeatmapMode final : public AppMode {
public:
    void AddOptions(CLI::App& app) override {
        command_ = app.add_subcommand("beatmap", "Show which beats of a beat-time text become jumps, as JSON");
        command_
            ->add_option("--distance", distance_, "Minimum seconds between two jump beats (the song's distanceBeat)")
            ->required();
        command_->add_option("--time-check", timeCheck_, "Offset of the first landing in seconds")
            ->capture_default_str();
        command_->add_option("text", text_, "Beat times in seconds separated by \"#\"")->required();
    }
    [[nodiscard]] bool NeedsDataFolder() const override { return false; }  // prints and keeps nothing
    // command_ is null until AddOptions has run, which counts as not requested.
    [[nodiscard]] bool IsRequested(const CLI::App& /*app*/) const override {
        return command_ != nullptr && command_->parsed();
    }

    int Run(const CommonOptions& /*common*/, std::ostream& out, std::ostream& /*err*/) override {
        const BeatMapReport report = MakeBeatMapReport(text_, distance_, timeCheck_);
        out << report.json << '\n';
        // The report is printed either way; exit code 1 tells a script that the text did not give
        // a good one.
        return report.ok ? 0 : 1;
    }

private:
    CLI::App* command_ = nullptr;
    float distance_ = 0;
    float timeCheck_ = 0;
    std::string text_;
};

}  // namespace

std::unique_ptr<AppMode> CreateLevelMode() { return std::make_unique<LevelMode>(); }
std::unique_ptr<AppMode> CreateBeatmapMode() { return std::make_unique<BeatmapMode>(); }

}  // namespace starhop
