#pragma once
// Turning a song's beat-time text into jump targets. A beat t is accepted when it lies at least
// `distanceBeat` after the last accepted beat and (after the first) strictly more than 0.3 s
// after the previous landing; its landing (stop) time mirrors the take-off around t.
#include <string>
#include <string_view>
#include <vector>

namespace starhop {

struct BeatMap {
    std::vector<float> cache;              // every time of the text, in text order
    std::vector<float> listTime;           // accepted beat times
    std::vector<float> listTimeStopPoint;  // landing time after each accepted beat
    std::vector<float> listDistanceTime;   // the first accepted time, then the gaps
    float timeCheck = 0;                   // the latest landing time
};

struct BeatMapResult {
    BeatMap map;
    // Empty on success; else what is wrong, naming the offending piece.
    std::string error;
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Beats later than this are refused whatever the audio: no song runs for hours, and the level's
// frame counts stay far inside their integers.
inline constexpr float kLongestBeatTime = 3 * 60 * 60;

// Splits at "#" and reads each piece as decimal seconds (surrounding blanks allowed). An error,
// naming the piece, leaves the map empty: an empty piece, a piece that is not a finite number,
// a negative time, a time before the piece ahead of it, a time past `audioLength` (when that is
// above 0) or past kLongestBeatTime, and a text whose beats are all filtered out.
[[nodiscard]] BeatMapResult ParseBeatMap(std::string_view dataTime, float distanceBeat, float timeCheck = 0,
                                         float audioLength = 0);

// The filter alone, over already parsed times; appends to `map`.
void AcceptBeats(const std::vector<float>& times, float distanceBeat, BeatMap& map);

}  // namespace starhop
