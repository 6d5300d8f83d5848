#pragma once
// Switches a star between its star and diamond looks (the first child holds both: child 0 the
// star, child 1 the diamond) and lets it rise into place. The tag follows the look, since the
// runner and the trigger box behind it decide by tag.
#include "engine/component.h"

namespace starhop {

class StarController : public engine::Component {
public:
    void changeDiamond();
    void changeStar();
    void Fly();

private:
    void ShowLook(bool diamond);
};

}  // namespace starhop
