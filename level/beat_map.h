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

// Splits at "#" and reads each piece as decimal seconds (surrounding blanks allowed). An empty
// piece, a piece that is not a finite number, or a text whose beats are all filtered out is an
// error; the map is then left empty.
[[nodiscard]] BeatMapResult ParseBeatMap(std::string_view dataTime, float distanceBeat, float timeCheck = 0);

// The filter alone, over already parsed times; appends to `map`.
void AcceptBeats(const std::vector<float>& times, float distanceBeat, BeatMap& map);

}  // namespace starhop
