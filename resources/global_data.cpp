/*
 * Awake marks its object to survive scene loads, then either destroys it as a later namesake or
 * records it in kept.
 */
#include "resources/global_data.h"

namespace starhop {

void GlobalData::Awake() {
    engine::GameObject& object = gameObject();
    engine::DontDestroyOnLoad(object);
    const auto found = kept.find(object.name());
    if (found != kept.end() && found->second && found->second.Get() != &object) {
        engine::Destroy(object);
        return;
    }
    kept[object.name()] = engine::Handle<engine::GameObject>(&object);
}

}  // namespace starhop
