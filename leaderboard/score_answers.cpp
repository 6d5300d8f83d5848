/*
 * Reads the server's answers without letting malformed JSON throw: parsing runs with exceptions
 * off and yields a discarded value. ReadRunVerdict sorts an answer into accepted, retry or
 * refused, in that order, so a refusal is what remains once the other two are ruled out. ReadBoard
 * is all or nothing: one bad entry within the limit discards the whole board. Both take their
 * numbers through Whole, which checks type and range.
 */
#include "leaderboard/score_answers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "leaderboard/device_key.h"
#include "leaderboard/run_submission.h"

namespace starhop {

namespace {

using Json = nlohmann::json;

// A whole number in [low, high] under `key`, or nullopt.
std::optional<int> Whole(const Json& object, const char* key, int low, int high) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    const auto value = found->get<std::int64_t>();
    // The range is checked on the 64-bit value, before narrowing: 4294967301 would otherwise
    // become 5 as a 32-bit int.
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

// Upper bound for ranks as well as scores; 1073741824 still fits an int.
constexpr int kMostPoints = 1 << 30;

}  // namespace

RunVerdict ReadRunVerdict(long status, std::string_view text) {
    RunVerdict verdict;
    const Json answer = Json::parse(text, nullptr, false);
    const bool object = !answer.is_discarded() && answer.is_object();
    if (object) {
        // Read before the verdict is decided, so that a retry or a refusal carries the server's
        // reason and waiting time too.
        if (const auto reason = answer.find("reason"); reason != answer.end() && reason->is_string())
            verdict.reason = reason->get<std::string>();
        // Clamped to between zero and one hour: 7200 becomes 3600 and -5 becomes 0.
        if (const auto after = answer.find("retryAfter"); after != answer.end() && after->is_number())
            verdict.retryAfterSeconds = std::clamp(after->get<double>(), 0.0, 3600.0);
    }
    if (status == 200 && object && answer.value("accepted", false) == true) {
        verdict.delivery = RunDelivery::Accepted;
        // A missing or out-of-range number does not undo the acceptance; it just reads as 0.
        verdict.score = Whole(answer, "score", 0, kMostPoints).value_or(0);
        verdict.rank = Whole(answer, "rank", 1, kMostPoints).value_or(0);
        return verdict;
    }
    // 429 (too many runs), 503 (busy, shutting down) and any 5xx are the server's moment, not the
    // run's fault; a proxy's page without JSON is too. Every other refusal is final.
    if (status == 429 || status >= 500 || status < 200 || !object) {
        // A 404 with an HTML page lands here, while a 404 with a JSON object goes on to the
        // refusal below. A status under 200, such as 0, is also retried.
        verdict.delivery = RunDelivery::Retry;
        if (verdict.reason.empty()) verdict.reason = "HTTP " + std::to_string(status);
        return verdict;
    }
    // A 200 whose object says "accepted": false ends here as well.
    verdict.delivery = RunDelivery::Refused;
    verdict.score = Whole(answer, "score", 0, kMostPoints).value_or(0);
    if (verdict.reason.empty()) verdict.reason = "refused (HTTP " + std::to_string(status) + ")";
    return verdict;
}

std::optional<std::vector<LeaderboardRow>> ReadBoard(std::string_view text, std::size_t limit, std::string* error) {
    const Json answer = Json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        *error = "the leaderboard is not a JSON object";
        return std::nullopt;
    }
    const auto entries = answer.find("entries");
    if (entries == answer.end() || !entries->is_array()) {
        *error = "the leaderboard has no \"entries\" list";
        return std::nullopt;
    }
    std::vector<LeaderboardRow> rows;
    for (const Json& item : *entries) {
        // Tested before the entry is looked at, so faults beyond the limit go unnoticed and a
        // limit of 0 gives an empty board.
        if (rows.size() >= limit) break;
        // Each earlier entry added one row, so the row count plus one is this entry's number,
        // counted from 1.
        const std::string at = "entry " + std::to_string(rows.size() + 1) + ": ";
        if (!item.is_object()) {
            *error = at + "not an object";
            return std::nullopt;
        }
        LeaderboardRow row;
        const std::optional<int> rank = Whole(item, "rank", 1, kMostPoints);
        const std::optional<int> score = Whole(item, "score", 0, kMostPoints);
        const auto player = item.find("player");
        const auto name = item.find("name");
        if (!rank || !score) {
            *error = at + "rank and score must be whole numbers";
            return std::nullopt;
        }
        if (player == item.end() || !player->is_string() || !IsPlayerId(player->get_ref<const std::string&>())) {
            *error = at + "player must be a device key";
            return std::nullopt;
        }
        // A missing or null name is allowed and leaves the row's name empty.
        if (name != item.end() && !name->is_null()) {
            if (!name->is_string() || !DisplayNameProblem(name->get_ref<const std::string&>()).empty()) {
                *error = at + "name must be a display name";
                return std::nullopt;
            }
            row.name = name->get<std::string>();
        }
        row.rank = *rank;
        row.score = *score;
        row.player = player->get<std::string>();
        // Rows keep the order the server sent; ranks are neither sorted nor compared.
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace starhop
