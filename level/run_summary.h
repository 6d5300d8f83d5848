#pragma once
// What a finished run did and what it means for the player's progress: the result panel's figures
// and the headless result line's.
#include <string>

namespace starhop {

struct RunSummary {
    int score = 0;
    int best = 0;  // the best at this difficulty before the run
    bool newBest = false;
    int perfect = 0;
    int good = 0;
    int combo = 0;  // the longest run of stars met without a miss or a death
    int diamonds = 0;
    int percent = 0;
    int stars = 0;
    std::string difficulty;
    int challengeDiamonds = 0;  // won by the daily challenge with this run
};

}  // namespace starhop
