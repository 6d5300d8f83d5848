/*
 * Plays one job headless, and turns jobs and outcomes into JSON lines and back. VerifyRunInProcess
 * reads the input script and the tape before it touches global state, swaps in a copy of the
 * content when the job brings its own song, then resets the frame loop and stored settings and
 * runs the level inside a session. A failure before the level starts comes back in the outcome's
 * error with a null result. Each writer and its parser must agree on keys and on which are
 * optional.
 */
#include "server/run_verifier.h"

#include <ctime>

#include "engine/frame_loop.h"
#include "engine/player_prefs.h"
#include "engine/run_tape.h"
#include "game/headless/headless_level_run.h"
#include "game/song_clips.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"

namespace starhop {

namespace {

// CPU time of the calling thread alone, so waiting and other threads' work do not count. Take
// differences between two calls on the same thread.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The server's content with one registered song, as the job's song: appended, or where the
// device had it in its catalogue (`at`, for a run whose replay draws over the catalogue's size),
// with silent placeholders before it.
std::shared_ptr<const GameContent> WithRegisteredSong(const GameContent& content, const RegisteredSongLevel& level,
                                                      int& index, int at) {
    // Content and catalogue are both copied: the caller's are shared, and a song added there would
    // still be present for later jobs.
    auto copy = std::make_shared<GameContent>(content);
    auto catalogue = std::make_shared<DataSong>(*content.catalogue);
    // With 10 songs and `at` 12, placeholders take 10 and 11 and the song lands at 12; with `at`
    // -1 it lands at 10.
    while (at >= 0 && static_cast<int>(catalogue->songs.size()) < at) {
        Song placeholder;
        placeholder.id = static_cast<int>(catalogue->songs.size());
        placeholder.s_Name = "Song " + std::to_string(placeholder.id + 1);
        placeholder.audioClip = engine::AudioClip::Silent(placeholder.s_Name, 1);
        catalogue->songs.push_back(std::move(placeholder));
    }
    Song song;
    song.id = static_cast<int>(catalogue->songs.size());
    song.s_Name = level.name;
    song.s_TimeBeat = level.beatTimes;
    song.distanceBeat = level.distanceBeat;
    song.seconds = level.seconds;
    catalogue->songs.push_back(std::move(song));
    GiveSongsClips(*catalogue, content.tuning.timeCheck);
    index = static_cast<int>(catalogue->songs.size()) - 1;
    copy->catalogue = std::move(catalogue);
    return copy;
}

}  // namespace

VerifyOutcome VerifyRunInProcess(const std::shared_ptr<const GameContent>& content, const VerifyJob& job) {
    VerifyOutcome outcome;
    const double start = ThreadCpuMilliseconds();
    std::unique_ptr<engine::ScriptedInput> input;
    try {
        input = platform::headless::ReadInputScript(job.input, "input");
    } catch (const platform::headless::InputScriptError& e) {
        outcome.error = e.what();
        return outcome;
    }
    std::optional<engine::RunTape> tape;
    if (!job.tape.empty()) {
        try {
            tape = engine::ParseRunTape(job.tape, "tape");
        } catch (const engine::TapeError& e) {
            outcome.error = e.what();
            return outcome;
        }
    }
    std::shared_ptr<const GameContent> played = content;
    int song = job.song;
    // `song` is rewritten to the index in the copied catalogue. The device's position matters only
    // to a taped run; otherwise the song is simply appended.
    if (job.registered) played = WithRegisteredSong(*content, *job.registered, song, tape ? job.deviceSong : -1);

    // The reset on entry also covers an earlier call that returned early and so skipped the reset
    // at the end.
    engine::FrameLoop::Reset();
    // Every run starts from the same stored state, whatever the process verified before.
    engine::PlayerPrefs::DeleteAll();
    platform::headless::Options options;
    options.seed = job.seed;
    options.input = input.get();
    std::string error;
    {
        // The session ends with this block, before the frame loop is reset and while `input`,
        // which its options point to, still exists.
        auto session = platform::headless::Install(std::move(options), &error);
        if (session == nullptr) {
            outcome.error = error;
            return outcome;
        }
        HeadlessRunOptions run;
        run.song = song;
        run.difficulty = job.difficulty;
        run.seed = job.seed;
        run.grantContinue = job.continueTaken;
        if (tape) run.tape = &*tape;
        const HeadlessRunResult result = RunHeadlessLevel(played, run, session->input());
        // Parsed into ordered_json to keep the line's field order, which FirstDifference follows.
        outcome.result = nlohmann::ordered_json::parse(ToJsonLine(result));
    }
    engine::FrameLoop::Reset();
    outcome.cpuMilliseconds = ThreadCpuMilliseconds() - start;
    return outcome;
}

// Line breaks inside the input or tape are escaped, so a job stays one line. Invalid UTF-8 is
// replaced rather than making dump throw.
std::string ToJsonLine(const VerifyJob& job) {
    nlohmann::json line;
    line["song"] = job.song;
    if (!job.difficulty.empty()) line["difficulty"] = job.difficulty;
    if (job.registered) {
        line["name"] = job.registered->name;
        line["beats"] = job.registered->beatTimes;
        line["distanceBeat"] = job.registered->distanceBeat;
        line["seconds"] = job.registered->seconds;
    }
    line["seed"] = job.seed;
    line["continue"] = job.continueTaken;
    line["input"] = job.input;
    if (!job.tape.empty()) {
        line["tape"] = job.tape;
        line["deviceSong"] = job.deviceSong;
    }
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

VerifyJob ParseVerifyJob(const std::string& line) {
    const nlohmann::json value = nlohmann::json::parse(line);
    VerifyJob job;
    job.song = value.at("song").get<int>();
    if (value.contains("difficulty")) job.difficulty = value.at("difficulty").get<std::string>();
    // "beats" alone marks a registered song; once it is there, the other three fields are required
    // and at() throws without them.
    if (value.contains("beats")) {
        job.registered = RegisteredSongLevel{value.at("name").get<std::string>(), value.at("beats").get<std::string>(),
                                             value.at("distanceBeat").get<float>(), value.at("seconds").get<float>()};
    }
    job.seed = value.at("seed").get<std::uint64_t>();
    job.continueTaken = value.at("continue").get<bool>();
    job.input = value.at("input").get<std::string>();
    if (value.contains("tape")) {
        job.tape = value.at("tape").get<std::string>();
        job.deviceSong = value.at("deviceSong").get<int>();
    }
    return job;
}

// "result" is written even when null, because ParseVerifyOutcome requires the key; a missing
// "error" reads back as empty.
std::string ToJsonLine(const VerifyOutcome& outcome) {
    nlohmann::ordered_json line;
    line["result"] = outcome.result;
    if (!outcome.error.empty()) line["error"] = outcome.error;
    line["cpuMs"] = outcome.cpuMilliseconds;
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

VerifyOutcome ParseVerifyOutcome(const std::string& line) {
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(line);
    VerifyOutcome outcome;
    outcome.result = value.at("result");
    if (value.contains("error")) outcome.error = value.at("error").get<std::string>();
    outcome.cpuMilliseconds = value.value("cpuMs", 0.0);
    return outcome;
}

}  // namespace starhop
