// The map-item table against the tuning: every kind's pool is sized in the shipped tuning and in
// the built-in defaults, and every size there belongs to a kind, so a row added without its count
// (or a count left behind by a removed row) fails here rather than leaving an empty pool.
#include "level/map_item_kinds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "game/level_tuning.h"

namespace starhop {
namespace {

std::set<std::string> KindNames() {
    std::set<std::string> names;
    for (const MapItemKind& kind : MapItemKinds()) names.emplace(kind.name);
    return names;
}

std::set<std::string> PoolNames(const LevelTuning& tuning) {
    std::set<std::string> names;
    for (const auto& [name, count] : tuning.pools.items) names.insert(name);
    return names;
}

TEST(MapItemKinds, EveryKindHasItsPoolSizeAndEverySizeAKind) {
    const char* assets = std::getenv("STARHOP_ASSETS");
    ASSERT_NE(assets, nullptr);
    std::ifstream file(std::string(assets) + "/level/tuning.json");
    ASSERT_TRUE(file) << "assets/level/tuning.json";
    std::stringstream text;
    text << file.rdbuf();
    const LevelTuning shipped = ReadLevelTuning(text.str(), "level/tuning.json");
    EXPECT_EQ(PoolNames(shipped), KindNames()) << "assets/level/tuning.json pools.items";
    EXPECT_EQ(PoolNames(LevelTuning{}), KindNames()) << "the defaults of game/level_tuning.h";
}

TEST(MapItemKinds, EachNameAndThemeIsOneRow) {
    std::set<std::pair<std::string, Theme>> seen;
    for (const MapItemKind& kind : MapItemKinds()) {
        EXPECT_TRUE(seen.emplace(std::string(kind.name), kind.theme).second)
            << kind.name << " appears twice for theme " << static_cast<int>(kind.theme);
    }
}

}  // namespace
}  // namespace starhop
