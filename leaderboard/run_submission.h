#pragma once
// A finished run as the game sends it to the score server: which song and build, the seed, the
// input the player gave (an input script, the `--record` format), whether the continue was taken,
// the result the game claims, and the player's signature over all of it.
//
//   {"format":1,"build":"0.1+3f9a…","contentId":"…","song":2,"seed":7,"continue":false,
//    "input":"{\"frame\":2,\"action\":\"press\",…}\n…","claimed":{"score":113,"Perfect":46,…},
//    "player":"<64 hex>","name":"Ann","signature":"<128 hex>"}
// A run played in the window also carries its "tape" (engine/run_tape.h).
//
// The signature covers every key but itself; the run id (what makes a submission idempotent)
// covers every key but the signature and the display name.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "leaderboard/device_key.h"

namespace starhop {

inline constexpr int kRunSubmissionFormat = 1;
// Longest display name, in bytes of UTF-8.
inline constexpr std::size_t kMaxDisplayNameBytes = 32;

struct RunSubmission {
    std::string build;
    std::string contentId;
    int song = -1;  // the catalogue index on the device, for people reading the file
    std::uint64_t seed = 1;
    bool continueTaken = false;
    std::string input;
    // A run played in the window: what its frames consumed from the clock, the audio device and
    // the ads (engine/run_tape.h). Empty: a run on the fixed clock.
    std::string tape;
    // The claimed result line, with whatever keys the game's build writes (score, Perfect, …).
    nlohmann::ordered_json claimed = nlohmann::ordered_json::object();
    std::string player;
    std::string name;  // empty: keep the name the server has
    std::string signature;
};

class SubmissionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses and checks the shape of a submission (not its signature). Throws SubmissionError
// "<source>: <key>: <what is wrong>".
[[nodiscard]] RunSubmission ParseRunSubmission(std::string_view text, std::string_view source);
// The submission as one JSON object (no newline).
[[nodiscard]] std::string ToJson(const RunSubmission& submission);

// What the signature covers, and the run id (64 hex digits).
[[nodiscard]] std::string SignedBytes(const RunSubmission& submission);
[[nodiscard]] std::string RunId(const RunSubmission& submission);
// Sets player and signature from `key`.
void SignSubmission(RunSubmission& submission, const DeviceKey& key);
[[nodiscard]] bool HasValidSignature(const RunSubmission& submission);

// What a player signs to change their display name at `time` (unix seconds).
[[nodiscard]] std::string NameChangeSignedBytes(const std::string& player, const std::string& name, std::int64_t time);

// Why `name` cannot be a display name (empty when it can): too long, control characters, not UTF-8.
[[nodiscard]] std::string DisplayNameProblem(std::string_view name);

}  // namespace starhop
