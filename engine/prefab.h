#pragma once
// Templates of scene objects. A template is a factory that builds an object tree with its
// editor values; copying a template is calling it. The copy's components wake up together once
// the whole tree exists, as they would when loaded from a scene.
#include <functional>
#include <string>

#include "engine/game_object.h"

namespace engine {

class Prefab {
public:
    using Factory = std::function<GameObject&(Transform* parent)>;
    Prefab() = default;
    Prefab(std::string name, Factory factory) : name_(std::move(name)), factory_(std::move(factory)) {}

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool IsValid() const { return static_cast<bool>(factory_); }

    GameObject& Instantiate(Transform* parent = nullptr) const;
    GameObject& Instantiate(Vector3 position, Quaternion rotation, Transform* parent = nullptr) const;

private:
    std::string name_;
    Factory factory_;
};

}  // namespace engine
