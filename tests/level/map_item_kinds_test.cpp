// How an item behaves is read from its row (name and tag), or from its tag's kind when no row has
// its name; objects without a map-item tag are no map items.
#include "level/map_item_kinds.h"

#include <optional>
#include <string>

#include "engine/game_object.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

class MapItemKindsTest : public leveltest::LevelTest {};

TEST_F(MapItemKindsTest, BehaviourComesFromTheRowThenFromTheTag) {
    using enum MapItemBehaviour;
    struct Case {
        const char* name;
        const char* tag;
        std::optional<MapItemBehaviour> behaviour;
    };
    const Case cases[] = {
        {"Star", "Star", Star},
        {"Star", "Diamond", Star},
        {"Flycam", "Obstacles", Flycam},
        {"Flycam2", "Obstacles", Flycam},
        {"Obstacles", "Obstacles", ObstaclePiece},
        {"BusYellow", "Car", Car},
        {"Rock", "Obstacles", ObstaclePiece},  // no row: an obstacle piece, as its tag says
        {"Flycam", "Car", Car},                // the row is of another kind: the tag decides
        {"Sign", "Untagged", std::nullopt},
        {"Star", "Road", std::nullopt},
    };
    for (const Case& c : cases) {
        engine::GameObject& object = engine::GameObject::Create(c.name);
        object.SetTag(c.tag);
        EXPECT_EQ(BehaviourOf(object), c.behaviour) << c.name << " tagged " << c.tag;
    }
}

}  // namespace
}  // namespace starhop
