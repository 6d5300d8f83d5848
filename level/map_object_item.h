#pragma once
// Definition of one pooled map item, set with the level's other tuning values.
#include <string>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/prefab.h"
#include "level/theme.h"
#include "level/type_map_object_item.h"

namespace starhop {

struct MapObjectItem {
    std::string nameObject;
    TypeMapObjectItem typeMapObject = TypeMapObjectItem::Obstacles;
    Theme theme = Theme::Theme1;
    int count = 0;
    engine::Prefab objectTemplate;
    // Copies are created under this object's transform; none means at the scene root.
    engine::Handle<engine::GameObject> transformParent;
};

}  // namespace starhop
