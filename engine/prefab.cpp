/*
 * Builds object trees by calling a template's factory, or an empty named object when it has none.
 */
#include "engine/prefab.h"

#include "engine/log.h"

namespace engine {

GameObject& Prefab::Instantiate(Transform* parent) const {
    World::BuildScope scope;
    if (!factory_) {
        LogError("template '" + name_ + "' has no factory; an empty object stands in");
        return GameObject::Create(name_, parent);
    }
    return factory_(parent);
}

GameObject& Prefab::Instantiate(Vector3 position, Quaternion rotation, Transform* parent) const {
    // Stays open past the inner call, so components wake after the object is placed.
    World::BuildScope scope;
    GameObject& object = Instantiate(parent);
    object.transform().SetPosition(position);
    object.transform().SetRotation(rotation);
    return object;
}

}  // namespace engine
