/*
 * Turns a finished run into a signed submission: it parses the run's result line, takes the song
 * at the difficulty that line names, computes the content id of that chart and copies the run's
 * facts beside it. Each step that can fail returns nullopt before anything is signed, so a caller
 * gets a complete signed submission or none.
 */
#include "game/run_submissions.h"

#include "engine/paths.h"
#include "game/song_content.h"
#include "leaderboard/build_id.h"

namespace starhop {

std::filesystem::path DeviceKeyPath() { return engine::DataDir() / "device_key"; }

std::optional<RunSubmission> MakeRunSubmission(const FinishedRun& run, const DeviceKey& key,
                                               const std::string& displayName, std::string* error) {
    if (run.song == nullptr) {
        if (error != nullptr) *error = "no song";
        return std::nullopt;
    }
    // ordered_json keeps the keys in the order of the result line, where plain json would sort
    // them.
    nlohmann::ordered_json claimed;
    try {
        claimed = nlohmann::ordered_json::parse(run.resultLine);
    } catch (const nlohmann::json::exception& e) {
        if (error != nullptr) *error = std::string("the result line is not JSON: ") + e.what();
        return std::nullopt;
    }
    // Each difficulty's chart is a song of its own on the leaderboards.
    const auto difficulty = claimed.find("difficulty");
    // A result line without a text "difficulty" asks for the empty name; find also gives end()
    // when the JSON is not an object.
    const Song played = SongAtDifficulty(
        *run.song, difficulty != claimed.end() && difficulty->is_string() ? difficulty->get<std::string>() : "");
    std::optional<std::string> contentId = ContentIdOfSong(played, error);
    if (!contentId) return std::nullopt;
    RunSubmission submission;
    submission.build = std::string(SimulationBuildId());
    submission.contentId = std::move(*contentId);
    submission.song = run.songIndex;
    submission.seed = run.seed;
    submission.continueTaken = run.continueTaken;
    submission.input = run.input;
    submission.tape = run.tape;
    submission.claimed = std::move(claimed);
    submission.name = displayName;
    // Signed last, once the fields above are filled in.
    SignSubmission(submission, key);
    return submission;
}

}  // namespace starhop
