#include "server/result_comparison.h"

namespace starhop {

namespace {
// The song's title is the device's own (an imported song's name is the player's); the content id
// names the song. "error" only says why a run could not be played. "best" and "newBest" are what
// the device had stored before the run, not what the run did.
bool Compared(const std::string& key) { return key != "song" && key != "error" && key != "best" && key != "newBest"; }

std::string Shown(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

ResultDifference FirstDifference(const nlohmann::ordered_json& claimed, const nlohmann::ordered_json& verified) {
    for (const auto& [key, value] : verified.items()) {
        if (!Compared(key)) continue;
        const auto found = claimed.find(key);
        if (found == claimed.end()) return {key, key + ": not claimed, verified " + Shown(value)};
        if (*found != value) return {key, key + ": claimed " + Shown(*found) + ", verified " + Shown(value)};
    }
    for (const auto& [key, value] : claimed.items()) {
        if (Compared(key) && !verified.contains(key))
            return {key, key + ": claimed " + Shown(value) + ", but this build's result line has no such field"};
    }
    return {};
}

}  // namespace starhop
