/*
 * Checks how looks are owned, bought, worn and suggested against a small economy read from JSON,
 * and how a bad economy text is refused. The fixture parses the text into an Economy, and Looks
 * combines that table with what PlayerPrefs and the Wallet hold for the player. Each LooksTest
 * binds its own store first, so it starts with no diamonds and nothing bought. Steps inside a test
 * build on each other, as purchases, worn looks and balance stay in the store.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/player_prefs.h"
#include "progress/economy.h"
#include "progress/looks.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

// Looks without a price are the free ones. Theme2 leaves its upper tempo open and Dune its lower
// one, which the suggestions below depend on.
constexpr const char* kEconomy = R"({
  "skins": [{"id": "Classic", "name": "CLASSIC"}, {"id": "Comet", "name": "COMET", "price": 120}],
  "worlds": [
    {"id": "Theme1", "name": "CITY DAY", "moods": ["bright"], "minBpm": 0, "maxBpm": 0},
    {"id": "Theme2", "name": "NEON NIGHT", "moods": ["dark"], "minBpm": 120},
    {"id": "Dune", "name": "DUNE", "price": 200, "moods": ["warm"], "maxBpm": 110}
  ],
  "dailyReward": [10, 20],
  "dailyChallenge": {"stars": 2, "reward": 30}
})";

class LooksTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        economy_ = ReadEconomy(kEconomy, "economy.json");
    }
    Economy economy_;
};

TEST_F(LooksTest, FreeLooksAreOwnedAndOthersAreBoughtOnce) {
    EXPECT_TRUE(Looks::Owns(economy_, LookKind::Skin, "Classic"));
    EXPECT_FALSE(Looks::Owns(economy_, LookKind::Skin, "Comet"));
    EXPECT_EQ(Looks::WornSkin(economy_), "Classic");
    EXPECT_FALSE(Looks::Wear(economy_, LookKind::Skin, "Comet"));
    EXPECT_EQ(Looks::Buy(economy_, LookKind::Skin, "Comet"), PurchaseResult::NotEnoughDiamonds);

    ASSERT_TRUE(Wallet::Earn(150));
    EXPECT_EQ(Looks::Buy(economy_, LookKind::Skin, "Comet"), PurchaseResult::Done);
    EXPECT_EQ(Wallet::Balance(), 30);
    // With 30 diamonds left a second charge of 120 would fail, so Done shows that ownership is
    // looked at before the balance.
    EXPECT_EQ(Looks::Buy(economy_, LookKind::Skin, "Comet"), PurchaseResult::Done) << "owned: nothing to pay";
    EXPECT_EQ(Wallet::Balance(), 30);
    EXPECT_TRUE(Looks::Wear(economy_, LookKind::Skin, "Comet"));
    EXPECT_EQ(Looks::WornSkin(economy_), "Comet");
    EXPECT_EQ(Looks::Buy(economy_, LookKind::Skin, "Nope"), PurchaseResult::BadPrice);

    // A skin no longer offered falls back to the first.
    engine::PlayerPrefs::SetString("wornSkin", "Gone");
    EXPECT_EQ(Looks::WornSkin(economy_), "Classic");
}

TEST_F(LooksTest, TheSongSuggestsAWorldUntilThePlayerPicksOne) {
    // Auto is what reads back before any pick; no world in the table has that id, yet Wear takes
    // it below to return to suggestions.
    EXPECT_EQ(Looks::PickedWorld(economy_), "Auto");
    EXPECT_EQ(Looks::WorldFor(economy_, 150, "dark"), "Theme2");
    EXPECT_EQ(Looks::WorldFor(economy_, 96, "warm"), "Dune") << "a suggestion need not be owned";
    // Dune's range also takes 96, so here the mood decides.
    EXPECT_EQ(Looks::WorldFor(economy_, 96, "bright"), "Theme1");
    EXPECT_EQ(Looks::WorldFor(economy_, 140, ""), "Theme2") << "tempo alone";
    // A tempo of 0 lies below Theme2's 120 but within Dune's upper limit of 110.
    EXPECT_EQ(Looks::WorldFor(economy_, 0, ""), "Dune") << "no tempo known fits an open lower end";

    EXPECT_FALSE(Looks::Wear(economy_, LookKind::World, "Dune"));
    EXPECT_TRUE(Looks::Wear(economy_, LookKind::World, "Theme1"));
    EXPECT_EQ(Looks::WorldFor(economy_, 150, "dark"), "Theme1");
    EXPECT_TRUE(Looks::Wear(economy_, LookKind::World, "Auto"));
    EXPECT_EQ(Looks::WorldFor(economy_, 150, "dark"), "Theme2");
}

// Each text breaks one rule, and the expected key is the path to the broken value, with indexes
// from 0: a repeated id is reported at its second use, skins[1].id.
TEST(EconomyText, BadTextsNameTheirKey) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"skins": [], "worlds": [{"id": "A"}]})", "skins"},
        {R"({"skins": [{"id": "A"}], "worlds": [{"id": ""}]})", "worlds[0].id"},
        {R"({"skins": [{"id": "A"}, {"id": "A"}], "worlds": [{"id": "W"}]})", "skins[1].id"},
        {R"({"skins": [{"id": "A", "price": -1}], "worlds": [{"id": "W"}]})", "skins[0].price"},
        {R"({"skins": [{"id": "A"}], "worlds": [{"id": "W", "minBpm": 150, "maxBpm": 90}]})", "worlds[0].maxBpm"},
        {R"({"skins": [{"id": "A"}], "worlds": [{"id": "W"}], "dailyReward": []})", "dailyReward"},
        {R"({"skins": [{"id": "A"}], "worlds": [{"id": "W"}], "dailyReward": [5, -1]})", "dailyReward[1]"},
        {R"({"skins": [{"id": "A"}], "worlds": [{"id": "W"}], "dailyChallenge": {"stars": 4}})",
         "dailyChallenge.stars"},
        {R"({"skins": [{"id": "A", "price": "free"}], "worlds": [{"id": "W"}]})", "skins[0].price"},
    };
    for (const auto& [text, key] : cases) {
        SCOPED_TRACE(text);
        try {
            (void)ReadEconomy(text, "economy.json");
            // Reached only when ReadEconomy returns instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const engine::JsonError& e) {
            EXPECT_EQ(e.key(), key);
            EXPECT_NE(std::string(e.what()).find("economy.json"), std::string::npos) << e.what();
        }
    }
    // Broken JSON syntax raises the same exception type as a bad value.
    EXPECT_THROW((void)ReadEconomy("{\"skins\": [", "economy.json"), engine::JsonError);
}

}  // namespace
}  // namespace starhop
