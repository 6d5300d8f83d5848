#pragma once
// Shows the milestone sign's number as seven-segment digits: the level names the sign's picture
// ("percent_40.png") and this turns on the digits the name holds. Only a drawn game runs it.
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/sprite_renderer.h"

namespace starhop {

class MilestoneSignLook final : public engine::Component {
public:
    engine::Handle<engine::SpriteRenderer> sign;
    // Children "Tens0".."Tens9" and "Ones0".."Ones9" under this object.
    void Start() override { ShowBoard(false); }
    void Update() override;

private:
    void ShowBoard(bool shown);
    std::string shown_;
};

}  // namespace starhop
