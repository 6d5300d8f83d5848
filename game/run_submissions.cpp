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
    std::optional<std::string> contentId = ContentIdOfSong(*run.song, error);
    if (!contentId) return std::nullopt;
    RunSubmission submission;
    submission.build = std::string(SimulationBuildId());
    submission.contentId = std::move(*contentId);
    submission.song = run.songIndex;
    submission.seed = run.seed;
    submission.continueTaken = run.continueTaken;
    submission.input = run.input;
    submission.tape = run.tape;
    try {
        submission.claimed = nlohmann::ordered_json::parse(run.resultLine);
    } catch (const nlohmann::json::exception& e) {
        if (error != nullptr) *error = std::string("the result line is not JSON: ") + e.what();
        return std::nullopt;
    }
    submission.name = displayName;
    SignSubmission(submission, key);
    return submission;
}

}  // namespace starhop
