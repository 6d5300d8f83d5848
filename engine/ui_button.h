#pragma once
// A user-interface button: a press and release over it (see EventSystem) calls onClick while it
// is interactable and enabled.
#include "engine/component.h"
#include "engine/ui_event.h"

namespace engine {

class Button final : public Component {
public:
    UIEvent onClick;
    bool interactable = true;
    // Enter and Space press the top-most default button on the screen (see UiFocus).
    bool isDefault = false;
    // Whether the keyboard focus stops here (see UiFocus).
    bool focusable = true;

    // What a click does; the event system calls it. Returns whether the listeners were called.
    bool Click();
};

}  // namespace engine
