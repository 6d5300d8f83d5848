#pragma once
// SEAM: stands in for the engine's box colliders and trigger contacts until they exist. A box is
// an axis-aligned volume around its object's position (scaled by the object's lossy scale). A
// sensor box (the runner's body, the box behind the runner) reports every item box it starts to
// overlap, once per overlap, in the contacts phase of the frame. Boxes are tracked while active
// and enabled; the per-frame check allocates nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {
class GameObject;
}

namespace starhop {

class TriggerBoxSeam : public engine::Component {
public:
    engine::Vector3 center;
    engine::Vector3 size{1, 1, 1};
    bool sensor = false;
    // Sensors only: called with the item's object when the overlap begins.
    std::function<void(engine::GameObject&)> onContact;

    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] bool Overlaps(const TriggerBoxSeam& other) const;

    // Registers the contacts step with the frame loop (once per engine reset).
    static void Install();
    static void RunContacts();
    [[nodiscard]] static std::size_t TrackedCount() { return items_.size() + sensors_.size(); }

private:
    std::vector<std::uint64_t> touching_;  // sensors: ids of item boxes overlapping now
    std::vector<std::uint64_t> next_;
    static inline std::vector<engine::Handle<TriggerBoxSeam>> items_;
    static inline std::vector<engine::Handle<TriggerBoxSeam>> sensors_;
    static inline int systemId_ = 0;
};

}  // namespace starhop
