#pragma once
// What a song maker sees of a beat-time text: which beats become jumps, where each jump lands
// and the gaps between jump beats, as one JSON object.
//   {"accepted":[1,3.5],"landings":[2,5],"gaps":[1,2.5],"parsed":5}
// or, for a text the level cannot use, {"error":"beat piece 3 is empty (trailing \"#\")"}.
#include <string>
#include <string_view>

namespace starhop {

struct BeatMapReport {
    std::string json;
    bool ok = false;
};

[[nodiscard]] BeatMapReport MakeBeatMapReport(std::string_view text, float distanceBeat, float timeCheck);

}  // namespace starhop
