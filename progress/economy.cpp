/*
 * Checks the economy data once as it is read, then answers lookups on it. ReadEconomy parses the
 * text and throws on the first broken rule, so its callers get either a checked Economy or an
 * exception. The lookups hand out pointers and references into the Economy's own vectors, so they
 * last only while it lives and those lists stay unchanged.
 */
#include "progress/economy.h"

#include <algorithm>
#include <set>

namespace starhop {

namespace {
const LookOffer* FindOffer(const std::vector<LookOffer>& offers, std::string_view id) {
    const auto found = std::find_if(offers.begin(), offers.end(), [&](const LookOffer& o) { return o.id == id; });
    return found != offers.end() ? &*found : nullptr;
}

// A limit of 0 or less leaves that end open: with minBpm 120 and maxBpm 0, 150 fits and 100 does
// not.
bool TempoFits(const LookOffer& offer, float bpm) {
    return (offer.minBpm <= 0 || bpm >= offer.minBpm) && (offer.maxBpm <= 0 || bpm <= offer.maxBpm);
}

void CheckOffers(const std::vector<LookOffer>& offers, const std::string& list, std::string_view source) {
    const auto fail = [&](const std::string& key, const std::string& what) {
        throw engine::JsonError(std::string(source), 0, 0, key, what);
    };
    if (offers.empty()) fail(list, "needs at least one entry");
    // Ids must be unique within one list only; a skin and a world may share one, as each call
    // starts a new set.
    std::set<std::string> ids;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const LookOffer& offer = offers[i];
        const std::string at = list + "[" + std::to_string(i) + "]";
        if (offer.id.empty()) fail(at + ".id", "must not be empty");
        if (!ids.insert(offer.id).second) fail(at + ".id", "\"" + offer.id + "\" is listed twice");
        if (offer.price < 0) fail(at + ".price", "must not be negative");
        // The order of the limits matters only when maxBpm is set: 120 to 100 is refused, while
        // 120 to 0 passes as open-ended.
        if (offer.minBpm < 0 || offer.maxBpm < 0 || (offer.maxBpm > 0 && offer.maxBpm < offer.minBpm))
            fail(at + ".maxBpm", "the tempo range is empty or negative");
    }
}
}  // namespace

const LookOffer* Economy::Skin(std::string_view id) const { return FindOffer(skins, id); }
const LookOffer* Economy::World(std::string_view id) const { return FindOffer(worlds, id); }

int Economy::DailyRewardFor(int streak) const {
    if (dailyReward.empty()) return 0;
    // Clamps before the step to a zero-based index. With the seven default days, streak 9 becomes
    // day 7 and gives 50, and streak 0 becomes day 1 and gives 10.
    const auto day = static_cast<std::size_t>(std::clamp(streak, 1, static_cast<int>(dailyReward.size())));
    return dailyReward[day - 1];
}

const LookOffer& Economy::SuggestedWorld(float bpm, std::string_view mood) const {
    // List order decides between several worlds that fit.
    for (const LookOffer& world : worlds) {
        if (TempoFits(world, bpm) && std::find(world.moods.begin(), world.moods.end(), mood) != world.moods.end())
            return world;
    }
    for (const LookOffer& world : worlds) {
        // A world with no tempo limits fits every song, so it is passed over here; otherwise it
        // would win over later worlds with a real range.
        if (TempoFits(world, bpm) && (world.minBpm > 0 || world.maxBpm > 0)) return world;
    }
    // Needs at least one world, which ReadEconomy guarantees; an Economy built another way must be
    // checked by the caller.
    return worlds.front();
}

Economy ReadEconomy(std::string_view text, std::string_view source) {
    Economy economy = engine::ReadJsonRecord<Economy>(text, source);
    CheckOffers(economy.skins, "skins", source);
    CheckOffers(economy.worlds, "worlds", source);
    if (economy.dailyReward.empty())
        throw engine::JsonError(std::string(source), 0, 0, "dailyReward", "needs at least one day");
    for (std::size_t i = 0; i < economy.dailyReward.size(); ++i) {
        if (economy.dailyReward[i] < 0)
            throw engine::JsonError(std::string(source), 0, 0, "dailyReward[" + std::to_string(i) + "]",
                                    "must not be negative");
    }
    if (economy.dailyChallenge.stars < 1 || economy.dailyChallenge.stars > 3)
        throw engine::JsonError(std::string(source), 0, 0, "dailyChallenge.stars", "must be 1, 2 or 3");
    if (economy.dailyChallenge.reward < 0)
        throw engine::JsonError(std::string(source), 0, 0, "dailyChallenge.reward", "must not be negative");
    return economy;
}

}  // namespace starhop
