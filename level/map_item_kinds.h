#pragma once
// Every kind of map item, one row each: its name (the pool's name for its copies, its key in the
// tuning's "pools.items" and the name its model is chosen by), its pool list and tag, the theme
// it belongs to and how it behaves. A new kind is a row here; a new way of behaving is a value of
// MapItemBehaviour, and every switch over it (runner contact, the box behind the runner, the
// templates) fails to compile until it has the case.
#include <optional>
#include <span>
#include <string_view>

#include "level/theme.h"
#include "level/type_map_object_item.h"

namespace engine {
class GameObject;
}

namespace starhop {

enum class MapItemBehaviour {
    Star,           // collected at the top of a hop; turns into a diamond at a milestone
    Flycam,         // flies in from the side; a hit kills
    Car,            // drives toward the runner; a hit kills
    ObstaclePiece,  // stands on the road; a hit breaks it apart and kills
};

// The tag of a star while it shows as a diamond (its kind's tag, "Star", otherwise).
inline constexpr std::string_view kDiamondTag = "Diamond";

struct MapItemKind {
    std::string_view name;
    TypeMapObjectItem type;
    Theme theme;
    MapItemBehaviour behaviour;
};

// In the order the pools take their definitions.
[[nodiscard]] std::span<const MapItemKind> MapItemKinds();

// The row of a pooled item: by its name and tag, whatever theme. An item of no row (a test's own
// object) behaves as its tag's kind does by default; an object with no map-item tag has none.
[[nodiscard]] std::optional<MapItemBehaviour> BehaviourOf(const engine::GameObject& item);

}  // namespace starhop
