#pragma once
// Turning a finished run into the signed submission the score server takes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "leaderboard/device_key.h"
#include "leaderboard/run_submission.h"
#include "level/song.h"

namespace starhop {

struct FinishedRun {
    const Song* song = nullptr;
    int songIndex = -1;
    std::uint64_t seed = 1;
    bool continueTaken = false;
    std::string input;       // the input script of the run
    std::string resultLine;  // the headless result line (JSON)
    std::string tape;        // a run played in the window: its tape (engine/run_tape.h)
};

// nullopt with `error` set when the song's content id cannot be computed or the result line is
// not JSON.
[[nodiscard]] std::optional<RunSubmission> MakeRunSubmission(const FinishedRun& run, const DeviceKey& key,
                                                             const std::string& displayName, std::string* error);

// This device's key, kept in the data folder ("device_key").
[[nodiscard]] std::filesystem::path DeviceKeyPath();

}  // namespace starhop
