#pragma once
// What diamonds buy and what the days give, read from assets/progress/economy.json: the runner
// skins and world themes with their prices (the first of each is free and worn by default), the
// daily reward by day of the streak and the daily song challenge's goal and reward.
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_reader.h"

namespace starhop {

struct LookOffer {
    std::string id;    // a skin's or world theme's name in the level's look
    std::string name;  // what the wardrobe shows
    int price = 0;     // diamonds; 0 is owned from the start
    // A world theme a song suggests: its mood among these and its tempo within [minBpm, maxBpm]
    // (0 leaves that end open).
    std::vector<std::string> moods;
    float minBpm = 0;
    float maxBpm = 0;
};
STARHOP_JSON_RECORD(LookOffer, id, name, price, moods, minBpm, maxBpm)

struct DailyChallengeRule {
    int stars = 2;    // stars to reach in the day's song, any difficulty
    int reward = 30;  // diamonds
};
STARHOP_JSON_RECORD(DailyChallengeRule, stars, reward)

struct Economy {
    std::vector<LookOffer> skins;
    std::vector<LookOffer> worlds;
    // Diamonds for day 1, 2, ... of a streak; past the last the last is given again.
    std::vector<int> dailyReward{10, 15, 20, 25, 30, 40, 50};
    DailyChallengeRule dailyChallenge;

    [[nodiscard]] const LookOffer* Skin(std::string_view id) const;
    [[nodiscard]] const LookOffer* World(std::string_view id) const;
    // Diamonds for day `streak` (from 1) of a streak.
    [[nodiscard]] int DailyRewardFor(int streak) const;
    // The world theme a song of this tempo and mood suggests: the first whose mood and tempo
    // fit, else the first whose tempo fits, else the first world.
    [[nodiscard]] const LookOffer& SuggestedWorld(float bpm, std::string_view mood) const;
};
STARHOP_JSON_RECORD(Economy, skins, worlds, dailyReward, dailyChallenge)

// Reads and checks an economy text: at least one skin and one world, ids unique and not empty,
// prices and rewards not negative, at least one daily reward. Throws engine::JsonError naming
// the source and the key.
[[nodiscard]] Economy ReadEconomy(std::string_view text, std::string_view source);

}  // namespace starhop
