#pragma once
// Re-plays a submitted run in this process: the level code as the game runs it, headless, on the
// fixed clock, from a blank settings store, with the run's seed and input. Uses the engine's
// global state, so one run at a time per process (the verifier pool runs several processes).
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/game_content.h"

namespace starhop {

// A song the server knows only by its level (a registered imported song): it plays with a
// silent stand-in of its length.
struct RegisteredSongLevel {
    std::string name;
    std::string beatTimes;
    float distanceBeat = 0;
    float seconds = 0;
};

struct VerifyJob {
    int song = -1;           // catalogue index, or -1 with `registered` set
    std::string difficulty;  // the catalogue song's chart; empty: its own
    std::optional<RegisteredSongLevel> registered;
    std::uint64_t seed = 1;
    bool continueTaken = false;
    std::string input;
    std::string tape;     // a run played in the window (engine/run_tape.h); empty on the fixed clock
    int deviceSong = -1;  // where the device's catalogue had the song (a taped run of a registered one)
};

struct VerifyOutcome {
    // The result line the level produced ("outcome":"error" with "error" when it could not run).
    nlohmann::ordered_json result;
    // Why the job could not be played at all (bad input script, unknown song); empty otherwise.
    std::string error;
    double cpuMilliseconds = 0;
};

[[nodiscard]] VerifyOutcome VerifyRunInProcess(const std::shared_ptr<const GameContent>& content, const VerifyJob& job);

// The job and the outcome as one JSON line each, for the worker pipes.
[[nodiscard]] std::string ToJsonLine(const VerifyJob& job);
[[nodiscard]] VerifyJob ParseVerifyJob(const std::string& line);  // throws nlohmann::json::exception
[[nodiscard]] std::string ToJsonLine(const VerifyOutcome& outcome);
[[nodiscard]] VerifyOutcome ParseVerifyOutcome(const std::string& line);

}  // namespace starhop
