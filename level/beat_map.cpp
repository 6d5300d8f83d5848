/*
 * Text of times joined by "#" goes in, and parallel lists of accepted beats, landings and gaps
 * come out. ParseBeatMap checks each piece, collects the times in `cache` and then lets
 * AcceptBeats filter them. A failure resets the whole map, so a caller never gets a half-filled
 * one.
 */
#include "level/beat_map.h"

#include <charconv>
#include <cmath>

#include "engine/number_text.h"

namespace starhop {

namespace {
constexpr float kMinGapAfterLanding = 0.3F;

[[nodiscard]] std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}
[[nodiscard]] std::string SecondsText(float seconds) { return engine::NumberText(seconds) + " s"; }
}  // namespace

// `last` at 0 marks that no beat has been accepted yet, so the first beat is also measured from
// time 0. With times 1, 1.2, 2 and 3, distanceBeat 0.5 and timeCheck 0: 1 lands at 2, 1.2 is too
// close to 1, 2 is not past 2.3, and 3 lands at 3 + (3 - 2) = 4. The accepted times are 1 and 3,
// the gaps 1 and 2.
void AcceptBeats(const std::vector<float>& times, float distanceBeat, BeatMap& map) {
    float last = 0;
    for (float t : times) {
        if (t - last < distanceBeat) continue;
        float stop = 0;
        if (last == 0) {
            stop = 2 * t + map.timeCheck;
        } else if (t > map.timeCheck + kMinGapAfterLanding) {
            stop = t + (t - map.timeCheck);
        } else {
            continue;
        }
        map.listTime.push_back(t);
        map.timeCheck = stop;
        map.listTimeStopPoint.push_back(stop);
        last = t;
    }
    if (map.listTime.empty()) return;
    map.listDistanceTime.push_back(map.listTime.front());
    for (std::size_t k = 0; k + 1 < map.listTime.size(); ++k) {
        map.listDistanceTime.push_back(map.listTime[k + 1] - map.listTime[k]);
    }
}

BeatMapResult ParseBeatMap(std::string_view dataTime, float distanceBeat, float timeCheck, float audioLength) {
    BeatMapResult result;
    result.map.timeCheck = timeCheck;
    std::size_t index = 0;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = dataTime.find('#', begin);
        const std::string_view raw =
            dataTime.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        const std::string_view piece = Trim(raw);
        const std::string where = "beat piece " + std::to_string(index + 1);
        if (piece.empty()) {
            // "1#2#" ends in an empty third piece and gets the hint; an empty text fails at piece
            // 1 without it.
            result.error =
                where + " is empty" + (end == std::string_view::npos && index > 0 ? " (trailing \"#\")" : "");
            result.map = {};
            return result;
        }
        float value = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character it cannot use, so "1.5x" is caught by the end
        // pointer; it also accepts "inf" and "nan", which isfinite turns away.
        if (ec != std::errc() || ptr != piece.data() + piece.size() || !std::isfinite(value)) {
            result.error = where + " \"" + std::string(piece.substr(0, 32)) + "\" is not a number";
            result.map = {};
            return result;
        }
        std::string refusal;
        // The first matching test words the message. Equal neighbouring times pass here and are
        // left to the filter.
        if (value < 0) {
            refusal = " is negative";
        } else if (!result.map.cache.empty() && value < result.map.cache.back()) {
            refusal = " comes before the beat ahead of it (" + SecondsText(result.map.cache.back()) + ")";
        } else if (audioLength > 0 && value > audioLength) {
            refusal = " runs past the end of the audio (" + SecondsText(audioLength) + ")";
        } else if (value > kLongestBeatTime) {
            refusal = " is past " + SecondsText(kLongestBeatTime) + ", longer than any song";
        }
        if (!refusal.empty()) {
            result.error = where + " (" + SecondsText(value) + ")" + refusal;
            result.map = {};
            return result;
        }
        result.map.cache.push_back(value);
        if (end == std::string_view::npos) break;
        begin = end + 1;
        ++index;
    }
    // The cache is read while the same map is written; that works because AcceptBeats appends only
    // to the other lists.
    AcceptBeats(result.map.cache, distanceBeat, result.map);
    if (result.map.listTime.empty()) {
        result.error = "all " + std::to_string(result.map.cache.size()) + " beats are filtered out (distanceBeat " +
                       std::to_string(distanceBeat) + ")";
        result.map = {};
    }
    return result;
}

}  // namespace starhop
