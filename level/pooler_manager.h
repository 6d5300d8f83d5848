#pragma once
// Supplies every map item and effect of a level. Copies are matched by name and reused while
// inactive; a new copy is made from the item's definition only when no free one exists. Nothing
// handed out is ever destroyed during a level: its user deactivates it, and that frees it.
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "level/effect.h"
#include "level/map_object_item.h"
#include "level/theme.h"
#include "level/type_map_object_item.h"
#include "services/singletons.h"

namespace starhop {

class PoolerManager : public SceneSingleton<PoolerManager> {
public:
    std::vector<MapObjectItem> allMapObjectItems;
    std::vector<engine::Handle<engine::GameObject>> listObstaclesPooler;
    std::vector<engine::Handle<engine::GameObject>> listStarPooler;
    std::vector<engine::Handle<engine::GameObject>> listCarPooler;
    std::vector<Effect> allEffectItems;
    std::vector<engine::Handle<engine::GameObject>> listEffectPooler;

    // A free copy named `nameObject` of the kind (any theme), activated; else a new copy from the
    // definition matching name, kind and theme, as active as its template; else nullptr.
    engine::GameObject* GetMapObjectItem(std::string_view nameObject, TypeMapObjectItem typeObject, Theme themeName);
    // A free effect named `nameEffect`, activated; else a new copy; else nullptr.
    engine::GameObject* GetEffectItem(std::string_view nameEffect);
    // Prewarm: `count` inactive copies of every item of the theme and of every effect.
    void StartPooler(Theme themeName);

private:
    [[nodiscard]] std::vector<engine::Handle<engine::GameObject>>* ListOf(TypeMapObjectItem type);
    [[nodiscard]] static engine::GameObject& CreateItem(const MapObjectItem& definition);
    [[nodiscard]] static engine::GameObject& CreateEffect(const Effect& definition);
};

}  // namespace starhop
