#pragma once
// The trigger volume behind the runner: items it has passed are taken out of play, which hands
// them back to their pools. Diamonds are left where they are.
#include "engine/component.h"

namespace engine {
class GameObject;
}

namespace starhop {

class BoxCheckBehidePlayer : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    // What a contact with `item` does.
    static void TakeOutOfPlay(engine::GameObject& item);
};

}  // namespace starhop
