/*
 * Calls the click listeners unless the button is disabled, inactive or not interactable.
 */
#include "engine/ui_button.h"

namespace engine {

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
