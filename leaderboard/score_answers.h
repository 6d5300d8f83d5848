#pragma once
// What the game reads from the score server's answers: the verdict on a run it sent, and a
// leaderboard's entries. The answers are outside bytes: a parser takes any text and says what is
// wrong with it instead of trusting it.
//
//   {"accepted":true,"score":113,"rank":4,"reason":"","runId":"…","duplicate":false,…}
//   {"song":"…","entries":[{"rank":1,"player":"…","name":"Ann","score":130,…},…]}
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace starhop {

// What became of a run that was sent, by the HTTP status and the answer.
enum class RunDelivery {
    Accepted,  // verified and ranked
    Refused,   // the server will never take it (malformed, bad signature, unknown song, other build, …)
    Retry,     // the server could not take it now (busy, shutting down, too many runs): send it later
};

struct RunVerdict {
    RunDelivery delivery = RunDelivery::Retry;
    int score = 0;
    int rank = 0;        // 1 = first; 0 when not ranked
    std::string reason;  // why it was refused, as the server says it
    double retryAfterSeconds = 0;
};

// `status` is the HTTP status; `text` the body (may be anything).
[[nodiscard]] RunVerdict ReadRunVerdict(long status, std::string_view text);

struct LeaderboardRow {
    int rank = 0;
    std::string player;
    std::string name;
    int score = 0;
};

// The entries of a leaderboard answer, at most `limit`; nullopt with `error` set when the text is
// not one (entries with a missing or wrong field are an error, not skipped: the board would lie).
[[nodiscard]] std::optional<std::vector<LeaderboardRow>> ReadBoard(std::string_view text, std::size_t limit,
                                                                   std::string* error);

}  // namespace starhop
