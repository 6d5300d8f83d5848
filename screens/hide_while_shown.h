#pragma once
// While its object is shown, the listed objects are hidden, and they come back as they were when
// it goes: the result card takes the running game's progress bar and its star off the screen,
// which would otherwise stand over the card's top edge.
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"

namespace starhop {

class HideWhileShown : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> hidden;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<bool> wasActive_;
};

}  // namespace starhop
